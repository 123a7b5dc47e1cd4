/*
 * Plays a desktop panel on a D-Bus bus, so that tests can register, read and click tray items from
 * outside. Watcher and Notifications objects live in a panel thread and pass what they receive to
 * the host, which keeps items and notifications behind m_lock. Signals from items arrive in the
 * host's own thread, and outgoing calls spin an event loop in callAndWait until the reply is in.
 * Start the host, or its notification service alone, before items look for it; stop() needs the
 * panel thread still running, which the destructor respects.
 */
#include "tests/support/StatusNotifierHost.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QMutexLocker>
#include <QtEndian>

namespace {

const QString WatcherName = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString ItemPath = QStringLiteral("/StatusNotifierItem");
const QString MenuInterface = QStringLiteral("com.canonical.dbusmenu");
// Bounds each callAndWait: an item that does not answer yields an error reply after 5 seconds
// instead of hanging the test.
constexpr int CallTimeoutMs = 5000;

// The watcher object on the bus; it hands everything to the host.
class Watcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registered)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    // The host is borrowed. It deletes this object in stop(), inside the panel thread, so the
    // pointer outlives its use here.
    explicit Watcher(StatusNotifierHost* host) : m_host(host) {}
    QStringList registered() const { return m_host->items(); }
    bool hostRegistered() const { return m_host->hostRegistered(); }
    int protocolVersion() const { return 0; }

public slots:
    // The trailing QDBusMessage is no D-Bus argument: Qt fills it with the incoming call, and
    // callers see a method taking one string. Q_SCRIPTABLE matters because the object is exported
    // with its scriptable contents only.
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
    {
        m_host->registerItem(service, message);
    }
    // Accepts other hosts without recording them; IsStatusNotifierHostRegistered follows the
    // host's own flag, set by registerHost().
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString& service) { Q_UNUSED(service); }

signals:
    Q_SCRIPTABLE void StatusNotifierItemRegistered(const QString& service);
    Q_SCRIPTABLE void StatusNotifierItemUnregistered(const QString& service);
    Q_SCRIPTABLE void StatusNotifierHostRegistered();
    Q_SCRIPTABLE void StatusNotifierHostUnregistered();

private:
    StatusNotifierHost* m_host;
};

// The "image-data" hint, (iiibiiay) of RGBA rows, read by hand.
QImage decodeImage(const QVariant& hint)
{
    // A missing hint arrives as an invalid QVariant and gives a null image, as does a hint of a
    // simple type.
    if (!hint.canConvert<QDBusArgument>()) {
        return {};
    }
    const QDBusArgument arg = hint.value<QDBusArgument>();
    int width = 0;
    int height = 0;
    int stride = 0;
    bool alpha = false;
    int bits = 0;
    int channels = 0;
    QByteArray bytes;
    arg.beginStructure();
    arg >> width >> height >> stride >> alpha >> bits >> channels >> bytes;
    arg.endStructure();
    // Only 8-bit RGBA is taken, and the buffer must cover all rows before QImage reads it: 16 x 16
    // with a stride of 64 needs 1024 bytes.
    if (width <= 0 || height <= 0 || bits != 8 || channels != 4 ||
        bytes.size() < qsizetype(stride) * height) {
        return {};
    }
    // This QImage constructor only points into `bytes`, which dies on return; copy() gives the
    // result pixels of its own.
    return QImage(reinterpret_cast<const uchar*>(bytes.constData()), width, height, stride,
                  QImage::Format_RGBA8888)
        .copy();
}

// One event of a group, as panels send them: a(isvu).
struct GroupEvent
{
    // The field order is the wire order, and the two operators below must both keep to it: i, s,
    // v, u.
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};

QDBusArgument& operator<<(QDBusArgument& arg, const GroupEvent& event)
{
    arg.beginStructure();
    arg << event.id << event.eventId << event.data << event.timestamp;
    arg.endStructure();
    return arg;
}

// Registering the type with QtDBus needs both directions, even though clickMenu() only sends
// events.
const QDBusArgument& operator>>(const QDBusArgument& arg, GroupEvent& event)
{
    arg.beginStructure();
    arg >> event.id >> event.eventId >> event.data >> event.timestamp;
    arg.endStructure();
    return arg;
}

