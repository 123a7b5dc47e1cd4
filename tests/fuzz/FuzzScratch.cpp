/*
 * Keeps one scratch folder per process and writes input bytes to files, aborting if either fails.
 */
#include "tests/fuzz/FuzzCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

QString fuzzScratchDir()
{
    // Created on the first call and deleted at normal exit; an abort leaves the folder behind.
    static const QTemporaryDir dir = [] {
        const QString base =
            QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return QTemporaryDir(base + QStringLiteral("/zvl-fuzz-XXXXXX"));
    }();
    FUZZ_CHECK(dir.isValid());
    return dir.path();
}

void writeScratch(const QString& path, QByteArrayView bytes, QIODevice::OpenMode mode)
{
    QFile file(path);
    FUZZ_CHECK(file.open(mode));
    FUZZ_CHECK(file.write(bytes.data(), bytes.size()) == bytes.size());
}
