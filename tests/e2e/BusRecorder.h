#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// Every method call on a private bus to the program's menu and to the notification service,
// as dbus-monitor sees it: what a real panel asks of the menu, what reaches the service.
class BusRecorder
{
public:
    BusRecorder() = default;
    ~BusRecorder();
    BusRecorder(const BusRecorder&) = delete;
    BusRecorder& operator=(const BusRecorder&) = delete;

    // Empty when the recording runs, otherwise why not.
    QString start(const QString& busAddress);
    // The com.canonical.dbusmenu methods called so far, in order.
    QStringList menuCalls();
    // The methods once each, with how often: "EventGroup ×2".
    QString menuCallsSummary();
    // The org.freedesktop.Notifications.Notify calls so far, each as dbus-monitor prints it;
    // waits up to `waitMs` for the first.
    QList<QByteArray> notifyCalls(int waitMs = 0);
    // Notify calls a service passed on to the one that shows them (GNOME's to the shell).
    QList<QByteArray> forwardedNotifyCalls();
    // Everything recorded, for a person to read.
    QByteArray text();

private:
    // dbus-monitor's messages, each from its header line on.
    QList<QByteArray> messages();
    QList<QByteArray> notifies(bool toServiceName);

    QProcess m_monitor;
    QByteArray m_text;
};