// The desktop's notification service, recording what it is asked to show.
class Notifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit Notifications(StatusNotifierHost* host) : m_host(host) {}

public slots:
    // Runs in the panel thread. Each call becomes a new record, also when it asks to replace an
    // earlier notification, so a test sees every request in order.
    Q_SCRIPTABLE uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                             const QString& summary, const QString& body, const QStringList& actions,
                             const QVariantMap& hints, int expireTimeout)
    {
        Q_UNUSED(replacesId);
        Q_UNUSED(expireTimeout);
        return m_host->notify({appName, appIcon, summary, body,
                               hints.value(QStringLiteral("desktop-entry")).toString(),
                               decodeImage(hints.value(QStringLiteral("image-data"))), actions});
    }
    // Asked over the bus in the panel thread while the test may set the flag from its own, which
    // is why the host keeps it atomic.
    Q_SCRIPTABLE QStringList GetCapabilities()
    {
        QStringList capabilities{QStringLiteral("body")};
        if (m_host->showsActions()) {
            capabilities << QStringLiteral("actions");
        }
        return capabilities;
    }

private:
    StatusNotifierHost* m_host;
};

// The protocol's pixmaps, a(iiay), read by hand: the test must not share the program's code.
QList<QImage> decodePixmaps(const QDBusArgument& arg)
{
    QList<QImage> images;
    arg.beginArray();
    while (!arg.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        arg.beginStructure();
        arg >> width >> height >> bytes;
        arg.endStructure();
        QImage image(width, height, QImage::Format_ARGB32);
        // Four bytes a pixel are required exactly: 22 x 22 needs 1936. A bad pixmap leaves a null
        // image in its place, so the list still matches the item's pixmaps one for one. The
        // structure is already closed here, so the loop can go on with the next one.
        if (width <= 0 || height <= 0 || bytes.size() != qsizetype(width) * height * 4) {
            images.append(QImage());
            continue;
        }
        const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x, in += 4) {
                // Network order puts alpha first: the bytes FF 10 20 30 become red 10, green 20,
                // blue 30 with alpha FF, whatever the byte order of the machine.
                image.setPixel(x, y, qRgba(in[1], in[2], in[3], in[0]));
            }
        }
        images.append(image);
    }
    arg.endArray();
    return images;
}

// Reads one (ia{sv}av) node. Children come as variants that each wrap another such node, so the
// function calls itself for them and a leaf ends the recursion with an empty array. The caller
// must have checked the signature, as menu() does.
PanelMenuEntry decodeEntry(const QDBusArgument& arg)
{
    PanelMenuEntry entry;
    arg.beginStructure();
    arg >> entry.id >> entry.properties;
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        entry.children.append(decodeEntry(qvariant_cast<QDBusArgument>(child.variant())));
    }
    arg.endArray();
    arg.endStructure();
    return entry;
}

// Empty means success, which lets call() and clickMenu() return this text directly. A timeout is
// an error reply too and gives a text.
QString errorOf(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage
               ? QString()
               : reply.errorName() + QLatin1Char(' ') + reply.errorMessage();
}

} // namespace

// Has to stand at global scope, outside the unnamed namespace, since it specializes a Qt template.
Q_DECLARE_METATYPE(GroupEvent)

StatusNotifierHost::StatusNotifierHost(const QString& address, const QString& connectionName)
    : m_bus(QDBusConnection::connectToBus(address, connectionName)), m_name(connectionName)
{
    // An object living in the panel thread gives inPanelThread() a target: work invoked on it runs
    // there, not in the caller's thread.
    m_threadContext = new QObject;
    m_threadContext->moveToThread(&m_thread);
    m_thread.start();
}

// Blocks until the work is done, so lambdas may capture the caller's locals by reference. Calling
// it from the panel thread itself would deadlock, and so would calling it once that thread has
// ended.
void StatusNotifierHost::inPanelThread(const std::function<void()>& work)
{
    QMetaObject::invokeMethod(m_threadContext, work, Qt::BlockingQueuedConnection);
}

StatusNotifierHost::~StatusNotifierHost()
{
    // The order counts: stop() still needs the running thread to delete the exported objects, and
    // the context object must be handed to that thread's event loop before it quits. The
    // connection is dropped last, when nothing serves calls on it.
    stop();
    m_threadContext->deleteLater();
    m_thread.quit();
    m_thread.wait();
    QDBusConnection::disconnectFromBus(m_name);
}

