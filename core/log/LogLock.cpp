#include "core/log/LogLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Opened to be locked, never followed, and for reading only: flock() needs no more, another user's
// lock file can be opened so, and a descriptor open for writing would keep the folder's file
// system from being remounted read-only.
int openLockFile(const QByteArray& path)
{
    return ::open(path.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                  0666);
}

// The process that holds an flock() on this file, from the kernel's list of locks ("1: FLOCK
// ADVISORY WRITE <pid> <major>:<minor>:<inode> 0 EOF", device numbers in hex); 0 when none does.
pid_t flockHolder(dev_t device, ino_t inode)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray key = QByteArray::number(major(device), 16).rightJustified(2, '0') + ':' +
                           QByteArray::number(minor(device), 16).rightJustified(2, '0') + ':' +
                           QByteArray::number(quint64(inode));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A waiting lock's line begins with "->" and names no holder.
        if (fields.size() >= 6 && fields[1] == "FLOCK" && fields[5] == key) {
            return pid_t(fields[4].toInt());
        }
    }
    return 0;
}

QString userName(uid_t uid)
{
    struct passwd entry = {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
        return QString::fromLocal8Bit(found->pw_name);
    }
    return QString::number(uid);
}

} // namespace

LogLock::~LogLock()
{
    if (m_fd.isOpen()) {
        // Removed while still locked: a later start then locks a new file, never this one.
        ::unlink(native(m_path).constData());
    }
}

LogLock::Outcome LogLock::take()
{
    const QByteArray path = native(m_path);
    for (int attempt = 0; attempt < 3; ++attempt) {
        UniqueFd file(openLockFile(path));
        struct stat held = {};
        if (!file.isOpen()) {
            // Another user's lock file that this one may not even read: held, or left by a kill.
            if (errno != EACCES || ::lstat(path.constData(), &held) != 0 || !S_ISREG(held.st_mode)) {
                return Outcome::Unchecked;
            }
            if (flockHolder(held.st_dev, held.st_ino) > 0) {
                return heldBy(held.st_dev, held.st_ino);
            }
            // Left by a program that was killed: made anew where the folder lets it go.
            if (::unlink(path.constData()) != 0) {
                return Outcome::Unchecked;
            }
            continue;
        }
        if (::fstat(file.get(), &held) != 0 || !S_ISREG(held.st_mode)) {
            return Outcome::Unchecked;
        }
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
            return errno == EWOULDBLOCK ? heldBy(held.st_dev, held.st_ino) : Outcome::Unchecked;
        }
        // Locked a file that an ending program had just removed? Then take the one now in its place.
        struct stat current = {};
        if (::lstat(path.constData(), &current) == 0 && held.st_dev == current.st_dev &&
            held.st_ino == current.st_ino) {
            m_fd = std::move(file);
            return Outcome::Taken;
        }
    }
    return Outcome::Unchecked;
}

LogLock::Outcome LogLock::heldBy(dev_t device, ino_t inode)
{
    const pid_t pid = flockHolder(device, inode);
    struct stat process = {};
    m_holder = pid > 0 && ::stat(QByteArray("/proc/" + QByteArray::number(pid)).constData(), &process) == 0
                   ? userName(process.st_uid)
                   : QStringLiteral("unbekannt");
    return Outcome::HeldElsewhere;
}

QString logInUseText(const QString& holder, const QString& logPath)
{
    return QStringLiteral("Zorvel läuft bereits mit dieser Logdatei (Benutzer %1).\n%2").arg(holder, logPath);
}
