/*
 * Runs a real panel (xfce4-panel, lxqt-panel, tint2 or Plasma) on a test desktop, and reads from
 * bus tools what reached the menu and the notifications. The constructor writes the settings into
 * a folder that environment() then gives out as home, configuration and runtime folder, so panel,
 * helpers and bus queries share one setting and one bus. start() brings up the helpers a panel
 * needs, then the panel, and returns once its notification area can be used. kill() ends the panel
 * but leaves the helpers, so that start() can follow it and use them again.
 */
#include "tests/e2e/RealPanel.h"

#include "tests/e2e/Command.h"
#include "tests/e2e/LogCheck.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

constexpr int StartMs = 20000;
// These daemons are installed outside the usual search path, so they are named in full and looked
// for as files.
const QString Xfconfd = QStringLiteral("/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd");
const QString ActivityManager = QStringLiteral("/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd");

// The systray plugin alone, which hosts StatusNotifierItems and X11 tray icons both.
const char* const XfcePanel = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)";

const char* const LxqtPanel = R"([General]
__userfile__=true

[panel1]
alignment=-1
position=Top
panelSize=30
plugins=statusnotifier

[statusnotifier]
type=statusnotifier
)";

const char* const Tint2Panel = R"(panel_items = S
panel_position = top left horizontal
panel_size = 100% 30
panel_background_id = 0
systray_padding = 0 0 4
systray_icon_size = 22
)";

bool writeFile(const QString& path, const char* text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) > 0;
}

} // namespace