QStringList StatusNotifierHost::items() const
{
    // Hands out a copy taken under the lock, because registerItem() may append from the panel
    // thread at the same time.
    QMutexLocker locked(&m_lock);
    return m_items;
}

QList<PanelNotification> StatusNotifierHost::notifications() const
{
    QMutexLocker locked(&m_lock);
    return m_notifications;
}

bool StatusNotifierHost::hostRegistered() const
{
    QMutexLocker locked(&m_lock);
    return m_hostRegistered;
}

QString StatusNotifierHost::start(bool withHost, bool withNotifications)
{
    if (!m_bus.isConnected()) {
        return QStringLiteral("the panel cannot connect to the bus: %1").arg(m_bus.lastError().message());
    }
    QString problem;
    inPanelThread([&] {
        // Created inside the panel thread so that it belongs there and its slots are served there,
        // even while the test's thread is blocked in a call to the panel.
        auto* watcher = new Watcher(this);
        m_exported.append(watcher);
        // The object is exported before the name is taken: an item that sees the name appear can
        // call the watcher at once.
        if (!m_bus.registerObject(WatcherPath, watcher,
                                  QDBusConnection::ExportScriptableContents |
                                      QDBusConnection::ExportAllProperties) ||
            !m_bus.registerService(WatcherName)) {
            problem = QStringLiteral("the watcher cannot take its name: %1").arg(m_bus.lastError().message());
            return;
        }
    });
    if (problem.isEmpty() && withNotifications) {
        problem = startNotifications();
    }
    if (!problem.isEmpty()) {
        return problem;
    }
    // These subscriptions deliver to slots of the host, so they run in the host's thread and only
    // while its events are processed. The first one tells when an item's bus name disappears.
    m_bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                  SLOT(nameOwnerChanged(QString, QString, QString)));
    // An empty service name matches any sender, so these subscriptions cover items that register
    // later.
    m_bus.connect(QString(), ItemPath, ItemInterface, QStringLiteral("NewIcon"), this,
                  SLOT(itemChangedIcon()));
    m_bus.connect(QString(), QStringLiteral("/MenuBar"), MenuInterface,
                  QStringLiteral("ItemsPropertiesUpdated"), this, SLOT(menuPropertiesUpdated(QDBusMessage)));
    m_bus.connect(QString(), ItemPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                  QStringLiteral("PropertiesChanged"), this, SLOT(itemPropertiesChanged(QDBusMessage)));
    // Set before registerHost(), since stop() does nothing without it.
    m_started = true;
    if (withHost) {
        registerHost();
    }
    return {};
}

QString StatusNotifierHost::startNotifications()
{
    if (!m_bus.isConnected()) {
        return QStringLiteral("the notification service cannot connect to the bus");
    }
    QString problem;
    inPanelThread([&] {
        auto* notifications = new Notifications(this);
        m_exported.append(notifications);
        if (!m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), notifications,
                                  QDBusConnection::ExportScriptableContents) ||
            !m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
            problem = QStringLiteral("the notification service cannot take its name");
        }
    });
    // A failure here must not clear the flag when the watcher is already running, or stop() would
    // leave its names taken.
    m_started = problem.isEmpty() || m_started;
    return problem;
}

void StatusNotifierHost::registerHost()
{
    // The process id keeps the name apart from hosts in other processes; stop() builds the same
    // name to give it up.
    const QString hostName =
        QStringLiteral("org.kde.StatusNotifierHost-%1").arg(QCoreApplication::applicationPid());
    m_bus.registerService(hostName);
    {
        // The flag is set before the signal goes out, so an item that reacts by reading
        // IsStatusNotifierHostRegistered gets true. The lock ends with this block and is not held
        // while sending.
        QMutexLocker locked(&m_lock);
        m_hostRegistered = true;
    }
    m_bus.send(
        QDBusMessage::createSignal(WatcherPath, WatcherName, QStringLiteral("StatusNotifierHostRegistered")));
}

