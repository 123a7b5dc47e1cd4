/*
 * Answers property reads from the last status set and sends the differences as PropertiesChanged
 * to whoever has read before. setStatus() stores a state and, if there are readers, arms
 * m_announce; its timeout runs publish(), which sends what takeChanges() finds against the
 * m_announced members. handleMessage() takes the calls from the bus, and a successful property
 * read enters its sender in m_readers, which nameOwnerChanged() clears again. The map for Get,
 * GetAll and introspection is built separately and lazily in current(), so readers and
 * announcements do not disturb each other's state.
 */
#include "platform/status/StatusBusObject.h"

#include "core/status/StatusProperties.h"
#include "platform/status/StatusBusName.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QStringList>

#include <utility>

namespace {

const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// What is neither bool nor string is described as x, a signed 64-bit integer, so a property of a
// further type needs a case of its own here.
QString dbusType(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QStringLiteral("b");
    case QMetaType::QString:
        return QStringLiteral("s");
    default:
        return QStringLiteral("x");
    }
}

// PropertiesChanged's a{sv}, marshalled from the changed keys themselves, without a QVariantMap
// made of them first.
struct ChangedProperties
{
    StatusBusObject::Changes entries;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ChangedProperties& changed)
{
    // The value type is QDBusVariant, not QVariant: that is what makes the map a{sv} on the bus.
    argument.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QDBusVariant>());
    for (const auto& [key, value] : changed.entries) {
        argument.beginMapEntry();
        argument << key << QDBusVariant(value);
        argument.endMapEntry();
    }
    argument.endMap();
    return argument;
}

// Registering the type with QtDBus takes both operators, so this one is needed although the class
// itself only sends.
const QDBusArgument& operator>>(const QDBusArgument& argument, ChangedProperties& changed)
{
    changed.entries.clear();
    argument.beginMap();
    while (!argument.atEnd()) {
        QString key;
        QDBusVariant value;
        argument.beginMapEntry();
        argument >> key >> value;
        argument.endMapEntry();
        changed.entries.emplace_back(key, value.variant());
    }
    argument.endMap();
    return argument;
}

} // namespace

// Lets the struct travel inside a QVariant, as publish() passes it to the signal.
Q_DECLARE_METATYPE(ChangedProperties)

StatusBusObject::StatusBusObject(QDBusConnection bus, QString logFile, ShowWindow showWindow, QObject* parent)
    : QDBusVirtualObject(parent), m_bus(std::move(bus)), m_logFile(std::move(logFile)),
      m_showWindow(std::move(showWindow))
{
    // Has to come before the first signal: QtDBus cannot marshal a type it has not been told of.
    qDBusRegisterMetaType<ChangedProperties>();
    // The default state is the first baseline, so takeChanges() has something to compare with
    // before any status is set.
    m_current = StatusProperties::of(m_state, m_logFile);
    m_announcedFields = StatusFields::top(m_state);
    m_announcedPlans = m_state.plans;
    m_announcedPlansText = StatusProperties::plansOf(m_state.plans);
    // The object is registered before the name, so a client that sees the name appear finds the
    // object already there. A failure at any step leaves m_registered false.
    m_registered = m_bus.isConnected() && m_bus.registerVirtualObject(StatusBusName::path(), this) &&
                   m_bus.registerService(StatusBusName::service());
    // Every name that leaves, not a watch per reader: a reader gone before its watch was made
    // (a one-shot `zvl status`) would stay a reader for good.
    m_bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                  SLOT(nameOwnerChanged(QString, QString, QString)));
    m_announce.setSingleShot(true);
    connect(&m_announce, &QTimer::timeout, this, &StatusBusObject::publish);
}

StatusBusObject::~StatusBusObject()
{
    // Only a name obtained here is given back, and it goes before the object, in the reverse order
    // of the constructor.
    if (m_registered) {
        m_bus.unregisterService(StatusBusName::service());
    }
    m_bus.unregisterObject(StatusBusName::path());
}