RealPanel::RealPanel(Kind kind, const Desktop& desktop, QString busAddress, QString workDir)
    : m_kind(kind), m_desktop(desktop), m_bus(std::move(busAddress)), m_dir(std::move(workDir) + "/panel")
{
    QDir().mkpath(m_dir + "/run");
    QFile::setPermissions(m_dir + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeSettings();
}

RealPanel::~RealPanel()
{
    kill();
    // The Plasma helpers go in the reverse of the order startPlasma() brings them up; one that was
    // not started is skipped.
    for (QProcess* helper : {&m_activities, &m_modules, &m_windowManager, &m_settingsDaemon}) {
        if (helper->state() != QProcess::NotRunning) {
            helper->kill();
            helper->waitForFinished(5000);
        }
    }
}

QString RealPanel::unavailableReason() const
{
    switch (m_kind) {
    case Kind::Xfce4:
        if (QStandardPaths::findExecutable("xfce4-panel").isEmpty() || !QFile::exists(Xfconfd)) {
            return QStringLiteral("xfce4-panel is not installed (Debian packages xfce4-panel, xfconf)");
        }
        break;
    case Kind::LxQt:
        if (QStandardPaths::findExecutable("lxqt-panel").isEmpty()) {
            return QStringLiteral("lxqt-panel is not installed (Debian package lxqt-panel)");
        }
        break;
    case Kind::Tint2:
        if (QStandardPaths::findExecutable("tint2").isEmpty()) {
            return QStringLiteral("tint2 is not installed (Debian package tint2)");
        }
        break;
    case Kind::Plasma:
        if (!QFile::exists("/usr/share/plasma/shells/org.kde.plasma.desktop") ||
            QStandardPaths::findExecutable("kwin_x11").isEmpty() ||
            QStandardPaths::findExecutable("kded5").isEmpty() || !QFile::exists(ActivityManager)) {
            return QStringLiteral("KDE Plasma is not installed (Debian packages plasma-desktop, kwin-x11, "
                                  "kactivitymanagerd)");
        }
        break;
    }
    return {};
}

QProcessEnvironment RealPanel::environment() const
{
    QProcessEnvironment env = m_desktop.environment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", m_bus);
    // Together with the data and cache folders below, this keeps the panel from reading or
    // changing the settings of whoever runs the test.
    env.insert("XDG_CONFIG_HOME", m_dir + "/config");
    env.insert("XDG_RUNTIME_DIR", m_dir + "/run");
    env.insert("HOME", m_dir);
    // Keeps GTK programs from looking for the accessibility bus, which is not provided here.
    env.insert("NO_AT_BRIDGE", "1");
    env.insert("XDG_DATA_HOME", m_dir + "/data");
    env.insert("XDG_CACHE_HOME", m_dir + "/cache");
    if (m_kind == Kind::Plasma) {
        // No OpenGL on Xvfb: Qt Quick draws in software.
        env.insert("QT_QUICK_BACKEND", "software");
        env.insert("XDG_CURRENT_DESKTOP", "KDE");
        env.insert("KDE_FULL_SESSION", "true");
    }
    // An inherited address would let the panel register with the session manager of the desktop
    // the test was started from.
    env.remove("SESSION_MANAGER");
    return env;
}

void RealPanel::writeSettings() const
{
    const QString config = m_dir + "/config";
    // All three files are written whatever the kind, as each panel reads just its own.
    writeFile(config + "/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml", XfcePanel);
    writeFile(config + "/lxqt/panel.conf", LxqtPanel);
    writeFile(config + "/tint2/tint2rc", Tint2Panel);
}

bool RealPanel::launch(const QString& program, const QStringList& args, QProcess& process)
{
    process.setProcessEnvironment(environment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The log is named after the program, so xfconfd writes to xfconfd.log, which start() quotes
    // on failure. Appending keeps the output from before a kill() and restart.
    process.setStandardOutputFile(m_dir + "/" + QFileInfo(program).fileName() + ".log", QIODevice::Append);
    process.start(program, args);
    return process.waitForStarted(5000);
}

bool RealPanel::waitForName(const QString& name, int timeoutMs) const
{
    // Asks the bus daemon who owns the name instead of calling the service, so the query starts
    // nothing itself. A dbus-send that fails prints no "boolean true" and counts as one more try.
    return waitUntil(
        [&] {
            return runCommand("dbus-send",
                              {"--session", "--print-reply", "--dest=org.freedesktop.DBus",
                               "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                               "string:" + name},
                              5000, environment())
                .out.contains("boolean true");
        },
        timeoutMs, 200);
}

QString RealPanel::start()
{
    const QString log = m_dir + "/*.log";
    switch (m_kind) {
    case Kind::Xfce4:
        // The panel keeps its settings in xfconfd, which the bus would start; this one has no
        // activation, so it is started by hand.
        if (m_settingsDaemon.state() == QProcess::NotRunning &&
            (!launch(Xfconfd, {}, m_settingsDaemon) || !waitForName("org.xfce.Xfconf", StartMs))) {
            return QStringLiteral("xfconfd did not start: ") +
                   QString::fromLocal8Bit(readBytes(m_dir + "/xfconfd.log").right(300));
        }
        // No window manager runs for this kind, and the panel would otherwise wait for one.
        if (!launch("xfce4-panel", {"--disable-wm-check"}, m_panel)) {
            return QStringLiteral("xfce4-panel did not start, see ") + log;
        }
        break;
    case Kind::Plasma: {
        const QString problem = startPlasma();
        if (!problem.isEmpty()) {
            return problem;
        }
        break;
    }
    case Kind::LxQt:
        if (!launch("lxqt-panel", {}, m_panel)) {
            return QStringLiteral("lxqt-panel did not start, see ") + log;
        }
        break;
    case Kind::Tint2:
        // tint2 waits for a window manager's desktops on the root window before it takes the
        // tray; these are what one sets.
        for (const auto& [name, value] :
             {std::pair{"_NET_NUMBER_OF_DESKTOPS", "1"}, std::pair{"_NET_CURRENT_DESKTOP", "0"},
              std::pair{"_NET_DESKTOP_GEOMETRY", "1280, 1024"}}) {
            // The format 32c stores the values as 32-bit cardinals, the type window managers use
            // for these properties.
            if (!runCommand("xprop", {"-root", "-f", name, "32c", "-set", name, value}, 5000, environment())
                     .ok()) {
                return QStringLiteral("xprop cannot set %1 (Debian package x11-utils)")
                    .arg(QLatin1String(name));
            }
        }
        if (!launch("tint2", {"-c", m_dir + "/config/tint2/tint2rc"}, m_panel)) {
            return QStringLiteral("tint2 did not start, see ") + log;
        }
        // It has no bus name to wait for; one that survives its first second has taken the tray.
        waitUntil([&] { return m_panel.state() != QProcess::Running; }, 1000);
        // The wait above also ends when its time is up, so the state decides, not its result.
        return m_panel.state() == QProcess::Running ? QString()
                                                    : QStringLiteral("tint2 ended at once, see ") + log;
    }
    // Xfce4, LxQt and Plasma get here, tint2 has returned already. On a Plasma restart the watcher
    // still lives in kded5, so this passes at once and the wait for plasmashell's own name in
    // startPlasma() is what counts.
    if (!waitForName("org.kde.StatusNotifierWatcher", StartMs)) {
        return QStringLiteral("the panel's notification area did not come on the bus, see ") + log;
    }
    return {};
}

// The parts of a Plasma session the notification area needs, in the order a session starts them.
// The watcher is a module of kded5 that a session loads in its second phase; here it is asked for.
QString RealPanel::startPlasma()
{
    const QString log = m_dir + "/*.log";
    // A running kwin_x11 stands for all the helpers: after kill() they are still there, and just
    // plasmashell is started again.
    if (m_windowManager.state() == QProcess::NotRunning) {
        if (!launch("kwin_x11", {"--replace"}, m_windowManager) || !waitForName("org.kde.KWin", StartMs)) {
            return QStringLiteral("kwin_x11 did not start, see ") + log;
        }
        if (!launch("kded5", {}, m_modules) || !waitForName("org.kde.kded5", StartMs)) {
            return QStringLiteral("kded5 did not start, see ") + log;
        }
        if (!launch(ActivityManager, {}, m_activities) || !waitForName("org.kde.ActivityManager", StartMs)) {
            return QStringLiteral("kactivitymanagerd did not start, see ") + log;
        }
        // kded5 has to own its name before it can take this call, and the module it loads is what
        // start() then waits for as the watcher.
        if (!runCommand("dbus-send",
                        {"--session", "--print-reply", "--dest=org.kde.kded5", "/kded",
                         "org.kde.kded5.loadModule", "string:statusnotifierwatcher"},
                        10000, environment())
                 .out.contains("boolean true")) {
            return QStringLiteral("kded5 did not load its statusnotifierwatcher module");
        }
    }
    // Without --no-respawn plasmashell may start itself again after a crash, out of reach of
    // m_panel.
    if (!launch("plasmashell", {"--no-respawn"}, m_panel) || !waitForName("org.kde.plasmashell", 60000)) {
        return QStringLiteral("plasmashell did not start, see ") + log;
    }
    return {};
}

void RealPanel::kill()
{
    if (m_panel.state() == QProcess::NotRunning) {
        return;
    }
    m_panel.kill();
    m_panel.waitForFinished(5000);
    // Without this wait the next start() could take the old wrapper's name on the bus for the new
    // panel's and return too early. A failing dbus-send counts as the name being gone.
    if (m_kind == Kind::Xfce4) {
        // The plugin runs in a wrapper process of its own, which goes with the panel's bus name.
        waitUntil(
            [&] {
                return !runCommand("dbus-send",
                                   {"--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                    "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                    "string:org.kde.StatusNotifierWatcher"},
                                   5000, environment())
                            .out.contains("boolean true");
            },
            10000, 200);
    }
}

QPoint RealPanel::firstIcon() const
{
    // Centres of the first icon, in pixels of the screen. The y of 15 is half the 30 px height
    // that the settings give the panels at the top. For tint2 the x follows too: no padding at the
    // edge and icons of 22 px put the first centre at 11.
    switch (m_kind) {
    case Kind::Xfce4:
        return {13, 15};
    case Kind::LxQt:
        return {15, 15};
    case Kind::Plasma:
        // The default panel at the bottom: the first icon of the tray, left of the volume's and
        // the keyboard layout's.
        return {1033, 1003};
    case Kind::Tint2:
        break;
    }
    return {11, 15};
}

BusClient::BusClient(const QProcessEnvironment& environment, QString program, QStringList args)
    : m_environment(environment), m_program(std::move(program)), m_args(std::move(args))
{}

BusClient::~BusClient()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString BusClient::start()
{
    if (QStandardPaths::findExecutable(m_program).isEmpty()) {
        return m_program + QStringLiteral(" is not installed");
    }
    m_process.setProcessEnvironment(m_environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(m_program, m_args);
    // A started process need not be connected to the bus yet, so calls made right after this may
    // go unseen.
    if (!m_process.waitForStarted(5000)) {
        return m_program + QStringLiteral(" did not start");
    }
    return {};
}

QByteArray BusClient::output()
{
    // Gathers everything since the start, so a message that arrives in pieces is whole in a later
    // call.
    m_output += m_process.readAll();
    return m_output;
}

QMap<QString, int> menuCalls(const QByteArray& monitorOutput)
{
    QMap<QString, int> calls;
    // The multiline option lets ^ match at each line of the monitor's text. Replies begin with
    // "method return" and signals with "signal", so neither is counted. Two GetLayout calls and
    // one AboutToShow give {AboutToShow: 1, GetLayout: 2}; a member that was not called has no
    // entry.
    static const QRegularExpression call(
        QStringLiteral(R"(^method call .*interface=com\.canonical\.dbusmenu; member=(\w+))"),
        QRegularExpression::MultilineOption);
    for (auto match = call.globalMatch(QString::fromUtf8(monitorOutput)); match.hasNext();) {
        ++calls[match.next().captured(1)];
    }
    return calls;
}

QList<DunstMessage> dunstHistory(const QProcessEnvironment& environment)
{
    // Only the messages closed are in the history.
    runCommand("dunstctl", {"close-all"}, 5000, environment);
    const CommandResult history = runCommand("dunstctl", {"history"}, 5000, environment);
    QList<DunstMessage> messages;
    // The history is a list of lists, and each field of a message is an object holding its value
    // under "data": {"summary": {"data": "Hi"}} gives "Hi". Output that is not JSON ends as an
    // empty list, the same as no messages.
    const QJsonArray data = QJsonDocument::fromJson(history.out).object().value("data").toArray();
    for (const QJsonValue& group : data) {
        for (const QJsonValue& entry : group.toArray()) {
            const QJsonObject message = entry.toObject();
            const auto field = [&](const char* name) {
                return message.value(QLatin1String(name)).toObject().value("data").toString();
            };
            messages.append({field("appname"), field("summary"), field("body")});
        }
    }
    return messages;
}

bool notifySent(const QByteArray& monitorOutput)
{
    // Matches the first three arguments of Notify: the program's name, the id of the message to
    // replace and the icon. The id must be 0, so a call that updates an earlier message does not
    // match.
    static const QRegularExpression call(QStringLiteral(
        R"(member=Notify\n\s+string "Zorvel"\n\s+uint32 0\n\s+string "org\.example\.zorvel")"));
    return call.match(QString::fromUtf8(monitorOutput)).hasMatch();
}

uint notifyProbe(const QProcessEnvironment& environment)
{
    const CommandResult reply =
        runCommand("gdbus",
                   {"call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path",
                    "/org/freedesktop/Notifications", "--method", "org.freedesktop.Notifications.Notify",
                    "probe", "0", "", "probe", "", "[]", "{}", "1000"},
                   10000, environment);
    // gdbus prints the new message's id as a tuple, so "(uint32 7,)" gives 7. Without a reply the
    // capture is empty and the result is 0, which the notification standard does not allow as an
    // id.
    static const QRegularExpression id(QStringLiteral(R"(\(uint32 (\d+),\))"));
    return id.match(QString::fromUtf8(reply.out)).captured(1).toUInt();
}
