#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QByteArray ShowRequest = "show\n";
constexpr int ConnectTimeoutMs = 5000;

} // namespace

SingleInstance::SingleInstance(const QString& logPath, QObject* parent)
    : QObject(parent), m_name(serverName(logPath))
{}

SingleInstance::~SingleInstance()
{
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
    }
}

QString SingleInstance::serverName(const QString& logPath)
{
    const QByteArray hash = QCryptographicHash::hash(logPath.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("zvl-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash.toHex().left(16)));
}

bool SingleInstance::claim()
{
    // An flock() dies with its process, so a killed program never blocks the next start.
    const QByteArray lockPath = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + m_name + ".lock");
    m_lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lockFd >= 0 && ::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
        return false;
    }
    // Without a usable lock file we cannot tell; running twice beats not running at all.
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_name); // left behind by a program that was killed
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::readRequest);
    m_server->listen(m_name);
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

bool SingleInstance::askRunningToShow()
{
    // The running one may have taken the lock an instant ago and not listen yet.
    QElapsedTimer waited;
    waited.start();
    QLocalSocket socket;
    while (true) {
        socket.connectToServer(m_name);
        if (socket.waitForConnected(ConnectTimeoutMs)) {
            break;
        }
        if (waited.elapsed() > ConnectTimeoutMs) {
            return false;
        }
        QThread::msleep(50);
    }
    socket.write(ShowRequest);
    const bool sent = socket.waitForBytesWritten(ConnectTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(ConnectTimeoutMs);
    }
    return sent;
}
