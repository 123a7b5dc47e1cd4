/*
 * Keeps a copy of NetworkManager's active connections in memory, so that links() and the other
 * queries never wait for a reply. resync() reads the list of connections; each connection's
 * properties then lead on to its devices and, for Bluetooth, its settings. Signals update the same
 * records between those reads. Failed reads share one timer, which starts the whole resync again.
 * When the service's owner leaves, the usable links move to m_held for a grace time, and the
 * generation count makes late replies harmless.
 */
#include "platform/links/NetworkManagerLinks.h"

#include "platform/links/DBusValues.h"
#include "platform/links/PppPeerName.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace DBusValues;

namespace {

const QString Service = u"org.freedesktop.NetworkManager"_s;
const QString ManagerPath = u"/org/freedesktop/NetworkManager"_s;
const QString ManagerInterface = u"org.freedesktop.NetworkManager"_s;
const QString ActiveInterface = u"org.freedesktop.NetworkManager.Connection.Active"_s;
const QString DeviceInterface = u"org.freedesktop.NetworkManager.Device"_s;
const QString SettingsInterface = u"org.freedesktop.NetworkManager.Settings.Connection"_s;
const QString PropertiesInterface = u"org.freedesktop.DBus.Properties"_s;
const QString PropertiesChanged = u"PropertiesChanged"_s;

// NMActiveConnectionState
constexpr uint Activating = 1;
constexpr uint Activated = 2;

// The Bluetooth profile a connection's settings (a{sa{sv}}) name, "" for none.
std::optional<QString> bluetoothType(const QVariant& settings)
{
    // The reading below relies on exactly this layout. A reply of another shape gives nullopt,
    // which readSettings retries, while settings without a Bluetooth type give "", which is an
    // answer.
    if (!hasSignature(settings, "a{sa{sv}}")) {
        return std::nullopt;
    }
    const QDBusArgument arg = settings.value<QDBusArgument>();
    QString type;
    arg.beginMap();
    while (!arg.atEnd()) {
        QString section;
        QVariantMap values;
        arg.beginMapEntry();
        arg >> section >> values;
        arg.endMapEntry();
        if (section == u"bluetooth"_s) {
            type = stringValue(values.value(u"type"_s)).value_or(QString());
        }
    }
    arg.endMap();
    return type;
}

} // namespace

// False until the type has been read, so a connection just listed is neither a link nor claims
// interfaces yet.
bool NetworkManagerLinks::ActiveConnection::dialUpType() const
{
    static const QStringList DialUpTypes{u"gsm"_s, u"cdma"_s, u"pppoe"_s, u"bluetooth"_s};
    return type && DialUpTypes.contains(*type);
}

// An optional without a value equals neither Activated nor true: a connection with an unread
// state, or a Bluetooth one whose settings have not been answered, stays out until the reply
// comes.
bool NetworkManagerLinks::ActiveConnection::usable() const
{
    return dialUpType() && state == Activated && (*type != u"bluetooth"_s || dun == true);
}

// Needs a known type, since *type is the last resort for the name; the callers check usable()
// first. Sorting makes the choice independent of the set's order: without a usable Id, the
// interfaces {ttyUSB0, ppp0} give the name "ppp0".
NmLink NetworkManagerLinks::ActiveConnection::link() const
{
    QStringList names(interfaces.begin(), interfaces.end());
    names.sort();
    // Without a usable Id the link is still one; it goes by its interface, or at least its kind.
    QString name = id.value_or(QString());
    if (!PppPeerName::usableName(name)) {
        const auto usable = std::find_if(names.begin(), names.end(), PppPeerName::usableName);
        name = usable != names.end() ? *usable : *type;
    }
    QStringList ip(ipInterfaces.begin(), ipInterfaces.end());
    ip.sort();
    return {name, names, ip};
}

// The key may have come from either the Uuid or the Id, so both are compared. A link held without
// either has an empty key, matches nothing and goes only when the grace time ends.
bool NetworkManagerLinks::ActiveConnection::isTheOneHeldAs(const QString& key) const
{
    return !key.isEmpty() && (uuid == key || id == key);
}