void StatusNotifierHost::stop()
{
    // Makes a second call harmless, such as the destructor's after a test has stopped the panel
    // itself.
    if (!m_started) {
        return;
    }
    m_started = false;
    {
        // Items and the host flag are reset, but recorded notifications stay readable after the
        // stop.
        QMutexLocker locked(&m_lock);
        m_hostRegistered = false;
        m_items.clear();
    }
    m_bus.unregisterService(
        QStringLiteral("org.kde.StatusNotifierHost-%1").arg(QCoreApplication::applicationPid()));
    // Names go first, then the objects behind them. The deletion has to happen here because the
    // objects belong to this thread and a call may otherwise be running in one of them.
    inPanelThread([this] {
        m_bus.unregisterService(WatcherName);
        m_bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        m_bus.unregisterObject(WatcherPath);
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        qDeleteAll(m_exported);
        m_exported.clear();
    });
}

void StatusNotifierHost::registerItem(const QString& service, const QDBusMessage& message)
{
    // Items may name themselves by bus name or by object path (then the sender is the service).
    const QString name = service.startsWith(QLatin1Char('/')) ? message.service() : service;
    // Called from the panel thread, hence the lock. An item registering twice keeps its first
    // place. Given "/StatusNotifierItem", the stored name is the sender's unique one, in the form
    // ":1.42".
    QMutexLocker locked(&m_lock);
    if (!m_items.contains(name)) {
        m_items.append(name);
    }
}

// Broadcasts from the connection that owns the notification service's name. The id should be one
// that notify() returned; it is not checked against the records.
void StatusNotifierHost::invokeAction(uint id, const QString& key)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                     QStringLiteral("org.freedesktop.Notifications"),
                                                     QStringLiteral("ActionInvoked"));
    signal << id << key;
    m_bus.send(signal);
}

void StatusNotifierHost::closeNotification(uint id)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                     QStringLiteral("org.freedesktop.Notifications"),
                                                     QStringLiteral("NotificationClosed"));
    signal << id << uint(2); // dismissed by the user
    m_bus.send(signal);
}

uint StatusNotifierHost::notify(const PanelNotification& notification)
{
    QMutexLocker locked(&m_lock);
    m_notifications.append(notification);
    // The id is the count after appending: the first notification gets 1, the second 2, so record
    // `id - 1` belongs to it. Zero is never given out, as the notification protocol demands.
    return uint(m_notifications.size());
}

void StatusNotifierHost::nameOwnerChanged(const QString& name, const QString& oldOwner,
                                          const QString& newOwner)
{
    Q_UNUSED(oldOwner);
    // An empty new owner means the name has left the bus. Names that are no items are reported
    // here too, and removing them changes nothing.
    if (newOwner.isEmpty()) {
        QMutexLocker locked(&m_lock);
        m_items.removeAll(name);
    }
}

QDBusMessage StatusNotifierHost::callAndWait(const QDBusMessage& message) const
{
    // The call is asynchronous so that events keep flowing: an item living in this same thread
    // could not answer a blocking call.
    QDBusPendingCallWatcher pending(m_bus.asyncCall(message, CallTimeoutMs));
    QEventLoop loop;
    QObject::connect(&pending, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    // Enters the loop only while the reply is outstanding. The timeout also finishes the call, so
    // the loop ends in either case.
    if (!pending.isFinished()) {
        loop.exec();
    }
    return pending.reply();
}

void StatusNotifierHost::itemChangedIcon()
{
    ++m_newIcons;
}

// a(ia{sv}) of the changed entries; the removed names, a(ias), are left unread.
void StatusNotifierHost::menuPropertiesUpdated(const QDBusMessage& message)
{
    if (message.arguments().isEmpty()) {
        return;
    }
    const QDBusArgument arg = message.arguments().first().value<QDBusArgument>();
    // Entries pile up over all signals received, in order of arrival, so an id that changed twice
    // appears twice. Their children stay empty, since the signal carries none.
    arg.beginArray();
    while (!arg.atEnd()) {
        PanelMenuEntry entry;
        arg.beginStructure();
        arg >> entry.id >> entry.properties;
        arg.endStructure();
        m_menuUpdates.append(entry);
    }
    arg.endArray();
}

QList<PanelMenuEntry> StatusNotifierHost::menuPropertyUpdates() const
{
    return m_menuUpdates;
}

// (s a{sv} as): the interface, the changed values, the names whose values were dropped.
void StatusNotifierHost::itemPropertiesChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    // The signal tells of one interface at a time, and other interfaces at the same path are not
    // the item's.
    if (args.size() != 3 || args.first().toString() != ItemInterface) {
        return;
    }
    // Each signal replaces what the last one announced; the values and signatures always describe
    // the same message.
    m_announcedValues.clear();
    m_announcedSignatures.clear();
    const QDBusArgument changed = args.at(1).value<QDBusArgument>();
    changed.beginMap();
    while (!changed.atEnd()) {
        QString name;
        QDBusVariant value;
        changed.beginMapEntry();
        changed >> name >> value;
        changed.endMapEntry();
        const QVariant inner = value.variant();
        m_announcedValues.insert(name, inner);
        // Compound values stay undecoded in a QDBusArgument, which knows its own signature, such
        // as "a(iiay)". Simple ones are already Qt types, so theirs is derived from the metatype:
        // a QString gives "s".
        m_announcedSignatures.insert(
            name, inner.canConvert<QDBusArgument>()
                      ? qvariant_cast<QDBusArgument>(inner).currentSignature()
                      : QString::fromLatin1(QDBusMetaType::typeToSignature(inner.metaType())));
    }
    changed.endMap();
}

