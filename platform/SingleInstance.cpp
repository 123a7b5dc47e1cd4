#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray ShowRequest = "show\n";

} // namespace

SingleInstance::SingleInstance(const QString& logPath, QObject* parent)
    : QObject(parent), m_name(serverName(logPath))
{}

SingleInstance::~SingleInstance()
{
    if (m_lock.isOpen()) {
        // Removed while still locked: a later start then locks a new file, never this one.
        ::unlink(m_lockPath.constData());
    }
}

QString SingleInstance::serverName(const QString& logPath)
{
    const QByteArray hash = QCryptographicHash::hash(logPath.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("zvl-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash.toHex().left(16)));
}

bool SingleInstance::claim()
{
    m_lockPath = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + m_name + ".lock");
    if (!takeLock()) {
        return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_name); // left behind by a program that was killed
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::readRequest);
    m_server->listen(m_name);
    return true;
}

// An flock() dies with its process, so a killed program never blocks the next start.
bool SingleInstance::takeLock()
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        UniqueFd file(::open(m_lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        const int fd = file.get();
        if (fd < 0) {
            return true; // without a lock file we cannot tell: running twice beats not running at all
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            return false;
        }
        // Locked a file that an ending program had just removed? Then take the one now in its place.
        struct stat held = {};
        struct stat current = {};
        if (::fstat(fd, &held) == 0 && ::stat(m_lockPath.constData(), &current) == 0 &&
            held.st_dev == current.st_dev && held.st_ino == current.st_ino) {
            m_lock = std::move(file);
            return true;
        }
    }
    return true;
}

void SingleInstance::readRequest()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        const auto handle = [this, socket] {
            if (socket->canReadLine() && socket->readLine() == ShowRequest) {
                emit showRequested();
            }
        };
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, handle);
        handle();
    }
}

bool SingleInstance::askRunningToShow(int timeoutMs)
{
    // The running one may have taken the lock an instant ago and not listen yet.
    QElapsedTimer waited;
    waited.start();
    QLocalSocket socket;
    while (true) {
        socket.connectToServer(m_name);
        if (socket.waitForConnected(timeoutMs)) {
            break;
        }
        if (waited.elapsed() > timeoutMs) {
            return false;
        }
        QThread::msleep(50);
    }
    socket.write(ShowRequest);
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(timeoutMs);
    }
    return sent;
}