NetworkManagerLinks::NetworkManagerLinks(const QDBusConnection& bus, NmTiming timing, QObject* parent)
    : QObject(parent), m_bus(bus), m_timing(timing), m_retryDelay(timing.firstRetry)
{
    m_heldExpiry.setSingleShot(true);
    connect(&m_heldExpiry, &QTimer::timeout, this, [this] { m_held.clear(); });
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &NetworkManagerLinks::resync);
    if (!m_bus.isConnected()) {
        return;
    }
    auto* watcher = new QDBusServiceWatcher(Service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString& newOwner) {
                ownerChanged(oldOwner, newOwner);
            });
    // Matched by the first argument, the interface: the bus then spares us the access points'
    // frequent signal-strength changes.
    m_bus.connect(Service, ManagerPath, PropertiesInterface, PropertiesChanged, {ManagerInterface}, QString(),
                  this, SLOT(managerPropertiesChanged(QDBusMessage)));
    // An empty path matches every object of the service: the paths of connections and devices are
    // not known beforehand. The handlers tell them apart by message.path().
    m_bus.connect(Service, QString(), PropertiesInterface, PropertiesChanged, {ActiveInterface}, QString(),
                  this, SLOT(activePropertiesChanged(QDBusMessage)));
    m_bus.connect(Service, QString(), ActiveInterface, u"StateChanged"_s, this,
                  SLOT(activeStateChanged(QDBusMessage)));
    m_bus.connect(Service, QString(), PropertiesInterface, PropertiesChanged, {DeviceInterface}, QString(),
                  this, SLOT(devicePropertiesChanged(QDBusMessage)));
    // Asked only after the signals are subscribed to, so that a change during the first read is
    // not missed.
    resync();
}

// Walks m_order because the hash has no order of its own. Held links follow the live ones.
QList<NmLink> NetworkManagerLinks::links() const
{
    QList<NmLink> result;
    for (const QString& path : m_order) {
        const auto it = m_active.constFind(path);
        if (it != m_active.cend() && it->usable()) {
            result.append(it->link());
        }
    }
    for (const HeldLink& held : m_held) {
        result.append(held.link);
    }
    return result;
}

// Of several connections with the same name the first in NetworkManager's order is taken. Held
// links are not searched: they have no object path left that could be asked for.
QString NetworkManagerLinks::activePathOf(const QString& name) const
{
    for (const QString& path : m_order) {
        const auto it = m_active.constFind(path);
        if (it != m_active.cend() && it->usable() && it->link().name == name) {
            return path;
        }
    }
    return {};
}

bool NetworkManagerLinks::canDeactivate(const QString& name) const
{
    return !activePathOf(name).isEmpty();
}

// A timeout arrives as an error reply too and so reaches `failed`. If NetworkManager's owner
// changes before the reply, call() drops it and `failed` is not called.
bool NetworkManagerLinks::deactivate(const QString& name, std::function<void(const QString&)> failed)
{
    const QString path = activePathOf(name);
    if (path.isEmpty()) {
        return false;
    }
    // The period ends as any link that goes down: when NetworkManager says the connection left.
    call(ManagerPath, ManagerInterface, u"DeactivateConnection"_s,
         {QVariant::fromValue(QDBusObjectPath(path))},
         [failed = std::move(failed)](const QDBusMessage& reply) {
             if (reply.type() == QDBusMessage::ErrorMessage) {
                 failed(reply.errorMessage());
             }
         });
    return true;
}

// Held links keep their claim as well, so that during a restart their interfaces are not taken for
// links of their own.
QSet<QString> NetworkManagerLinks::claimedInterfaces() const
{
    QSet<QString> claimed;
    for (const ActiveConnection& c : m_active) {
        if (c.dialUpType()) {
            claimed.unite(c.interfaces);
        }
    }
    for (const HeldLink& held : m_held) {
        claimed.unite(QSet<QString>(held.link.interfaces.begin(), held.link.interfaces.end()));
    }
    return claimed;
}

