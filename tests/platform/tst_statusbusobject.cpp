/*
 * Puts a StatusBusObject on a private session bus and talks to it from other connections of the
 * same process. Requests go out through replyTo, while ChangeListener collects the broadcast
 * changes. readAll does more than fetch values: it makes its caller a reader, and the object
 * announces changes only while a reader is on the bus. So the tests that expect announcements read
 * first, then call setStatus, then let the event loop run. Each test starts a bus of its own and
 * is skipped where none can be had.
 */
#include "core/status/StatusState.h"
#include "platform/status/StatusBusObject.h"
#include "tests/support/PrivateBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QTest>

namespace {

// The object answers from this process's loop, so the wait must run it.
QDBusMessage replyTo(const QDBusConnection& client, const QDBusMessage& call)
{
    // Sent without blocking: a blocking call would hold up the very thread that has to produce the
    // answer, and would end in a timeout.
    QDBusPendingCall pending = client.asyncCall(call);
    // Unanswered, the reply is an error, which the callers' checks catch.
    static_cast<void>(QTest::qWaitFor([&pending] { return pending.isFinished(); }, 10000));
    return pending.reply();
}

// What a client learning the status first does: read every property.
bool readAll(const QDBusConnection& client)
{
    // GetAll takes the interface name as its one argument. An error reply has another message
    // type, so a refused read comes back as false.
    QDBusMessage m = QDBusMessage::createMethodCall("org.example.zorvel", "/org/example/zorvel",
                                                    "org.freedesktop.DBus.Properties", "GetAll");
    m << QStringLiteral("org.example.zorvel.Status");
    return replyTo(client, m).type() == QDBusMessage::ReplyMessage;
}

// Records the PropertiesChanged signals of the status object.
class ChangeListener : public QObject
{
    Q_OBJECT

public:
    explicit ChangeListener(QDBusConnection bus) : m_bus(std::move(bus))
    {
        // The empty service name matches any sender, so the listener need not know which
        // connection holds the object; path, interface and signal name narrow it down. The slot's
        // parameters must fit the signal's signature (string, map, string list), or nothing is
        // delivered.
        m_bus.connect(QString(), QStringLiteral("/org/example/zorvel"),
                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                      this, SLOT(changed(QString, QVariantMap, QStringList)));
    }
    // Grows in step with `interfaces`, one entry per signal, so the same index in both belongs to
    // the same announcement.
    QList<QVariantMap> changes;
    QStringList interfaces;

public slots:
    // The third argument, the names of properties invalidated without a value, is not recorded.
    void changed(const QString& interface, const QVariantMap& properties, const QStringList&)
    {
        interfaces << interface;
        changes << properties;
    }

private:
    QDBusConnection m_bus;
};

} // namespace

// The running program's status object on a private session bus.
class TestStatusBusObject : public QObject
{
    Q_OBJECT

private slots:
    void changesAreAnnouncedOnceWithWhatChanged();
    void changesAreAnnouncedOnlyWhileAReaderIsOnTheBus();
    void getAnswersFromTheLastStatusAndSetIsRefused();
    void introspectionListsEveryProperty();
    void aSecondObjectDoesNotTakeTheName();
};

