/*
 * Lets one program per log path run for a user, and lets a later start ask the running one to show
 * a window. claim() takes a file lock, which alone decides who runs, and then listens on a local
 * socket beside it. A start that finds the lock taken can call askRunningToShow(), which sends one
 * text line; the running program reads it through socket notifiers and emits showRequested(). When
 * the lock cannot be checked, the program is allowed to run and the reason is kept in m_problem.
 */
#include "platform/SingleInstance.h"

#include "core/Errors.h"
#include "core/FileLocations.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <optional>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// "show" alone, as earlier versions sent it, is the main window.
const QByteArray ShowRequest = "show";
// Counted in bytes with the newline: after "show " that leaves 58 for the window's name.
constexpr qint64 LongestRequest = 64;

// The window a request line names, or nothing when it is no request.
std::optional<QString> requestedWindow(const QByteArray& line)
{
    const QByteArray request = line.trimmed();
    if (request == ShowRequest) {
        return QString();
    }
    // The blank is part of the test, so "shown" is no request. "show x" yields "x", while "show"
    // alone yields an empty name, which differs from nothing.
    if (!request.startsWith(ShowRequest + ' ')) {
        return std::nullopt;
    }
    return QString::fromUtf8(request.mid(ShowRequest.size() + 1));
}

// The same log path always gives the same name, and programs with different logs do not block each
// other. Sixteen hex digits keep it short, as a socket path has little room.
QString nameFor(const QString& logPath)
{
    const QByteArray hash = QCryptographicHash::hash(logPath.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("zvl-%1").arg(QString::fromLatin1(hash.toHex().left(16)));
}

// The socket's address; none for a path too long for one.
std::optional<sockaddr_un> addressOf(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address = {};
    // Equal length is refused too, because the terminating zero needs a byte: with Linux's 108
    // bytes, 107 are the most that fit.
    if (name.size() >= qsizetype(sizeof(address.sun_path))) {
        return std::nullopt;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return address;
}

// Listening there for this user alone; nothing when it cannot (a later start then finds nobody).
UniqueFd listenOn(const QString& path)
{
    const std::optional<sockaddr_un> address = addressOf(path);
    if (!address) {
        return {};
    }
    // Non-blocking, so that the accept loop in acceptRequests() ends when nobody is waiting.
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.isOpen()) {
        return {};
    }
    // Left behind by a program that was killed.
    ::unlink(address->sun_path);
    // The mode is narrowed before listen(), and until then a connection attempt is refused, so no
    // other user can slip in between.
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0 ||
        ::chmod(address->sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd.get(), SOMAXCONN) != 0) {
        return {};
    }
    return fd;
}

// Connected there within the time, or nothing.
UniqueFd connectTo(const QString& path, int timeoutMs)
{
    const std::optional<sockaddr_un> address = addressOf(path);
    if (!address) {
        return {};
    }
    // The running one may have taken the lock an instant ago and not listen yet.
    QElapsedTimer waited;
    waited.start();
    while (true) {
        // Each attempt uses a new socket, since one whose connect() failed cannot be relied on for
        // another. At least one attempt is made, even with a time of 0.
        UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (fd.isOpen() &&
            ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0) {
            return fd;
        }
        if (waited.elapsed() > timeoutMs) {
            return {};
        }
        QThread::msleep(50);
    }
}

// All of `data` written within the time.
bool writeAll(int fd, const QByteArray& data, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    qsizetype done = 0;
    while (done < data.size()) {
        pollfd ready = {fd, POLLOUT, 0};
        // Never below zero, because poll() takes a negative time as waiting without end.
        const int left = int(std::max<qint64>(0, timeoutMs - waited.elapsed()));
        if (::poll(&ready, 1, left) <= 0) {
            return false;
        }
        // If the other side has closed, MSG_NOSIGNAL makes this an error return instead of a
        // SIGPIPE that would end the program.
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno != EINTR && errno != EAGAIN) {
            return false;
        }
        done += std::max<ssize_t>(n, 0);
    }
    return true;
}

