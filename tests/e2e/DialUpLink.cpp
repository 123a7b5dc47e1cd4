/*
 * Keeps a link open through a helper process that nsenter runs in another process's namespaces,
 * and talks to it line by line over its standard input and output. up() waits for the line "up",
 * receive() sends a request and expects it echoed, and down() closes the input to make the helper
 * end. A failed up() and a finished down() both drop m_process, so holding one is what marks the
 * link as up.
 */
#include "tests/e2e/DialUpLink.h"

#include "tests/e2e/Command.h"

#include <QDir>
#include <QFile>

#include <csignal>

namespace {

// $0 is the link helper; the shell stays while it runs, so its command line carries "call <peer>"
// as pppd's does, and /run/<device>.pid names it.
// $1 is the device.
const QString LinkScript =
    QStringLiteral("echo \"$$\" >\"/run/$1.pid\" && \"$0\" \"$1\"; rm -f \"/run/$1.pid\"");

// The children of `pid`, as the kernel lists them.
QList<qint64> childrenOf(qint64 pid)
{
    // The file holds pids separated by spaces. An empty piece converts to 0 and is dropped, and a
    // process that is gone gives an empty list.
    QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    QList<qint64> children;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& child : file.readAll().split(' ')) {
            if (child.trimmed().toLongLong() > 0) {
                children.append(child.trimmed().toLongLong());
            }
        }
    }
    return children;
}

} // namespace

DialUpLink::~DialUpLink()
{
    down();
}

bool DialUpLink::up(qint64 nsPid, const QString& peer, const QString& device)
{
    const QString helper = qEnvironmentVariable("ZVL_TUNLINK");
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    dieWithTest(*m_process);
    // After "sh -c" the first argument past the script becomes $0: the helper is $0, the device
    // $1. "call" and the peer are $2 and $3, which the script does not read; they are there for
    // the command line.
    m_process->start(QStringLiteral("nsenter"),
                     {QStringLiteral("--target"), QString::number(nsPid), QStringLiteral("--net"),
                      QStringLiteral("--mount"), QStringLiteral("--"), QStringLiteral("sh"),
                      QStringLiteral("-c"), LinkScript, helper, device, QStringLiteral("call"), peer});
    // The helper prints "up" once the link is up and running.
    const bool isUp =
        m_process->waitForStarted(10000) &&
        waitUntil([this] { return m_process->canReadLine() || m_process->state() == QProcess::NotRunning; },
                  10000) &&
        m_process->readLine().trimmed() == "up";
    if (!isUp) {
        m_error =
            QStringLiteral("the link did not come up: %1").arg(QString::fromLocal8Bit(m_process->readAll()));
        m_process->kill();
        m_process->waitForFinished(5000);
        m_process.reset();
        return false;
    }
    m_upSince.start();
    return true;
}

bool DialUpLink::receive(qint64 bytes)
{
    // For 1500 bytes "rx 1500" is sent and the same text must come back; a timeout leaves the
    // answer empty, which never matches.
    const QByteArray command = "rx " + QByteArray::number(bytes);
    if (!m_process || m_process->write(command + '\n') < 0) {
        return false;
    }
    const bool answered = waitUntil([this] { return m_process->canReadLine(); }, 30000);
    const QByteArray answer = answered ? m_process->readLine().trimmed() : QByteArray();
    if (answer != command) {
        m_error = QStringLiteral("the link did not receive: %1").arg(QString::fromLocal8Bit(answer));
        return false;
    }
    return true;
}

bool DialUpLink::down()
{
    // No link counts as down, so the destructor may follow an explicit down() and m_upForMs keeps
    // its value.
    if (!m_process) {
        return true;
    }
    // nsenter executes the shell in its own place, so this pid is the shell's and the helper is
    // its child.
    const qint64 shell = m_process->processId();
    m_process->closeWriteChannel();
    bool ended = m_process->waitForFinished(10000);
    // Killing the shell alone would leave the helper running and the device with it. Its children
    // are therefore looked up and killed first, while the shell is still their parent.
    if (!ended) {
        for (const qint64 child : childrenOf(shell)) {
            ::kill(pid_t(child), SIGKILL);
        }
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    // The time up has to be read before the timer restarts, as from then on it counts the time
    // since the link went down.
    m_upForMs = m_upSince.elapsed();
    m_upSince.start();
    m_process.reset();
    return ended;
}