void TestStatusBusObject::changesAreAnnouncedOnceWithWhatChanged()
{
    PrivateBus bus;
    if (!bus.unavailableReason().isEmpty()) {
        QSKIP(qPrintable(bus.unavailableReason()));
    }
    StatusBusObject object(bus.connect("changesAreAnnouncedOnceWithWhatChanged-program"), "/x/zvl.log", {});
    QVERIFY(object.registered());
    ChangeListener listener(bus.connect("changesAreAnnouncedOnceWithWhatChanged-listener"));
    // Has to come before the first setStatus, since without a reader nothing is announced. It also
    // sets what later changes are measured against: the reader was answered with the state before
    // any status was set.
    QVERIFY(readAll(bus.connect("changesAreAnnouncedOnceWithWhatChanged-listener")));
    StatusState state;
    state.online = true;
    state.comment = QStringLiteral("Manuell");
    state.elapsed = 1;
    object.setStatus(state);
    state.elapsed = 2; // within the same second: only the last is told
    object.setStatus(state);
    QTRY_COMPARE(listener.changes.size(), 1);
    QCOMPARE(listener.interfaces.first(), QStringLiteral("org.example.zorvel.Status"));
    const QVariantMap changed = listener.changes.first();
    // The map keeps its keys sorted, hence the alphabetical order. Only the three values that
    // differ from what was read are there; `total`, for one, is left out.
    QCOMPARE(changed.keys(), (QStringList{"comment", "elapsed", "online"}));
    QCOMPARE(changed.value("elapsed").toLongLong(), 2);
    QCOMPARE(changed.value("comment").toString(), QStringLiteral("Manuell"));
    // Nothing changes: nothing is told.
    object.setStatus(state);
    // Longer than the one-second spacing between announcements, so one that was merely held back
    // would have shown up by now.
    QTest::qWait(2500);
    QCOMPARE(listener.changes.size(), 1);
    // Two ticks within a second of each other (a late one and one on time): one announcement, a
    // second after the one before, with the last.
    state.elapsed = 3;
    object.setStatus(state);
    QTRY_COMPARE(listener.changes.size(), 2);
    state.elapsed = 4;
    object.setStatus(state);
    // Runs the loop between the two changes, so that they reach the object as separate events and
    // not in one go.
    QTest::qWait(100);
    state.elapsed = 5;
    object.setStatus(state);
    // From 2 to 3 entries although the status was set twice: 4 is replaced by 5 before its turn
    // comes. The wait below shows that no fourth announcement trails behind.
    QTRY_COMPARE(listener.changes.size(), 3);
    QCOMPARE(listener.changes.last().value("elapsed").toLongLong(), 5);
    QTest::qWait(1500);
    QCOMPARE(listener.changes.size(), 3);
}

void TestStatusBusObject::changesAreAnnouncedOnlyWhileAReaderIsOnTheBus()
{
    PrivateBus bus;
    if (!bus.unavailableReason().isEmpty()) {
        QSKIP(qPrintable(bus.unavailableReason()));
    }
    StatusBusObject object(bus.connect("onlyWhileAReader-program"), "/x/zvl.log", {});
    // Hears every announcement and never reads, as a bus monitor.
    ChangeListener watcher(bus.connect("onlyWhileAReader-watcher"));
    StatusState state;
    state.online = true;
    state.elapsed = 1;
    object.setStatus(state);
    // The watcher is subscribed to the signal but has not asked for properties, so it does not
    // count as a reader.
    QVERIFY(!object.announcing());

    const QString readerName = QStringLiteral("onlyWhileAReader-reader");
    // The connection is open under its name after the temporary handle is gone, so the reader
    // stays on the bus until it is disconnected by that name below.
    QVERIFY(readAll(bus.connect(readerName)));
    // Checked without waiting: the caller already counts as a reader when its reply arrives.
    QVERIFY(object.announcing());
    state.elapsed = 2;
    object.setStatus(state);
    QTRY_COMPARE(watcher.changes.size(), 1);
    // Told against what the reader was answered, so "online" is not told again.
    QCOMPARE(watcher.changes.first().keys(), QStringList{"elapsed"});
    QCOMPARE(watcher.changes.first().value("elapsed").toLongLong(), 2);

    QDBusConnection::disconnectFromBus(readerName);
    // The object hears of the departure through the event loop, so this is retried instead of
    // checked at once.
    QTRY_VERIFY(!object.announcing());
    state.elapsed = 3;
    object.setStatus(state);
    QTest::qWait(1500); // a second's announcement would have gone out by now
    // A later reader: the next announcement is the first since the one above, and says only
    // what changed after it read.
    QVERIFY(readAll(bus.connect("onlyWhileAReader-later")));
    state.elapsed = 4;
    object.setStatus(state);
    // The watcher's count goes from 1 to 2, which shows that 3 was never sent. The later reader
    // was answered with 3, and the change to 4 is told to everyone listening.
    QTRY_COMPARE(watcher.changes.size(), 2);
    QCOMPARE(watcher.changes.last().value("elapsed").toLongLong(), 4);
}

