/*
 * Runs helper programs under a time limit, polls conditions and looks processes up in Linux's
 * /proc. runCommand() ties its child to the test through dieWithTest(), and processesRunning()
 * uses processAlive() to leave out zombies.
 */
#include "tests/e2e/Command.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

CommandResult runCommand(const QString& program, const QStringList& args, int timeoutMs,
                         const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    dieWithTest(process);
    process.start(program, args);
    CommandResult result;
    // The limit applies to starting and to finishing separately. A program that does not start
    // leaves exitCode at -1 and the reason in err.
    if (!process.waitForStarted(timeoutMs)) {
        result.err = process.errorString().toLocal8Bit();
        return result;
    }
    // End of input, so a helper that reads stdin does not wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        result.err = process.readAllStandardError();
        return result;
    }
    // A crash also leaves finished false, so ok() fails whatever the exit code.
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

void dieWithTest(QProcess& process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs, int stepMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Checked before the deadline, so the condition is tried at least once, even with a
        // timeout of 0.
        if (condition()) {
            return true;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, stepMs);
        QThread::msleep(quint64(stepMs));
    }
}

bool processAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    // "pid (comm) S ...": the state follows the last ')'.
    const QByteArray line = stat.readAll();
    // The name may itself hold parentheses: in "12 (a) b) S 1" the last one is at 8 and the state
    // at 10.
    const qsizetype paren = line.lastIndexOf(')');
    return paren >= 0 && paren + 2 < line.size() && line[paren + 2] != 'Z' && line[paren + 2] != 'X';
}

QList<qint64> processesRunning(const QString& path)
{
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid) {
            continue;
        }
        // An unreadable link gives an empty string. The kernel names the resolved file, so `path`
        // must be absolute and free of symlinks.
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        if (exe == path && processAlive(pid)) {
            found.append(pid);
        }
    }
    return found;
}