void StatusBusObject::setStatus(StatusState state)
{
    if (state == m_state) {
        return;
    }
    m_state = std::move(state);
    // Two flags, because two consumers clear them independently: current() when it rebuilds the
    // map, publish() when it looks for changes.
    m_stale = true;
    m_changed = true;
    // Without a reader no announcement goes out, so no wakeup is armed for one.
    if (!m_announce.isActive() && !m_readers.isEmpty()) {
        // As the second's timer before: a tick may come a little early.
        constexpr qint64 Second = 1000, Slack = 50;
        // Before the first announcement the timer is invalid and the full second is assumed, so it
        // goes out at once. Later, 400 ms since the last one gives a wait of 600 ms, while 960 ms
        // is past the 950 ms limit and gives 0. Even 0 fires from the event loop, not inside
        // setStatus().
        const qint64 since = m_sinceAnnounced.isValid() ? m_sinceAnnounced.elapsed() : Second;
        m_announce.start(int(since >= Second - Slack ? 0 : Second - since));
    }
}

const QVariantMap& StatusBusObject::current() const
{
    // The reference returned is to the cached map, whose contents change at the first call after
    // another setStatus().
    if (m_stale) {
        m_current = StatusProperties::of(m_state, m_logFile);
        m_stale = false;
    }
    return m_current;
}

// Calling this moves the baseline even if the result is thrown away, so each difference is
// reported once. publish() sends the result; noteReader() drops it.
StatusBusObject::Changes StatusBusObject::takeChanges()
{
    // Only what a key is made from is compared; its bus value is made when that differs.
    StatusFields::top(m_state, m_fields);
    const std::vector<StatusFields::Field>& fields = m_fields;
    Changes changed;
    changed.reserve(qsizetype(fields.size()) + 1);
    for (size_t i = 0; i < fields.size(); ++i) {
        // Fields are matched by position and key. If a, b, c becomes a, x, b, c, then x, b and c
        // all count as new and are listed with their values.
        const bool known = i < m_announcedFields.size() && m_announcedFields[i].key == fields[i].key;
        if (known && fields[i].value == m_announcedFields[i].value) {
            continue;
        }
        // Values that differ can still be the same property on the bus; sameProperty() keeps those
        // out of the signal.
        if (!known || !StatusProperties::sameProperty(fields[i].value, m_announcedFields[i].value)) {
            changed.emplace_back(fields[i].key, StatusProperties::propertyOf(fields[i].value));
        }
    }
    // The fields made this time are those said from now on; the old ones' room serves the next.
    std::swap(m_announcedFields, m_fields);
    // Two steps: the text is made only when the plans differ, and announced only when the text
    // differs as well.
    if (m_state.plans != m_announcedPlans) {
        QString text = StatusProperties::plansOf(m_state.plans);
        if (text != m_announcedPlansText) {
            changed.emplace_back(StatusProperties::plansKey(), text);
            m_announcedPlansText = std::move(text);
        }
        m_announcedPlans = m_state.plans;
    }
    return changed;
}

void StatusBusObject::nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner)
{
    (void)oldOwner;
    // An empty new owner means the name has left the bus. This arrives for every name, and
    // removing one that is not in the set does nothing.
    if (newOwner.isEmpty()) {
        m_readers.remove(name);
    }
}

void StatusBusObject::noteReader(const QString& uniqueName)
{
    if (uniqueName.isEmpty() || m_readers.contains(uniqueName)) {
        return;
    }
    // Differences gathered while nobody listened are already part of the answer this reader got,
    // as handleMessage() makes the reply before calling here. Clearing m_changed keeps a timer
    // still running from repeating them.
    if (m_readers.isEmpty()) {
        // What the first reader was answered is what later changes are told against.
        static_cast<void>(takeChanges());
        m_changed = false;
    }
    m_readers.insert(uniqueName);
}