void TestStatusBusObject::getAnswersFromTheLastStatusAndSetIsRefused()
{
    PrivateBus bus;
    if (!bus.unavailableReason().isEmpty()) {
        QSKIP(qPrintable(bus.unavailableReason()));
    }
    StatusBusObject object(bus.connect("getAnswersFromTheLastStatusAndSetIsRefused-program"), "/x/zvl.log",
                           {});
    StatusState state;
    state.total = 123456;
    object.setStatus(state);
    QDBusConnection client = bus.connect("getAnswersFromTheLastStatusAndSetIsRefused-client");
    // Sends any method of the standard properties interface, so that Get, Set and GetAll, and
    // their error replies, are all checked the same way.
    const auto call = [&client](const QString& member, const QVariantList& args) {
        QDBusMessage m = QDBusMessage::createMethodCall("org.example.zorvel", "/org/example/zorvel",
                                                        "org.freedesktop.DBus.Properties", member);
        m.setArguments(args);
        return replyTo(client, m);
    };
    const QDBusMessage total = call("Get", {"org.example.zorvel.Status", "total"});
    QVERIFY2(total.type() == QDBusMessage::ReplyMessage,
             qPrintable(total.errorName() + total.errorMessage()));
    // Get returns its value inside a D-Bus variant, which has to be unwrapped before the number
    // can be read.
    QCOMPARE(total.arguments().value(0).value<QDBusVariant>().variant().toLongLong(), 123456);
    const QDBusMessage allowance = call("Get", {"org.example.zorvel.Status", "allowance_time"});
    // This status never set an allowance, and the object answers with -1 instead of an error or a
    // missing property.
    QCOMPARE(allowance.arguments().value(0).value<QDBusVariant>().variant().toLongLong(), -1);
    QCOMPARE(call("Get", {"org.example.zorvel.Status", "nothing"}).errorName(),
             QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"));
    // The new value is wrapped in a variant, as Set's signature demands, so the refusal is about
    // the property being read-only and not about a malformed call.
    QCOMPARE(call("Set", {"org.example.zorvel.Status", "total", QVariant::fromValue(QDBusVariant(qint64(1)))})
                 .errorName(),
             QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly"));
    const QDBusMessage all = call("GetAll", {"org.example.zorvel.Status"});
    QVariantMap properties;
    // A map arrives as a still packed QDBusArgument; streaming it out is what turns it into a
    // QVariantMap.
    all.arguments().value(0).value<QDBusArgument>() >> properties;
    QCOMPARE(properties.value("log_file").toString(), QStringLiteral("/x/zvl.log"));
    QCOMPARE(properties.value("version").toLongLong(), 1);
    QCOMPARE(properties.value("total").toLongLong(), 123456);
}

void TestStatusBusObject::introspectionListsEveryProperty()
{
    PrivateBus bus;
    if (!bus.unavailableReason().isEmpty()) {
        QSKIP(qPrintable(bus.unavailableReason()));
    }
    StatusBusObject object(bus.connect("introspectionListsEveryProperty-program"), "/x/zvl.log", {});
    QDBusMessage m = QDBusMessage::createMethodCall("org.example.zorvel", "/org/example/zorvel",
                                                    "org.freedesktop.DBus.Introspectable", "Introspect");
    const QString xml =
        replyTo(bus.connect("introspectionListsEveryProperty-client"), m).arguments().value(0).toString();
    for (const char* key :
         {"version", "online", "comment", "elapsed", "today", "month", "total", "period_received",
          "period_sent", "cycle_start", "cycle_end", "cycle_time", "cycle_received", "cycle_sent",
          "allowance_time", "allowance_volume", "forecast_time", "forecast_volume"}) {
        // The pattern ends after the name's closing quote, so a longer name such as `total_x`
        // would not pass for `total`. On failure the key itself is the message and tells which
        // property is absent.
        QVERIFY2(xml.contains(QStringLiteral("<property name=\"%1\"").arg(QLatin1String(key))), key);
    }
    // In D-Bus signatures "b" is a boolean and "x" a signed 64-bit integer. A reader relies on
    // these types, so one of each kind is pinned here.
    QVERIFY(xml.contains("<property name=\"online\" type=\"b\""));
    QVERIFY(xml.contains("<property name=\"total\" type=\"x\""));
    QVERIFY(xml.contains("<method name=\"ShowWindow\">"));
}

void TestStatusBusObject::aSecondObjectDoesNotTakeTheName()
{
    PrivateBus bus;
    if (!bus.unavailableReason().isEmpty()) {
        QSKIP(qPrintable(bus.unavailableReason()));
    }
    // The order matters: the object made first gets the name. The second is still constructed, and
    // registered() is the way to learn that it came too late.
    StatusBusObject first(bus.connect("aSecondObjectDoesNotTakeTheName-first"), "/a/zvl.log", {});
    StatusBusObject second(bus.connect("aSecondObjectDoesNotTakeTheName-second"), "/b/zvl.log", {});
    QVERIFY(first.registered());
    QVERIFY(!second.registered());
}

// Runs on a QCoreApplication: the event loop the bus needs is there, but no display is required.
QTEST_GUILESS_MAIN(TestStatusBusObject)
#include "tst_statusbusobject.moc"
