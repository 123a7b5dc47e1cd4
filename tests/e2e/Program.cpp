/*
 * Runs the copied program under unshare or nsenter and tracks it by the pid that its starting
 * shell prints before turning into it. start() and startBeside() build different command lines for
 * launch(), which reads that pid and waits for the exec. From then on m_pid is what gets the
 * signals, while m_process is the starter, whose end and exit status stand for the program's.
 * User, clock offset, host name and bus addresses are read while a start is put together, so they
 * have to be set before it.
 */
#include "tests/e2e/Program.h"

#include "tests/e2e/Command.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <unistd.h>

namespace {

// Prints the shell's pid, which the program keeps through exec, then becomes the program.
const QString NamespaceScript =
    // sysfs of the namespace: the program reads its links' byte counters there.
    QStringLiteral("echo \"$$\" && mount -t tmpfs -o mode=755 tmpfs /run && mount -t sysfs sysfs /sys && "
                   "ip link set lo up && %1\n"
                   "cd \"$1\" && %2");

} // namespace

Program::Program(const Desktop& desktop, QString folder, QString workDir)
    : m_desktop(desktop), m_folder(std::move(folder)), m_workDir(std::move(workDir))
{}

Program::~Program()
{
    if (isRunning()) {
        kill();
    }
    // Covers a launch that gave no pid: kill() is skipped then, yet the starter may still be
    // running.
    if (m_process) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

bool Program::copyBinary(const QString& folder)
{
    const QString binary = qEnvironmentVariable("ZVL_BINARY");
    const QString target = folder + QStringLiteral("/zvl");
    // QFile::copy() refuses to overwrite, so a copy from an earlier call has to go first.
    QFile::remove(target);
    return !binary.isEmpty() && QFile::copy(binary, target) &&
           QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner);
}

QString Program::namespaceUnavailable()
{
    const CommandResult r =
        runCommand(QStringLiteral("unshare"),
                   {QStringLiteral("--net"), QStringLiteral("--mount"), QStringLiteral("--fork"),
                    QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("mount -t tmpfs tmpfs /run && ip link set lo up")});
    if (r.ok()) {
        return {};
    }
    return QStringLiteral("no private network namespace with its own /run (unshare/mount/ip, needs root): %1")
        .arg(QString::fromLocal8Bit(r.err).trimmed());
}

void Program::runAs(uint uid, uint gid, const QString& home)
{
    // An empty `home` leaves the user switch off: environment() and execCommand() go by m_home,
    // not by the uid.
    m_uid = uid;
    m_gid = gid;
    m_home = home;
}

QProcessEnvironment Program::environment() const
{
    const QString home = m_home.isEmpty() ? m_workDir : m_home;
    // Makes a folder closed to other users, as Qt expects of the runtime folder. The test creates
    // it under its own uid, so without the chown the user from runAs() could not enter it.
    const auto ownFolder = [this](const QString& path) {
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!m_home.isEmpty() && ::chown(QFile::encodeName(path).constData(), m_uid, m_gid) != 0) {
            qWarning("cannot hand %s to uid %u", qPrintable(path), m_uid);
        }
        return path;
    };
    QProcessEnvironment env = m_desktop.environment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), m_desktop.platform());
    env.insert(QStringLiteral("HOME"), home);
    // Its own also on Wayland: the compositor's socket is named by its full path. The
    // single-instance lock and socket live there too, so scenarios side by side stay apart.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), ownFolder(home + QStringLiteral("/xdg-runtime")));
    // Nothing the program or Qt puts in a temporary folder is left in the system's /tmp.
    env.insert(QStringLiteral("TMPDIR"), ownFolder(home + QStringLiteral("/tmp")));
    // Never the machine's own buses, nor one started for the display.
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
               m_systemBus.isEmpty()
                   ? QStringLiteral("unix:path=") + m_workDir + QStringLiteral("/no-system-bus")
                   : m_systemBus);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               m_sessionBus.isEmpty()
                   ? QStringLiteral("unix:path=") + m_workDir + QStringLiteral("/no-session-bus")
                   : m_sessionBus);
    return env;
}

QString Program::execCommand() const
{
    // The shell, setpriv and env each exec the next command, so the pid printed at first stays
    // valid through to the program. With uid and gid 1000 and an offset of -10d the result is:
    // exec setpriv ... -- env ... FAKETIME='-10d' ... ./zvl.
    QString program = QStringLiteral("./zvl");
    if (!m_wallClockOffset.isEmpty()) {
        program = QStringLiteral("env LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 "
                                 "FAKETIME='%1' FAKETIME_DONT_FAKE_MONOTONIC=1 DONT_FAKE_MONOTONIC=1 ./zvl")
                      .arg(m_wallClockOffset);
    }
    if (m_home.isEmpty()) {
        return QStringLiteral("exec ") + program;
    }
    return QStringLiteral("exec setpriv --reuid=%1 --regid=%2 --clear-groups -- %3")
        .arg(m_uid)
        .arg(m_gid)
        .arg(program);
}