QMap<QString, QString> StatusNotifierHost::announcedItemProperties() const
{
    return m_announcedSignatures;
}

QVariantMap StatusNotifierHost::announcedItemValues() const
{
    return m_announcedValues;
}

QVariant StatusNotifierHost::itemProperty(const QString& item, const QString& name, QString* signature) const
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        item, ItemPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << ItemInterface << name;
    const QDBusMessage reply = callAndWait(get);
    // The error goes into `signature`, which then matches no expected type, so read() reports it
    // like a wrong type. The pointer must not be null.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        *signature = QStringLiteral("(error %1)").arg(errorOf(reply));
        return {};
    }
    const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
    if (value.canConvert<QDBusArgument>()) {
        *signature = qvariant_cast<QDBusArgument>(value).currentSignature();
    } else {
        *signature = QString::fromLatin1(QDBusMetaType::typeToSignature(value.metaType()));
    }
    return value;
}

PanelItem StatusNotifierHost::read(const QString& item) const
{
    PanelItem found;
    // Fetches one property and notes a type mismatch in `problem` without giving up, so a single
    // reading lists everything wrong with an item. The value is returned even then, and the
    // conversions below turn an unusable one into an empty field.
    const auto expect = [&](const QString& name, const char* wanted) -> QVariant {
        QString signature;
        const QVariant value = itemProperty(item, name, &signature);
        if (signature != QLatin1String(wanted)) {
            found.problem +=
                QStringLiteral("%1 is '%2', not '%3'; ").arg(name, signature, QLatin1String(wanted));
        }
        return value;
    };
    found.id = expect(QStringLiteral("Id"), "s").toString();
    found.title = expect(QStringLiteral("Title"), "s").toString();
    found.status = expect(QStringLiteral("Status"), "s").toString();
    found.category = expect(QStringLiteral("Category"), "s").toString();
    found.iconName = expect(QStringLiteral("IconName"), "s").toString();
    found.menuPath = expect(QStringLiteral("Menu"), "o").value<QDBusObjectPath>().path();
    const QVariant pixmaps = expect(QStringLiteral("IconPixmap"), "a(iiay)");
    if (pixmaps.canConvert<QDBusArgument>()) {
        found.iconPixmaps = decodePixmaps(qvariant_cast<QDBusArgument>(pixmaps));
    }
    const QVariant tip = expect(QStringLiteral("ToolTip"), "(sa(iiay)ss)");
    if (tip.canConvert<QDBusArgument>()) {
        const QDBusArgument arg = qvariant_cast<QDBusArgument>(tip);
        QString iconName;
        QString description;
        arg.beginStructure();
        arg >> iconName;
        // The tooltip's pixmaps are thrown away, but must be read to move the argument on to the
        // title behind them.
        decodePixmaps(arg);
        arg >> found.toolTipTitle >> description;
        arg.endStructure();
    }
    return found;
}

