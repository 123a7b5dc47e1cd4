/*
 * Keeps one block of bytes in a file whose name is made from the log's path. Without a folder the
 * path stays empty: exists() then answers false and remove() does nothing, while write() and
 * read() use the path as it is, so isKept() has to be asked first.
 */
#include "core/log/RescueFile.h"

#include "core/FileLocations.h"
#include "core/PosixFile.h"

#include <QCryptographicHash>
#include <QDir>

RescueFile::RescueFile(const QString& folder, const QString& logPath) : m_folder(folder)
{
    if (folder.isEmpty()) {
        return;
    }
    // The first 8 bytes of the hash as 16 hex digits: the same log path gives the same name at
    // each start.
    const QByteArray hash = QCryptographicHash::hash(logPath.toUtf8(), QCryptographicHash::Sha256);
    m_path = folder + QStringLiteral("/zvl-%1.tmp").arg(QString::fromLatin1(hash.toHex().left(16)));
}

QString RescueFile::folderFor(const QProcessEnvironment& env)
{
    const QString state = env.value(QStringLiteral("XDG_STATE_HOME"));
    // A relative path counts as not set, and HOME is tried instead.
    if (QDir::isAbsolutePath(state)) {
        return QDir::cleanPath(state + QStringLiteral("/zvl"));
    }
    const QString home = env.value(QStringLiteral("HOME"));
    return QDir::isAbsolutePath(home) ? QDir::cleanPath(home + QStringLiteral("/.local/state/zvl"))
                                      : QString();
}

bool RescueFile::exists() const
{
    return isKept() && PosixFile::exists(m_path);
}

void RescueFile::write(const QByteArray& bytes) const
{
    FileLocations{{}, {}, {m_folder}}.createFolders();
    PosixFile::replace(m_path, bytes, PosixFile::Access::OwnerOnly);
}

QByteArray RescueFile::read() const
{
    return PosixFile::readAll(m_path, PosixFile::Links::Refuse);
}

void RescueFile::remove() const
{
    if (isKept()) {
        PosixFile::remove(m_path);
    }
}