void StatusBusObject::publish()
{
    // The flag is cleared even when no reader is left. Nothing is lost by that, since the next
    // first reader resets the baseline in noteReader().
    if (!std::exchange(m_changed, false) || m_readers.isEmpty()) {
        return;
    }
    Changes changed = takeChanges();
    if (changed.isEmpty()) {
        return;
    }
    // Started only when a signal really goes out, so a change that came to nothing does not delay
    // the next one.
    m_sinceAnnounced.start();
    QDBusMessage signal = QDBusMessage::createSignal(StatusBusName::path(), PropertiesInterface,
                                                     QStringLiteral("PropertiesChanged"));
    // The last argument names invalidated properties. It stays empty because each changed key is
    // sent with its value.
    signal << StatusBusName::interface() << QVariant::fromValue(ChangedProperties{std::move(changed)})
           << QStringList();
    m_bus.send(signal);
}

QString StatusBusObject::introspect(const QString& path) const
{
    (void)path;
    QString xml = QStringLiteral("<interface name=\"%1\">\n").arg(StatusBusName::interface());
    // The property list comes from the current values, so it names the same keys that GetAll
    // returns.
    const QVariantMap& properties = current();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        xml += QStringLiteral("<property name=\"%1\" type=\"%2\" access=\"read\">"
                              "<annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" "
                              "value=\"true\"/></property>\n")
                   .arg(it.key(), dbusType(it.value()));
    }
    xml += QStringLiteral("<method name=\"ShowWindow\"><arg name=\"name\" type=\"s\" direction=\"in\"/>"
                          "<arg name=\"shown\" type=\"b\" direction=\"out\"/></method>\n</interface>\n");
    xml += QStringLiteral(
               "<interface name=\"%1\">"
               "<method name=\"Get\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
               "<arg type=\"v\" direction=\"out\"/></method>"
               "<method name=\"GetAll\"><arg type=\"s\" direction=\"in\"/>"
               "<arg type=\"a{sv}\" direction=\"out\"/></method>"
               "<signal name=\"PropertiesChanged\"><arg type=\"s\"/><arg type=\"a{sv}\"/>"
               "<arg type=\"as\"/></signal></interface>\n")
               .arg(PropertiesInterface);
    return xml;
}

// An empty interface name is accepted and means the status interface. The caller relies on the
// reply's type: only a ReplyMessage counts as a read, so each refusal must be an error reply.
QDBusMessage StatusBusObject::propertiesReply(const QDBusMessage& message) const
{
    const QList<QVariant> args = message.arguments();
    const QString interface = args.value(0).toString();
    if (interface != StatusBusName::interface() && !interface.isEmpty()) {
        return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
                                        interface);
    }
    if (message.member() == QLatin1String("GetAll")) {
        return message.createReply(QVariant::fromValue(current()));
    }
    // The inner QDBusVariant is needed because Get returns type v; a bare value would go out under
    // its own type.
    if (message.member() == QLatin1String("Get") && current().contains(args.value(1).toString())) {
        return message.createReply(
            QVariant::fromValue(QDBusVariant(current().value(args.value(1).toString()))));
    }
    if (message.member() == QLatin1String("Set")) {
        return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly"),
                                        args.value(1).toString());
    }
    return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                                    args.value(1).toString());
}

bool StatusBusObject::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.interface() == PropertiesInterface) {
        const QDBusMessage reply = propertiesReply(message);
        // A refused call makes no reader, so a client asking for unknown properties does not start
        // the announcements.
        if (reply.type() == QDBusMessage::ReplyMessage) {
            noteReader(message.service());
        }
        return connection.send(reply);
    }
    if (message.interface() == StatusBusName::interface() &&
        message.member() == QLatin1String("ShowWindow")) {
        const QString name = message.arguments().value(0).toString();
        // Without a callback the answer is false, the same as when the callback declines.
        return connection.send(message.createReply(m_showWindow && m_showWindow(name)));
    }
    // False leaves the message to QtDBus, which handles Introspect itself and gets the text from
    // introspect().
    return false;
}