bool NetworkManagerLinks::isBringingUpDialUp() const
{
    return std::any_of(m_active.cbegin(), m_active.cend(),
                       [](const ActiveConnection& c) { return c.dialUpType() && c.state == Activating; });
}

QSet<QString> NetworkManagerLinks::takeReleasedInterfaces()
{
    return std::exchange(m_released, {});
}

// Raised before anything else, the generation makes call() drop the replies still under way to the
// old owner's questions. With both owners given, in a direct handover, both branches run: the old
// links are held, then the new owner is asked.
void NetworkManagerLinks::ownerChanged(const QString& oldOwner, const QString& newOwner)
{
    ++m_generation;
    m_retry.stop();
    if (!oldOwner.isEmpty()) {
        // Gone or restarting: what was up still counts for a while, since a restarted
        // NetworkManager takes over the connections it left.
        for (const QString& path : std::as_const(m_order)) {
            const ActiveConnection c = m_active.value(path);
            if (c.usable()) {
                m_held.append({c.uuid.value_or(c.id.value_or(QString())), c.link()});
            }
        }
        m_order.clear();
        m_active.clear();
        m_devices.clear();
        // One timer serves all held links; another restart within the grace time starts it anew
        // for those held earlier too.
        if (!m_held.isEmpty()) {
            m_heldExpiry.start(m_timing.restartGrace);
        }
    }
    if (!newOwner.isEmpty()) {
        // Failures under the previous owner must not slow down the questions to the new one.
        m_retryDelay = m_timing.firstRetry;
        resync();
    }
}

void NetworkManagerLinks::resync()
{
    call(ManagerPath, PropertiesInterface, u"Get"_s, {ManagerInterface, u"ActiveConnections"_s},
         [this](const QDBusMessage& reply) {
             if (reply.type() == QDBusMessage::ErrorMessage) {
                 // Without the service there is nothing to retry: the owner watcher calls resync()
                 // once it appears.
                 if (!isAbsent(reply.errorName())) {
                     retryLater();
                 }
                 return;
             }
             const auto value = soleValue(reply);
             const auto paths = value ? objectPaths(unwrapped(*value)) : std::nullopt;
             if (!paths) {
                 retryLater();
                 return;
             }
             // Known connections are read again as well, since the resync may follow a failed read
             // of one of them.
             setActiveConnections(*paths, true);
         });
}

// Reads that fail together count as one failure: the first starts the timer, the others find it
// running. With the default timing the waits are 1, 2, 4, 8, 16 and 32 seconds, then 60 from there
// on.
void NetworkManagerLinks::retryLater()
{
    if (m_retry.isActive()) {
        return;
    }
    m_retry.start(m_retryDelay);
    m_retryDelay = std::min(2 * m_retryDelay, m_timing.lastRetry);
}

