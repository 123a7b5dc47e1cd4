#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A D-Bus session bus of the test's own: a dbus-daemon listening on a socket in a temporary
// folder, stopped with the object. Nothing reaches the machine's buses.
class PrivateBus
{
public:
    // `anyUser`: programs of other users (a compositor run as `nobody`) may connect too.
    explicit PrivateBus(bool anyUser = false);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the bus runs; otherwise why not.
    QString unavailableReason() const { return m_unavailable; }
    // What DBUS_SESSION_BUS_ADDRESS would say.
    QString address() const { return m_address; }
    // A connection of this process, under a name of its own.
    QDBusConnection connect(const QString& name) const;
    void stop();

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_unavailable;
};
