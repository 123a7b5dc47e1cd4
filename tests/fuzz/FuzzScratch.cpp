#include "tests/fuzz/FuzzCheck.h"

#include <QDir>
#include <QTemporaryDir>

QString fuzzScratchDir()
{
    static const QTemporaryDir dir = [] {
        const QString base =
            QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return QTemporaryDir(base + QStringLiteral("/zvl-fuzz-XXXXXX"));
    }();
    FUZZ_CHECK(dir.isValid());
    return dir.path();
}
