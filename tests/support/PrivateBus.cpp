/*
 * Starts a dbus-daemon of the test's own, with its configuration and socket in a temporary folder.
 * The constructor does all the work in order: folder, configuration, daemon, address. A step that
 * fails leaves its reason in m_unavailable and the address empty, so that is to be looked at
 * before connect() is used.
 */
#include "tests/support/PrivateBus.h"

#include <QFile>

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>

namespace {

// A session bus without the machine's service folders: no desktop service starts on it by itself.
const char* const Config = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">%2
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

PrivateBus::PrivateBus(bool anyUser) : m_dir(QStringLiteral("/tmp/zvl-bus-XXXXXX"))
{
    // QTemporaryDir gives access to the owner alone. 0711 lets other users pass through to the
    // socket without listing the folder.
    if (!m_dir.isValid() || (anyUser && ::chmod(QFile::encodeName(m_dir.path()).constData(), 0711) != 0)) {
        m_unavailable = QStringLiteral("no temporary folder for the bus");
        return;
    }
    const QString config = m_dir.filePath(QStringLiteral("session.conf"));
    QFile file(config);
    // Both placeholders are filled in one call: the socket path, and a rule admitting all users,
    // or nothing.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QString::fromLatin1(Config)
                       .arg(m_dir.filePath(QStringLiteral("bus")),
                            anyUser ? QStringLiteral("\n    <allow user=\"*\"/>") : QString())
                       .toUtf8()) < 0) {
        m_unavailable = QStringLiteral("cannot write %1").arg(config);
        return;
    }
    // Closing writes out what the file still buffers, which the daemon must find when it starts.
    file.close();
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // Without forking, the daemon stays the direct child, so terminate() and the death signal
    // reach it. The address goes to standard output, where it is read below.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                    QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10000)) {
        m_unavailable = QStringLiteral("dbus-daemon does not start (Debian package dbus): %1")
                            .arg(m_daemon.errorString());
        return;
    }
    // Waits for a whole line, as output may come in pieces; a timeout or the daemon's end stops
    // the loop too.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
    }
    m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    if (m_address.isEmpty()) {
        m_unavailable = QStringLiteral("dbus-daemon gave no address: %1")
                            .arg(QString::fromLocal8Bit(m_daemon.readAllStandardError()));
    }
}

PrivateBus::~PrivateBus()
{
    stop();
}

QDBusConnection PrivateBus::connect(const QString& name) const
{
    // Qt keeps connections by name for the whole process, and a name already in use gives back the
    // existing connection. Separate clients need separate names.
    return QDBusConnection::connectToBus(m_address, name);
}

// May be called before the destructor, which then finds nothing left to end.
void PrivateBus::stop()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
}