// A folder, not a link, of this user, that no one else may write to.
bool isOwnFolder(const QString& path)
{
    // lstat() looks at the path itself, so a link to a suitable folder is refused.
    struct stat st = {};
    return QDir::isAbsolutePath(path) && ::lstat(QFile::encodeName(path).constData(), &st) == 0 &&
           S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

SingleInstance::SingleInstance(const QString& logPath, const QString& lockFolder, QObject* parent)
    : QObject(parent), m_folder(lockFolder), m_base(lockFolder + QLatin1Char('/') + nameFor(logPath))
{}

SingleInstance::~SingleInstance()
{
    // The socket goes first, while the lock is still held. After the lock is gone a new start may
    // have made its own socket at this path, and this would remove it.
    if (m_listening.isOpen()) {
        ::unlink(QFile::encodeName(socketPath()).constData());
    }
    if (m_lock.isOpen()) {
        // Removed while still locked: a later start then locks a new file, never this one.
        ::unlink(QFile::encodeName(lockPath()).constData());
    }
}

QString SingleInstance::lockFolder(const QProcessEnvironment& env)
{
    const QString runtime = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
    // An unset variable gives an empty path, which is not absolute, so the per-user folder is
    // used.
    if (isOwnFolder(runtime)) {
        return QDir::cleanPath(runtime);
    }
    const FileLocations perUser = FileLocations::perUser(env);
    return perUser.folders.value(0);
}

// False means only that another program holds the lock; a check that fails returns true, with the
// reason recorded.
bool SingleInstance::claim()
{
    if (!isOwnFolder(m_folder)) {
        try {
            FileLocations{{}, {}, {m_folder}}.createFolders();
        } catch (const IoError& e) {
            // Only the first line is taken, as unchecked() adds the folder on a line of its own.
            return unchecked(e.text().section(QLatin1Char('\n'), 0, 0), m_folder);
        }
        if (!isOwnFolder(m_folder)) {
            return unchecked(ioErrorText(EACCES), m_folder);
        }
    }
    if (!takeLock()) {
        return false;
    }
    // Only after the lock is held: listenOn() deletes whatever is at the socket path, which could
    // otherwise be the running program's.
    m_listening = listenOn(socketPath());
    if (m_listening.isOpen()) {
        m_accepting = new QSocketNotifier(m_listening.get(), QSocketNotifier::Read, this);
        connect(m_accepting, &QSocketNotifier::activated, this, &SingleInstance::acceptRequests);
    }
    return true;
}

bool SingleInstance::unchecked(const QString& reason, const QString& path)
{
    m_problem = QStringLiteral("Ob Zorvel schon läuft, lässt sich nicht prüfen: %1\n%2").arg(reason, path);
    return true;
}

// An flock() dies with its process, so a killed program never blocks the next start.
bool SingleInstance::takeLock()
{
    const QByteArray path = QFile::encodeName(lockPath());
    for (int attempt = 0; attempt < 3; ++attempt) {
        UniqueFd file(::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
        const int fd = file.get();
        if (fd < 0) {
            // O_NOFOLLOW reports a link as ELOOP, and opening a socket file gives ENXIO; both are
            // shown as access denied.
            return unchecked(ioErrorText(errno == ELOOP || errno == ENXIO ? EACCES : errno), lockPath());
        }
        struct stat held = {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != ::getuid()) {
            // Not ours: whoever holds it, it says nothing about a program of this user.
            return unchecked(ioErrorText(EACCES), lockPath());
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                return false;
            }
            return unchecked(ioErrorText(errno), lockPath());
        }
        // Locked a file that an ending program had just removed? Then take the one now in its place.
        struct stat current = {};
        // Device and inode together identify a file, so a match proves that the path still leads
        // to the locked one. Otherwise the next attempt opens the path afresh, three times at
        // most.
        if (::stat(path.constData(), &current) == 0 && held.st_dev == current.st_dev &&
            held.st_ino == current.st_ino) {
            m_lock = std::move(file);
            return true;
        }
    }
    return unchecked(ioErrorText(EAGAIN), lockPath());
}

void SingleInstance::acceptRequests()
{
    while (true) {
        UniqueFd fd(::accept4(m_listening.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd.isOpen()) {
            return;
        }
        // The descriptor number is noted before ownership moves on; it is the connection's key in
        // the map.
        const int key = fd.get();
        auto connection = std::make_shared<Connection>();
        connection->fd = std::move(fd);
        connection->readable = new QSocketNotifier(key, QSocketNotifier::Read, this);
        connect(connection->readable, &QSocketNotifier::activated, this, [this, key] { readFrom(key); });
        m_connections.insert(key, connection);
        readFrom(key);
    }
}

void SingleInstance::readFrom(int fd)
{
    // This copy keeps the connection alive while the function runs, even after drop() has taken it
    // out of the map.
    const std::shared_ptr<Connection> connection = m_connections.value(fd);
    if (!connection) {
        return;
    }
    char buffer[LongestRequest * 4];
    ssize_t n = 0;
    while ((n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0) {
        connection->unread.append(buffer, n);
        qsizetype end = 0;
        while ((end = connection->unread.indexOf('\n')) >= 0) {
            const QByteArray line = connection->unread.left(end + 1);
            connection->unread.remove(0, end + 1);
            // A complete line that is too long is skipped and the connection stays open; more than
            // 64 bytes without a newline close it, which bounds what is stored.
            if (line.size() <= LongestRequest) {
                if (const std::optional<QString> window = requestedWindow(line)) {
                    emit showRequested(*window);
                }
            }
        }
        if (connection->unread.size() > LongestRequest) {
            drop(fd);
            return;
        }
    }
    // Zero means the sender has closed, the usual end after a request. EAGAIN only means that
    // nothing more has arrived yet, so the unfinished line is kept for the next call.
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        drop(fd);
    }
}

void SingleInstance::drop(int fd)
{
    if (const std::shared_ptr<Connection> connection = m_connections.take(fd)) {
        // drop() can run inside this notifier's own signal, so it is switched off now and deleted
        // later from the event loop.
        connection->readable->setEnabled(false);
        connection->readable->deleteLater();
    }
}

// The time applies to connecting and again to writing, so with 1000 ms the call can take about two
// seconds. True means the request was handed to the socket, not that a window has appeared.
bool SingleInstance::askRunningToShow(const QString& window, int timeoutMs)
{
    const UniqueFd socket = connectTo(socketPath(), timeoutMs);
    return socket.isOpen() &&
           writeAll(socket.get(),
                    window.isEmpty() ? ShowRequest + '\n' : ShowRequest + ' ' + window.toUtf8() + '\n',
                    timeoutMs);
}
