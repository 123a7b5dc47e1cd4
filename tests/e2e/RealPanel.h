#pragma once

#include "tests/e2e/Desktop.h"

#include <QMap>
#include <QPoint>
#include <QProcess>
#include <QString>

#include <memory>

// A notification area from Debian on the scenario's X display and private session bus: the
// panel's processes, its settings in a private XDG_CONFIG_HOME holding the notification area
// alone, at the top left of the screen.
class RealPanel
{
public:
    enum class Kind { Xfce4, LxQt, Tint2, Plasma };

    RealPanel(Kind kind, const Desktop& desktop, QString busAddress, QString workDir);
    ~RealPanel();
    RealPanel(const RealPanel&) = delete;
    RealPanel& operator=(const RealPanel&) = delete;

    // Why the panel is not installed here, or empty.
    QString unavailableReason() const;
    // Starts it (again); empty, or why it did not come up.
    QString start();
    // Killed, as a crashing panel goes.
    void kill();

    // Where the panel draws its first icon.
    QPoint firstIcon() const;
    bool isStatusNotifierHost() const { return m_kind != Kind::Tint2; }
    // The environment of a client of this desktop and bus.
    QProcessEnvironment environment() const;

private:
    void writeSettings() const;
    bool launch(const QString& program, const QStringList& args, QProcess& process);
    bool waitForName(const QString& name, int timeoutMs) const;

    Kind m_kind;
    const Desktop& m_desktop;
    QString m_bus;
    QString m_dir;
    QString startPlasma();

    QProcess m_settingsDaemon;
    // Plasma's window manager, its module daemon (which holds the watcher) and its activities.
    QProcess m_windowManager;
    QProcess m_modules;
    QProcess m_activities;
    QProcess m_panel;
};

// A desktop client started on the scenario's bus and display: the notification service dunst,
// or dbus-monitor recording the calls a panel made to the program's menu.
class BusClient
{
public:
    BusClient(const QProcessEnvironment& environment, QString program, QStringList args);
    ~BusClient();
    // Empty, or why it did not start.
    QString start();
    QByteArray output();

private:
    QProcessEnvironment m_environment;
    QString m_program;
    QStringList m_args;
    QProcess m_process;
    QByteArray m_output;
};

// com.canonical.dbusmenu calls in dbus-monitor's output, by name, with how often each came.
QMap<QString, int> menuCalls(const QByteArray& monitorOutput);

// One message in dunst's history (dunstctl history).
struct DunstMessage
{
    QString appName;
    QString summary;
    QString body;
};
QList<DunstMessage> dunstHistory(const QProcessEnvironment& environment);

// Whether dbus-monitor's output holds the program's Notify call (its name and desktop entry).
bool notifySent(const QByteArray& monitorOutput);
// The id the notification service gives a message of the test's own; 0 without an answer.
uint notifyProbe(const QProcessEnvironment& environment);
