#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QIcon>
#include <QObject>

#include <functional>

class QDBusServiceWatcher;

// The desktop's notification service (org.freedesktop.Notifications) on the session bus: whether
// it is there, kept from the bus's own announcements, and messages handed to it without waiting.
// A message may carry one action where the service shows actions; it is run when the user
// chooses it, and forgotten when the message closes.
class DesktopNotifications : public QObject
{
    Q_OBJECT

public:
    explicit DesktopNotifications(const QDBusConnection& bus, QObject* parent = nullptr);

    // On the bus now and it said what it shows (a message may offer a choice only then), or
    // started by the bus on the first message.
    bool isThere() const { return m_owned ? m_capabilitiesKnown : m_activatable; }
    // Sends the message with the program's name, its icon and its desktop entry; false, and
    // nothing sent, while the service is not there.
    bool send(const QString& summary, const QString& body, const QIcon& icon);

    // What the user may choose in a message.
    struct Action
    {
        QString label;
        std::function<void()> chosen;
    };
    // Whether the service that is there said it shows actions.
    bool showsActions() const { return m_owned && m_actions; }
    // As send(), with `action` offered where the service shows actions.
    bool send(const QString& summary, const QString& body, const QIcon& icon, Action action);

signals:
    void availabilityChanged(bool there);

private slots:
    void actionInvoked(const QDBusMessage& signal);
    void closed(const QDBusMessage& signal);

private:
    void askWhetherThere();
    void askCapabilities();
    void setOwned(bool owned);
    // Runs `change` and tells when it changed whether the service is there.
    template <typename Change> void announcing(Change change);
    QDBusMessage notifyCall(const QString& summary, const QString& body, const QIcon& icon,
                            const QStringList& actions) const;

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_watcher = nullptr;
    bool m_owned = false;
    bool m_activatable = false;
    // The bus said so itself since the question was asked: its answer is news no more.
    bool m_ownerKnown = false;
    bool m_capabilitiesKnown = false;
    bool m_actions = false;
    // The actions of messages shown and not yet closed, by the id and sender of the message.
    struct Offered
    {
        QString service;
        std::function<void()> chosen;
    };
    QHash<uint, Offered> m_offered;
};