bool Program::launch(const QString& program, const QStringList& args)
{
    // A second launch replaces the QProcess, so what the earlier one wrote is saved first;
    // output() returns both.
    if (m_process) {
        m_output += m_process->readAll();
        m_process->waitForFinished(5000);
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setProcessEnvironment(environment());
    dieWithTest(*m_process);
    m_process->start(program, args);
    // Cleared so that a failure below does not leave the pid of an earlier run for isRunning() and
    // kill() to act on.
    m_pid = 0;
    if (!m_process->waitForStarted(10000)) {
        return false;
    }
    m_process->closeWriteChannel();
    if (!waitUntil([this] { return m_process->canReadLine() || m_process->state() == QProcess::NotRunning; },
                   10000)) {
        return false;
    }
    // The shell echoes its pid before any other step, so a good start has it as the first line:
    // "4711" and a newline become 4711. An error text from the starter converts to 0 and fails the
    // launch.
    const QByteArray first = m_process->readLine();
    m_pid = first.trimmed().toLongLong();
    // /proc gives the resolved path and the comparison is by text, so m_folder must not lead
    // through a symbolic link.
    const QString copy = QDir(m_folder).filePath(QStringLiteral("zvl"));
    // Until exec the pid still runs the shell; a second start may be gone again at once.
    return m_pid > 0 &&
           waitUntil(
               [&] {
                   return !processAlive(m_pid) ||
                          QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(m_pid)) == copy;
               },
               10000);
}

bool Program::start(const QString& setup)
{
    QStringList spaces{QStringLiteral("--net"), QStringLiteral("--mount")};
    // The shell's no-op keeps the && chain in NamespaceScript valid when there is no setup.
    QString before = setup.isEmpty() ? QStringLiteral(":") : setup;
    if (!m_hostName.isEmpty()) {
        spaces << QStringLiteral("--uts");
        before = QStringLiteral("hostname \"$2\" && ") + before;
    }
    // --fork keeps unshare as the parent that waits for the shell, and --kill-child ends the shell
    // when unshare dies. Folder and host name go in as $1 and $2, so the shell does not parse them
    // as code.
    return launch(QStringLiteral("unshare"),
                  spaces + QStringList{QStringLiteral("--fork"), QStringLiteral("--kill-child=SIGKILL"),
                                       QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                                       NamespaceScript.arg(before, execCommand()), QStringLiteral("sh"),
                                       m_folder, m_hostName});
}

bool Program::startBeside(const Program& other)
{
    // Joins the network and mounts of `other`, /run included, so none of the set-up is repeated.
    // `other` has to be running, as its pid names the namespaces; its host name is not taken over.
    return launch(QStringLiteral("nsenter"),
                  {QStringLiteral("--target"), QString::number(other.pid()), QStringLiteral("--net"),
                   QStringLiteral("--mount"), QStringLiteral("--"), QStringLiteral("sh"),
                   QStringLiteral("-c"), QStringLiteral("echo \"$$\" && cd \"$1\" && ") + execCommand(),
                   QStringLiteral("sh"), m_folder});
}

bool Program::isRunning() const
{
    return m_pid > 0 && processAlive(m_pid);
}

bool Program::waitForIcon(int timeoutMs) const
{
    // An early end of the program stops the wait too, so the second isRunning() tells an icon from
    // an exit.
    return waitUntil([this] { return !isRunning() || m_desktop.trayIconOf(m_pid) != 0; }, timeoutMs, 100) &&
           isRunning();
}

QString Program::startWithIcon(const QString& setup)
{
    if (!start(setup)) {
        return QStringLiteral("the program did not start: ") + QString::fromLocal8Bit(output());
    }
    if (!waitForIcon()) {
        return QStringLiteral("no icon of the program in the notification area: ") +
               QString::fromLocal8Bit(output());
    }
    return {};
}

bool Program::terminate(int timeoutMs)
{
    if (!isRunning()) {
        return waitForExit(timeoutMs);
    }
    ::kill(pid_t(m_pid), SIGTERM);
    return waitForExit(timeoutMs);
}

void Program::kill()
{
    // A pid of 0 would send the signal to the test's own process group.
    if (m_pid > 0) {
        ::kill(pid_t(m_pid), SIGKILL);
    }
    waitForExit(10000);
}

bool Program::waitForExit(int timeoutMs)
{
    // The process that started it (unshare, nsenter) ends with it and reports its status.
    return !m_process || m_process->state() == QProcess::NotRunning || m_process->waitForFinished(timeoutMs);
}

bool Program::exitedCleanly() const
{
    return m_process && m_process->state() == QProcess::NotRunning &&
           m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
}

QByteArray Program::output()
{
    if (m_process) {
        m_output += m_process->readAll();
    }
    return m_output;
}

QString Program::path(const QString& name) const
{
    // The process's root link shows the namespace's mounts from outside: for pid 4711 and folder
    // /srv/a, zvl.log is /proc/4711/root/srv/a/zvl.log. The folder has to be absolute, and the
    // link goes when the process ends.
    const QString inFolder = QDir(m_folder).filePath(name);
    return m_privateFolder ? QStringLiteral("/proc/%1/root%2").arg(m_pid).arg(inFolder) : inFolder;
}