void NetworkManagerLinks::call(const QString& path, const QString& interface, const QString& method,
                               const QVariantList& args, std::function<void(const QDBusMessage&)> onReply)
{
    QDBusMessage message = QDBusMessage::createMethodCall(Service, path, interface, method);
    message.setArguments(args);
    // Asking must not start a NetworkManager that is installed but not running.
    message.setAutoStartService(false);
    // The watcher is a child of this object, so no reply is handled after its destruction. The
    // generation is captured when the call is made and compared when the reply arrives.
    auto* watcher =
        new QDBusPendingCallWatcher(m_bus.asyncCall(message, int(m_timing.callTimeout.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation = m_generation, onReply = std::move(onReply)](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                if (generation == m_generation) {
                    onReply(w->reply());
                }
            });
}

// Drops the connections no longer listed, remembering the interfaces of dial-up ones for
// takeReleasedInterfaces(), and then takes over the new order. With rereadAll false only paths not
// known before are read.
void NetworkManagerLinks::setActiveConnections(const QStringList& paths, bool rereadAll)
{
    for (auto it = m_active.begin(); it != m_active.end();) {
        if (paths.contains(it.key())) {
            ++it;
            continue;
        }
        if (it->dialUpType()) {
            m_released.unite(it->interfaces);
        }
        it = m_active.erase(it);
    }
    m_order = paths;
    for (const QString& path : paths) {
        const bool isNew = !m_active.contains(path);
        if (isNew) {
            // The empty entry has to exist before the read: applyActiveProperties ignores replies
            // for paths that are not in m_active.
            m_active.insert(path, {});
        }
        if (isNew || rereadAll) {
            readActiveConnection(path);
        }
    }
}

// Whatever does not parse as a property map, an error reply included, goes to onFailure; exactly
// one of the two functions is called for a reply that is not dropped.
void NetworkManagerLinks::readProperties(const QString& path, const QString& interface,
                                         std::function<void(const QVariantMap&)> use,
                                         std::function<void()> onFailure)
{
    call(path, PropertiesInterface, u"GetAll"_s, {interface},
         [use = std::move(use), onFailure = std::move(onFailure)](const QDBusMessage& reply) {
             const auto value = soleValue(reply);
             const auto properties = value ? propertyMap(*value) : std::nullopt;
             if (properties) {
                 use(*properties);
             } else {
                 onFailure();
             }
         });
}

void NetworkManagerLinks::readActiveConnection(const QString& path)
{
    readProperties(
        path, ActiveInterface,
        [this, path](const QVariantMap& properties) { applyActiveProperties(path, properties); },
        [this, path] {
            if (m_active.contains(path)) {
                retryLater(); // unless it ended meanwhile
            }
        });
}

// Serves both the full map of GetAll and the partial one of a change signal, so a property missing
// from the map leaves its field as it was. The connection may have ended while the reply was under
// way, hence the lookup.
void NetworkManagerLinks::applyActiveProperties(const QString& path, const QVariantMap& properties)
{
    const auto it = m_active.find(path);
    if (it == m_active.end()) {
        return;
    }
    ActiveConnection& c = *it;
    const auto has = [&properties](const char* name) { return properties.contains(QLatin1String(name)); };
    // A property of the wrong type is as good as absent: whatever was known of it is not any more.
    if (has("Id")) {
        c.id = stringValue(properties.value(u"Id"_s));
    }
    if (has("Uuid")) {
        c.uuid = stringValue(properties.value(u"Uuid"_s));
    }
    if (has("Type")) {
        c.type = stringValue(properties.value(u"Type"_s));
    }
    if (has("State")) {
        c.state = uintValue(properties.value(u"State"_s));
    }
    if (has("Devices")) {
        c.devices = objectPaths(properties.value(u"Devices"_s)).value_or(QStringList());
    }
    if (has("Connection")) {
        c.settingsPath = objectPath(properties.value(u"Connection"_s)).value_or(QString());
    }
    // Fresh word on a connection held from before a restart replaces the held one.
    m_held.removeIf([&c](const HeldLink& held) { return c.isTheOneHeldAs(held.key); });
    // Other kinds of connection need no device names, so no calls are spent on them.
    if (!c.dialUpType()) {
        return;
    }
    for (const QString& device : std::as_const(c.devices)) {
        // An entry exists from the moment a device is asked about, so repeated property changes do
        // not ask twice.
        if (!m_devices.contains(device)) {
            readDevice(device);
        }
    }
    // Takes the names known already; those still being read arrive through applyDeviceProperties.
    absorbDevices(c);
    // `!c.dun` means that the answer is missing, not that it is no: a known false is not asked
    // about again.
    if (*c.type == u"bluetooth"_s && !c.dun && !c.settingsAsked && !c.settingsPath.isEmpty()) {
        readSettings(path);
    }
}

// The IP interfaces are rebuilt, the interfaces only added to. If a device ttyUSB0 moves its IP
// interface from ppp0 to ppp1, ipInterfaces goes from {ppp0} to {ppp1}, while interfaces becomes
// {ttyUSB0, ppp0, ppp1}, and ppp0 stays claimed.
void NetworkManagerLinks::absorbDevices(ActiveConnection& connection)
{
    connection.ipInterfaces.clear();
    for (const QString& device : std::as_const(connection.devices)) {
        const DeviceNames names = m_devices.value(device);
        if (!names.ipInterface.isEmpty()) {
            connection.ipInterfaces.insert(names.ipInterface);
        }
        for (const QString& name : {names.interface, names.ipInterface}) {
            if (!name.isEmpty()) {
                connection.interfaces.insert(name);
            }
        }
    }
}

void NetworkManagerLinks::readDevice(const QString& path)
{
    // Marks the read as under way and gives the reply its place. On failure the entry is removed,
    // so that the next resync asks again.
    m_devices.insert(path, {});
    readProperties(
        path, DeviceInterface,
        [this, path](const QVariantMap& properties) { applyDeviceProperties(path, properties); },
        [this, path] {
            m_devices.remove(path);
            retryLater();
        });
}

// Devices that readDevice has not entered are ignored. Since a device does not say which
// connections use it, all of them are searched.
void NetworkManagerLinks::applyDeviceProperties(const QString& path, const QVariantMap& properties)
{
    const auto it = m_devices.find(path);
    if (it == m_devices.end()) {
        return;
    }
    if (const auto name = stringValue(properties.value(u"Interface"_s))) {
        it->interface = *name;
    }
    if (const auto name = stringValue(properties.value(u"IpInterface"_s))) {
        it->ipInterface = *name;
    }
    for (ActiveConnection& c : m_active) {
        if (c.devices.contains(path)) {
            absorbDevices(c);
        }
    }
}

// The path must be in m_active, or operator[] would insert an empty connection. The reply looks it
// up again, because the hash may have changed by then and `c` may no longer refer to it.
void NetworkManagerLinks::readSettings(const QString& path)
{
    ActiveConnection& c = m_active[path];
    c.settingsAsked = true;
    call(c.settingsPath, SettingsInterface, u"GetSettings"_s, {}, [this, path](const QDBusMessage& reply) {
        const auto it = m_active.find(path);
        if (it == m_active.end()) {
            return;
        }
        const auto value = soleValue(reply);
        const auto type = value ? bluetoothType(*value) : std::nullopt;
        if (!type) {
            // Cleared so that the next resync, through applyActiveProperties, can ask once more.
            it->settingsAsked = false;
            retryLater();
            return;
        }
        // Any other type, "" included, settles the question as false.
        it->dun = *type == u"dun"_s;
    });
}

void NetworkManagerLinks::managerPropertiesChanged(const QDBusMessage& message)
{
    const auto change = propertiesChange(message);
    if (!change || change->interface != ManagerInterface) {
        return;
    }
    // An invalidated property has changed without its new value being sent, so the list has to be
    // asked for.
    if (change->invalidated.contains(u"ActiveConnections"_s)) {
        resync();
    }
    if (!change->changed.contains(u"ActiveConnections"_s)) {
        return;
    }
    const auto paths = objectPaths(change->changed.value(u"ActiveConnections"_s));
    if (paths) {
        // Connections already known are kept current by their own signals and need no new read.
        setActiveConnections(*paths, false);
    } else {
        retryLater();
    }
}

// Signals of unlisted connections are ignored: setActiveConnections reads such a connection in
// full once it is listed.
void NetworkManagerLinks::activePropertiesChanged(const QDBusMessage& message)
{
    const auto change = propertiesChange(message);
    if (!change || change->interface != ActiveInterface || !m_active.contains(message.path())) {
        return;
    }
    applyActiveProperties(message.path(), change->changed);
    if (!change->invalidated.isEmpty()) {
        readActiveConnection(message.path());
    }
}

// The new state is the signal's first argument, taken over at once without a read of the
// properties.
void NetworkManagerLinks::activeStateChanged(const QDBusMessage& message)
{
    const auto it = m_active.find(message.path());
    const QVariantList args = message.arguments();
    if (it != m_active.end() && !args.isEmpty()) {
        it->state = uintValue(args[0]);
    }
}

void NetworkManagerLinks::devicePropertiesChanged(const QDBusMessage& message)
{
    const auto change = propertiesChange(message);
    if (change && change->interface == DeviceInterface) {
        applyDeviceProperties(message.path(), change->changed);
    }
}
