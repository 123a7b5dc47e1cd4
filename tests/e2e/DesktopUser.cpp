/*
 * Runs programs as uid and gid 65534 inside a throwaway home, for a test that itself needs root to
 * set this up. The constructor makes the home and runtime folder and keeps a failure as text, so
 * problem() is to be read before the rest is used. environment() gives the variables that start()
 * and run() take, and both put setpriv before the command to change the identity. run() waits for
 * its command, while a process from start() goes on until stop().
 */
#include "tests/e2e/DesktopUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// What follows "--" belongs to the program, so its options are not taken by setpriv. Changing uid
// and gid alone would keep root's supplementary groups, hence --clear-groups.
QStringList asUser(const QString& program, const QStringList& args)
{
    return QStringList{QStringLiteral("--reuid=%1").arg(DesktopUser::Uid),
                       QStringLiteral("--regid=%1").arg(DesktopUser::Gid), QStringLiteral("--clear-groups"),
                       QStringLiteral("--"), program} +
           args;
}

bool own(const QString& path, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), DesktopUser::Uid, DesktopUser::Gid) == 0 &&
           ::chmod(name.constData(), mode) == 0;
}

} // namespace

DesktopUser::DesktopUser()
{
    // QTemporaryDir lets only its owner in, here root; mode 0711 lets others pass through without
    // listing it. Making the runtime folder makes the home above it too, so both exist when own()
    // reaches them.
    m_home = m_dir.filePath(QStringLiteral("home"));
    // The user passes through the temporary folder into its home.
    if (!m_dir.isValid() || ::chmod(QFile::encodeName(m_dir.path()).constData(), 0711) != 0 ||
        !QDir().mkpath(runtimeDir()) || !own(m_home, 0755) || !own(runtimeDir(), 0700)) {
        m_problem = QStringLiteral("cannot make a home for uid %1 (needs root)").arg(Uid);
    }
}

DesktopUser::~DesktopUser() = default;

bool DesktopUser::writeFile(const QString& relativePath, const QByteArray& content) const
{
    const QString path = m_home + QLatin1Char('/') + relativePath;
    QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder)) {
        return false;
    }
    // Folders made by mkpath belong to root, so each one up to the home is handed over. For
    // ".config/dconf/user" that is .config/dconf, then .config; the home itself lacks the trailing
    // slash and ends the loop.
    for (; folder.startsWith(m_home + QLatin1Char('/')); folder = QFileInfo(folder).path()) {
        own(folder, 0755);
    }
    QFile file(path);
    // The comma expression closes the file, and so flushes it, before the owner and mode change.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && (file.close(), true) &&
           own(path, 0644);
}

QProcessEnvironment DesktopUser::environment(const QString& busAddress) const
{
    // Starts empty, so nothing of the test's own environment reaches the session.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), m_home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    // Never the machine's system bus.
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + m_home + QStringLiteral("/no-system-bus"));
    // No accessibility bus is there to ask for.
    env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    return env;
}

std::unique_ptr<QProcess> DesktopUser::start(const QString& program, const QStringList& args,
                                             const QProcessEnvironment& env, const QString& logName) const
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(m_home);
    // Appending keeps the output of an earlier process with the same log name.
    process->setStandardOutputFile(m_home + QLatin1Char('/') + logName + QStringLiteral(".log"),
                                   QIODevice::Append);
    process->setProcessChannelMode(QProcess::MergedChannels);
    dieWithTest(*process);
    process->start(QStringLiteral("setpriv"), asUser(program, args));
    // This only covers setpriv itself: a program it cannot execute shows up later as a process
    // that has ended.
    process->waitForStarted(10000);
    return process;
}

CommandResult DesktopUser::run(const QString& program, const QStringList& args,
                               const QProcessEnvironment& env, int timeoutMs) const
{
    return runCommand(QStringLiteral("setpriv"), asUser(program, args), timeoutMs, env);
}

void DesktopUser::stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    // setpriv replaces itself with the program, so the signal reaches the program and not a
    // wrapper.
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}
