#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QImage>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <atomic>
#include <functional>

// One entry of an item's menu as a panel reads it over com.canonical.dbusmenu.
struct PanelMenuEntry
{
    int id = 0;
    QVariantMap properties;
    QList<PanelMenuEntry> children;

    QString label() const { return properties.value(QStringLiteral("label")).toString(); }
    bool isSeparator() const
    {
        return properties.value(QStringLiteral("type")) == QLatin1String("separator");
    }
};

// What an item says about itself, read as a panel reads it.
struct PanelItem
{
    QString id;
    QString title;
    QString status;
    QString category;
    QString iconName;
    QList<QImage> iconPixmaps; // decoded from the protocol's network-order ARGB
    QString toolTipTitle;
    QString menuPath;
    QString problem; // a property missing or of the wrong D-Bus type
};

// A notification the desktop was asked to show.
struct PanelNotification
{
    QString appName;
    QString appIcon;
    QString summary;
    QString body;
    QString desktopEntry; // the hint of that name
    QImage image;         // the "image-data" hint, decoded
    QStringList actions;  // key, label, key, label ...
};

// A desktop panel of the StatusNotifierItem kind, for tests: the watcher that items register
// with, a host (the panel that shows them), and optionally the desktop's notification service,
// on the bus at `address`. Reads items, clicks them, walks and clicks their menus.
//
// The watcher answers from a thread of its own and every reading waits with the events flowing,
// so an item in the test's own process can call the panel and be called by it.
class StatusNotifierHost : public QObject
{
    Q_OBJECT

public:
    StatusNotifierHost(const QString& address, const QString& connectionName);
    ~StatusNotifierHost() override;

    // Takes the watcher's name; with `withHost` also registers the host. Empty or why not.
    QString start(bool withHost = true, bool withNotifications = false);
    // The desktop's notification service alone, as a notification daemon without any panel.
    QString startNotifications();
    // Whether the notification service says it shows actions; before it starts.
    void setShowsActions(bool shows) { m_showsActions = shows; }
    bool showsActions() const { return m_showsActions; }
    // The user chose the action `key` of notification `id`, or closed it, as the service tells.
    void invokeAction(uint id, const QString& key);
    void closeNotification(uint id);
    void registerHost();
    // The panel goes away: its names are given up, the items forgotten.
    void stop();

    // The bus names of the items registered and still there, in order of registration.
    QStringList items() const;
    // How many times an item said that its icon changed.
    int newIconSignals() const { return m_newIcons; }
    QList<PanelNotification> notifications() const;

    PanelItem read(const QString& item) const;
    // Activate or ContextMenu as a panel calls them on a click; the error text, or empty.
    QString call(const QString& item, const QString& method, int x, int y) const;
    // The whole menu below its root; `problem` says why not, when it could not be read.
    PanelMenuEntry menu(const QString& item, QString* problem) const;
    // The entry whose label is `label` (with its "_" mnemonic), or id -1.
    static PanelMenuEntry find(const PanelMenuEntry& menu, const QString& label);
    // A click on an entry, sent as `method` ("Event", or "EventGroup" as most panels do); the
    // error text, or the ids the menu did not know.
    // What the item's object at `path` says of itself (org.freedesktop.DBus.Introspectable).
    QString introspect(const QString& item, const QString& path) const;
    QString clickMenu(const QString& item, int id, const QString& method = QStringLiteral("Event")) const;
    // The entries whose properties the item announced as changed, by id, with their new values.
    QList<PanelMenuEntry> menuPropertyUpdates() const;
    // The item's properties as its last org.freedesktop.DBus.Properties.PropertiesChanged sent
    // them, with their D-Bus signatures.
    QMap<QString, QString> announcedItemProperties() const;
    QVariantMap announcedItemValues() const;

    // The watcher's side, called by items over the bus.
    void registerItem(const QString& service, const QDBusMessage& message);
    bool hostRegistered() const;
    uint notify(const PanelNotification& notification);

private slots:
    void itemChangedIcon();
    void menuPropertiesUpdated(const QDBusMessage& message);
    void itemPropertiesChanged(const QDBusMessage& message);
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    QVariant itemProperty(const QString& item, const QString& name, QString* signature) const;
    QDBusMessage callAndWait(const QDBusMessage& message) const;
    // Runs `work` in the watcher's thread and waits for it.
    void inPanelThread(const std::function<void()>& work);

    QDBusConnection m_bus;
    QString m_name;
    QThread m_thread;
    QObject* m_threadContext = nullptr;
    QList<QObject*> m_exported;
    mutable QMutex m_lock;
    QStringList m_items;
    QList<PanelNotification> m_notifications;
    QList<PanelMenuEntry> m_menuUpdates;
    QVariantMap m_announcedValues;
    QMap<QString, QString> m_announcedSignatures;
    int m_newIcons = 0;
    bool m_hostRegistered = false;
    bool m_started = false;
    std::atomic<bool> m_showsActions = false;
};
