#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class QDBusMessage;

// A dial-up link as NetworkManager knows it.
struct NmLink
{
    QString name;             // the connection's Id
    QStringList interfaces;   // its devices' interfaces, as far as known
    QStringList ipInterfaces; // those its traffic goes through now (ppp0, wwan0), as far as known
};

// How long NetworkManagerLinks waits, and for what.
struct NmTiming
{
    std::chrono::milliseconds callTimeout{5000};
    // The links of a NetworkManager that left the bus count this long: a restart shows them
    // again within it.
    std::chrono::milliseconds restartGrace{15000};
    // After a failed read, the state is read anew after this, doubling up to lastRetry.
    std::chrono::milliseconds firstRetry{1000};
    std::chrono::milliseconds lastRetry{60000};
};

// NetworkManager's active dial-up connections (mobile broadband, PPPoE, Bluetooth dial-up) in the
// state activated, kept up to date from its signals on `bus`, so that a look at them never waits
// on D-Bus. Without NetworkManager on the bus there are none.
class NetworkManagerLinks : public QObject
{
    Q_OBJECT

public:
    explicit NetworkManagerLinks(const QDBusConnection& bus, NmTiming timing = {}, QObject* parent = nullptr);

    // The usable dial-up connections, in NetworkManager's order.
    QList<NmLink> links() const;
    // The interfaces of dial-up connections in any state: NetworkManager's, not links of their own.
    QSet<QString> claimedInterfaces() const;
    // Whether a dial-up connection is activating, and so may yet name a PPP interface its own.
    bool isBringingUpDialUp() const;
    // The interfaces of dial-up connections that have ended since the last call; the kernel may
    // still show them for a moment.
    QSet<QString> takeReleasedInterfaces();
    // Whether a usable dial-up connection goes by `name` (as links() names it) now.
    bool canDeactivate(const QString& name) const;
    // Asks NetworkManager to end that connection, without waiting; when it refuses, `failed` gets
    // its reason. False, and nothing asked, without such a connection.
    bool deactivate(const QString& name, std::function<void(const QString&)> failed);

private:
    struct ActiveConnection
    {
        std::optional<QString> id;
        std::optional<QString> uuid;
        std::optional<QString> type;
        std::optional<uint> state;
        std::optional<bool> dun; // Bluetooth only: the dial-up profile
        QString settingsPath;
        bool settingsAsked = false;
        QStringList devices;
        QSet<QString> interfaces;   // every one seen while it existed
        QSet<QString> ipInterfaces; // its devices' IP interfaces, as they are now

        bool dialUpType() const;
        bool usable() const;
        NmLink link() const;
        bool isTheOneHeldAs(const QString& key) const;
    };
    struct HeldLink
    {
        QString key; // the connection's Uuid, else its Id
        NmLink link;
    };

    QString activePathOf(const QString& name) const;
    void ownerChanged(const QString& oldOwner, const QString& newOwner);
    void resync();
    void retryLater();
    void call(const QString& path, const QString& interface, const QString& method, const QVariantList& args,
              std::function<void(const QDBusMessage&)> onReply);

    void setActiveConnections(const QStringList& paths, bool rereadAll);
    void readProperties(const QString& path, const QString& interface,
                        std::function<void(const QVariantMap&)> use, std::function<void()> onFailure);
    void readActiveConnection(const QString& path);
    void applyActiveProperties(const QString& path, const QVariantMap& properties);
    void readDevice(const QString& path);
    void applyDeviceProperties(const QString& path, const QVariantMap& properties);
    void readSettings(const QString& path);
    void absorbDevices(ActiveConnection& connection);

private slots:
    void managerPropertiesChanged(const QDBusMessage& message);
    void activePropertiesChanged(const QDBusMessage& message);
    void activeStateChanged(const QDBusMessage& message);
    void devicePropertiesChanged(const QDBusMessage& message);

private:
    QDBusConnection m_bus;
    NmTiming m_timing;
    // Replies to calls made before NetworkManager left or came back are dropped by this.
    quint64 m_generation = 0;
    QStringList m_order;
    QHash<QString, ActiveConnection> m_active;
    struct DeviceNames
    {
        QString interface;
        QString ipInterface;
    };
    QHash<QString, DeviceNames> m_devices;
    QList<HeldLink> m_held;
    QSet<QString> m_released;
    QTimer m_heldExpiry;
    QTimer m_retry;
    std::chrono::milliseconds m_retryDelay;
};
