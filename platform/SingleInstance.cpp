#include "platform/SingleInstance.h"

#include "core/Errors.h"
#include "core/FileLocations.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "show" alone, as earlier versions sent it, is the main window.
const QByteArray ShowRequest = "show";
constexpr qint64 LongestRequest = 64;

// The window a request line names, or nothing when it is no request.
std::optional<QString> requestedWindow(const QByteArray& line)
{
    const QByteArray request = line.trimmed();
    if (request == ShowRequest) {
        return QString();
    }
    if (!request.startsWith(ShowRequest + ' ')) {
        return std::nullopt;
    }
    return QString::fromUtf8(request.mid(ShowRequest.size() + 1));
}

QString nameFor(const QString& logPath)
{
    const QByteArray hash = QCryptographicHash::hash(logPath.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("zvl-%1").arg(QString::fromLatin1(hash.toHex().left(16)));
}

// A folder, not a link, of this user, that no one else may write to.
bool isOwnFolder(const QString& path)
{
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
    if (m_lock.isOpen()) {
        // Removed while still locked: a later start then locks a new file, never this one.
        ::unlink(QFile::encodeName(lockPath()).constData());
    }
}

QString SingleInstance::lockFolder(const QProcessEnvironment& env)
{
    const QString runtime = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (isOwnFolder(runtime)) {
        return QDir::cleanPath(runtime);
    }
    const FileLocations perUser = FileLocations::perUser(env);
    return perUser.folders.value(0);
}

bool SingleInstance::claim()
{
    if (!isOwnFolder(m_folder)) {
        try {
            FileLocations{{}, {}, {m_folder}}.createFolders();
        } catch (const IoError& e) {
            return unchecked(e.text().section(QLatin1Char('\n'), 0, 0), m_folder);
        }
        if (!isOwnFolder(m_folder)) {
            return unchecked(ioErrorText(EACCES), m_folder);
        }
    }
    if (!takeLock()) {
        return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketPath()); // left behind by a program that was killed
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::readRequest);
    m_server->listen(socketPath());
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
        if (::stat(path.constData(), &current) == 0 && held.st_dev == current.st_dev &&
            held.st_ino == current.st_ino) {
            m_lock = std::move(file);
            return true;
        }
    }
    return unchecked(ioErrorText(EAGAIN), lockPath());
}

void SingleInstance::readRequest()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        const auto handle = [this, socket] {
            while (socket->canReadLine()) {
                if (const std::optional<QString> window = requestedWindow(socket->readLine(LongestRequest))) {
                    emit showRequested(*window);
                }
            }
            if (socket->bytesAvailable() > LongestRequest) {
                socket->abort();
            }
        };
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, handle);
        handle();
    }
}

bool SingleInstance::askRunningToShow(const QString& window, int timeoutMs)
{
    // The running one may have taken the lock an instant ago and not listen yet.
    QElapsedTimer waited;
    waited.start();
    QLocalSocket socket;
    while (true) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(timeoutMs)) {
            break;
        }
        if (waited.elapsed() > timeoutMs) {
            return false;
        }
        QThread::msleep(50);
    }
    socket.write(window.isEmpty() ? ShowRequest + '\n' : ShowRequest + ' ' + window.toUtf8() + '\n');
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(timeoutMs);
    }
    return sent;
}