QString StatusNotifierHost::call(const QString& item, const QString& method, int x, int y) const
{
    // The two ints make the signature "ii", which Activate and ContextMenu expect for the screen
    // position.
    QDBusMessage message = QDBusMessage::createMethodCall(item, ItemPath, ItemInterface, method);
    message << x << y;
    return errorOf(callAndWait(message));
}

PanelMenuEntry StatusNotifierHost::menu(const QString& item, QString* problem) const
{
    QString signature;
    const QString path =
        itemProperty(item, QStringLiteral("Menu"), &signature).value<QDBusObjectPath>().path();
    QDBusMessage getLayout =
        QDBusMessage::createMethodCall(item, path, MenuInterface, QStringLiteral("GetLayout"));
    // Parent 0 is the menu's root, depth -1 means all levels, and the empty list of names asks for
    // every property.
    getLayout << 0 << -1 << QStringList();
    const QDBusMessage reply = callAndWait(getLayout);
    // A good reply holds two values, the layout's revision and then the layout itself; only the
    // second is used.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
        *problem = QStringLiteral("GetLayout on %1: %2").arg(path, errorOf(reply));
        return {};
    }
    const QDBusArgument layout = qvariant_cast<QDBusArgument>(reply.arguments().at(1));
    // Checked before decoding, because decodeEntry() reads the fields blindly in this order.
    if (layout.currentSignature() != QLatin1String("(ia{sv}av)")) {
        *problem = QStringLiteral("GetLayout gave '%1'").arg(layout.currentSignature());
        return {};
    }
    return decodeEntry(layout);
}

// Searches depth first: an entry is compared before its own children, and those before its next
// sibling, so the first of several equal labels in menu order wins. The entry passed in is not
// compared itself. The id -1 marks a miss at every level of the recursion.
PanelMenuEntry StatusNotifierHost::find(const PanelMenuEntry& menu, const QString& label)
{
    for (const PanelMenuEntry& child : menu.children) {
        if (child.label() == label) {
            return child;
        }
        const PanelMenuEntry below = find(child, label);
        if (below.id != -1) {
            return below;
        }
    }
    return PanelMenuEntry{-1, {}, {}};
}

QString StatusNotifierHost::introspect(const QString& item, const QString& path) const
{
    const QDBusMessage reply = callAndWait(QDBusMessage::createMethodCall(
        item, path, QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect")));
    // Gives the reply's first argument, the XML on success; errorOf() speaks only for a reply
    // without arguments.
    return reply.arguments().isEmpty() ? errorOf(reply) : reply.arguments().first().toString();
}

QString StatusNotifierHost::clickMenu(const QString& item, int id, const QString& method) const
{
    QString signature;
    const QString path =
        itemProperty(item, QStringLiteral("Menu"), &signature).value<QDBusObjectPath>().path();
    QDBusMessage event = QDBusMessage::createMethodCall(item, path, MenuInterface, method);
    // A D-Bus variant cannot be empty, so a click without data carries the number 0.
    const QDBusVariant noData(QVariant(0));
    if (method == QLatin1String("EventGroup")) {
        // QtDBus can only marshal types registered at run time, the struct before the list of it.
        // Repeating this on each click does no harm.
        qDBusRegisterMetaType<GroupEvent>();
        qDBusRegisterMetaType<QList<GroupEvent>>();
        event << QVariant::fromValue(QList<GroupEvent>{{id, QStringLiteral("clicked"), noData, 0}});
    } else {
        // Wrapping the QDBusVariant once more sends it as type "v" rather than as a bare int, and
        // uint(0) makes the timestamp "u"; the whole is "isvu".
        event << id << QStringLiteral("clicked") << QVariant::fromValue(noData) << uint(0);
    }
    const QDBusMessage reply = callAndWait(event);
    // EventGroup answers with the ids it did not find, and a click on an unknown entry is thus a
    // successful reply that still counts as a failure here. Event answers without arguments and
    // falls through to errorOf().
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        const QList<int> idErrors = qdbus_cast<QList<int>>(reply.arguments().first());
        if (!idErrors.isEmpty()) {
            return QStringLiteral("ids not in the menu: %1").arg(idErrors.first());
        }
    }
    return errorOf(reply);
}

#include "StatusNotifierHost.moc"
