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
const QString Xfconfd = QStringLiteral("/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd");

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
    if (m_settingsDaemon.state() != QProcess::NotRunning) {
        m_settingsDaemon.kill();
        m_settingsDaemon.waitForFinished(5000);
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
    }
    return {};
}

QProcessEnvironment RealPanel::environment() const
{
    QProcessEnvironment env = m_desktop.environment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", m_bus);
    env.insert("XDG_CONFIG_HOME", m_dir + "/config");
    env.insert("XDG_RUNTIME_DIR", m_dir + "/run");
    env.insert("HOME", m_dir);
    env.insert("NO_AT_BRIDGE", "1");
    env.remove("SESSION_MANAGER");
    return env;
}

void RealPanel::writeSettings() const
{
    const QString config = m_dir + "/config";
    writeFile(config + "/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml", XfcePanel);
    writeFile(config + "/lxqt/panel.conf", LxqtPanel);
    writeFile(config + "/tint2/tint2rc", Tint2Panel);
}

bool RealPanel::launch(const QString& program, const QStringList& args, QProcess& process)
{
    process.setProcessEnvironment(environment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(m_dir + "/" + QFileInfo(program).fileName() + ".log", QIODevice::Append);
    process.start(program, args);
    return process.waitForStarted(5000);
}

bool RealPanel::waitForName(const QString& name, int timeoutMs) const
{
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
        if (!launch("xfce4-panel", {"--disable-wm-check"}, m_panel)) {
            return QStringLiteral("xfce4-panel did not start, see ") + log;
        }
        break;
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
        return m_panel.state() == QProcess::Running ? QString()
                                                    : QStringLiteral("tint2 ended at once, see ") + log;
    }
    if (!waitForName("org.kde.StatusNotifierWatcher", StartMs)) {
        return QStringLiteral("the panel's notification area did not come on the bus, see ") + log;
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
    switch (m_kind) {
    case Kind::Xfce4:
        return {13, 15};
    case Kind::LxQt:
        return {15, 15};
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
    if (!m_process.waitForStarted(5000)) {
        return m_program + QStringLiteral(" did not start");
    }
    return {};
}

QByteArray BusClient::output()
{
    m_output += m_process.readAll();
    return m_output;
}

QMap<QString, int> menuCalls(const QByteArray& monitorOutput)
{
    QMap<QString, int> calls;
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
