#pragma once

#include <QDBusConnection>
#include <QIcon>
#include <QObject>

class QDBusServiceWatcher;

// The desktop's notification service (org.freedesktop.Notifications) on the session bus: whether
// it is there, kept from the bus's own announcements, and messages handed to it without waiting.
class DesktopNotifications : public QObject
{
    Q_OBJECT

public:
    explicit DesktopNotifications(const QDBusConnection& bus, QObject* parent = nullptr);

    // On the bus now, or started by the bus on the first message.
    bool isThere() const { return m_owned || m_activatable; }
    // Sends the message with the program's name, its icon and its desktop entry; false, and
    // nothing sent, while the service is not there.
    bool send(const QString& summary, const QString& body, const QIcon& icon);

signals:
    void availabilityChanged(bool there);

private:
    void askWhetherThere();
    void setOwned(bool owned);

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_watcher = nullptr;
    bool m_owned = false;
    bool m_activatable = false;
    // The bus said so itself since the question was asked: its answer is news no more.
    bool m_ownerKnown = false;
};
