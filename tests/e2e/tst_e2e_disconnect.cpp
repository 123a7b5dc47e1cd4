// A used-up allowance while a connection of NetworkManager's (python3-dbusmock's template) is up:
// dunst on the program's session bus shows the message with "Verbindung trennen", and choosing it
// (dunstctl), or at mako on a headless sway (makoctl), ends the connection, and with it the
// period, whose line is written. A notification
// service without actions gets the plain message, and the connection stays up.
#include "tests/e2e/Command.h"
#include "tests/e2e/LogCheck.h"
#include "tests/e2e/RealPanel.h"
#include "tests/e2e/Scenario.h"
#include "tests/e2e/SwayDesktop.h"
#include "tests/support/NetworkManagerMock.h"
#include "tests/support/StatusNotifierHost.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QUuid>
#include <QtTest>

namespace {

const QString Lte = QStringLiteral("Telekom LTE");
const QString UsedUp = QStringLiteral("Online-Kontingent aufgebraucht: ");

// The paths of NetworkManager's active connections, as a client reads them.
QList<QDBusObjectPath> activeConnections(const QDBusConnection& bus)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.NetworkManager"), QStringLiteral("/org/freedesktop/NetworkManager"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.NetworkManager") << QStringLiteral("ActiveConnections");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qWarning("ActiveConnections unread: %s", qPrintable(reply.errorMessage()));
        return {};
    }
    const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
    return qdbus_cast<QList<QDBusObjectPath>>(value.value<QDBusArgument>());
}

// A connection of NetworkManager's up, then the program with a minute's allowance used up this
// month, NetworkManager and the notification service on `bus`.
std::unique_ptr<Program> startOnConnection(Scenario& scenario, const QString& bus, NetworkManagerMock& nm)
{
    const QString modem =
        nm.addDevice(QStringLiteral("modem0"), QStringLiteral("cdc-wdm0"), QStringLiteral("wwan0"));
    nm.activate(
        nm.addConnection(Lte, QStringLiteral("gsm"), QUuid::createUuid().toString(QUuid::WithoutBraces)),
        {modem});
    const QString folder = scenario.programFolder();
    // Two minutes earlier today; should the month have begun since, the running minute uses it up.
    const QDateTime earlier = QDateTime::currentDateTime().addSecs(-300);
    writeBytes(folder + QStringLiteral("/zvl.log"), logLine(earlier, 120, QStringLiteral("DFÜ: ") + Lte));
    writeBytes(folder + QStringLiteral("/zvl.ini"), "[statistik]\nstat_allowance=0:01\n");
    auto zvl = scenario.program(folder);
    zvl->setSessionBus(bus);
    zvl->setSystemBus(bus);
    return zvl->start() ? std::move(zvl) : nullptr;
}

// The program ended its connection on the user's choice: its period's line is there, the
// connection is gone, the program runs on.
void verifyEndedByChoice(Program& zvl, const QByteArray& seed, const QDBusConnection& client)
{
    const LoggedLines log = waitForLinesAfter(zvl.logPath(), seed, 1, 10000);
    QVERIFY2(log.ok(), qPrintable(log.problem));
    QCOMPARE(log.lines.size(), 1);
    QCOMPARE(log.lines.first().comment, QStringLiteral("DFÜ: ") + Lte);
    QCOMPARE(activeConnections(client).size(), 0);
    QVERIFY2(zvl.isRunning(), zvl.output().constData());
}

// A private bus with NetworkManager's mock on it, or a skip with the reason.
#define BUS_WITH_NETWORKMANAGER(bus, nm, shared)                                                             \
    PrivateBus bus(shared);                                                                                  \
    if (!(bus).unavailableReason().isEmpty()) {                                                              \
        QSKIP(qPrintable((bus).unavailableReason()));                                                        \
    }                                                                                                        \
    NetworkManagerMock nm((bus).address());                                                                  \
    QVERIFY2((nm).start(), qPrintable((nm).errorText()))

} // namespace

class tst_e2e_disconnect : public QObject
{
    Q_OBJECT

private slots:
    void choosingVerbindungTrennenAtDunstEndsTheConnection();
    void choosingVerbindungTrennenAtMakoEndsTheConnection();
    void withoutActionsTheMessageIsPlainAndTheConnectionStays();
};

void tst_e2e_disconnect::choosingVerbindungTrennenAtDunstEndsTheConnection()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    BUS_WITH_NETWORKMANAGER(bus, nm, false);
    QProcessEnvironment environment = scenario.desktop().environment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("HOME"), scenario.workDir());
    BusClient dunst(environment, QStringLiteral("dunst"), {});
    if (const QString problem = dunst.start(); !problem.isEmpty()) {
        QSKIP(qPrintable(problem));
    }
    QVERIFY2(
        waitUntil([&] { return runCommand("dunstctl", {"is-paused"}, 5000, environment).ok(); }, 10000, 200),
        "dunst did not come on the bus");
    const auto zvl = startOnConnection(scenario, bus.address(), nm);
    QVERIFY(zvl);
    const QDBusConnection client = bus.connect(QStringLiteral("e2e-client"));
    QCOMPARE(activeConnections(client).size(), 1);

    QVERIFY2(
        waitUntil(
            [&] {
                return runCommand("dunstctl", {"count", "displayed"}, 5000, environment).out.trimmed() == "1";
            },
            90000, 250),
        "dunst shows no message");
    // Nothing ends unchosen: the message stands, the connection with it.
    QTest::qWait(3000);
    QCOMPARE(activeConnections(client).size(), 1);
    const QByteArray seed = readBytes(zvl->logPath());
    QCOMPARE(seed.count('\n'), 1);

    // A message with one action: dunst invokes it, as a middle click on the message would.
    QVERIFY(runCommand("dunstctl", {"action", "0"}, 5000, environment).ok());
    verifyEndedByChoice(*zvl, seed, client);
    const QList<DunstMessage> shown = dunstHistory(environment);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().body.startsWith(UsedUp), qPrintable(shown.first().body));
    QVERIFY(zvl->terminate());
    QVERIFY2(zvl->exitedCleanly(), zvl->output().constData());
    QDBusConnection::disconnectFromBus(QStringLiteral("e2e-client"));
}

void tst_e2e_disconnect::choosingVerbindungTrennenAtMakoEndsTheConnection()
{
    if (const QString namespaces = Program::namespaceUnavailable(); !namespaces.isEmpty()) {
        QSKIP(qPrintable(namespaces));
    }
    BUS_WITH_NETWORKMANAGER(bus, nm, true);
    SwayDesktop sway(bus.address());
    if (const QString reason = sway.start(); !reason.isEmpty()) {
        QSKIP(qPrintable(reason));
    }
    if (const QString reason = sway.startNotifications(); !reason.isEmpty()) {
        QSKIP(qPrintable(reason));
    }
    Scenario scenario(sway.desktop());
    E2E_REQUIRE(scenario);
    const auto zvl = startOnConnection(scenario, bus.address(), nm);
    QVERIFY(zvl);
    const QDBusConnection client = bus.connect(QStringLiteral("e2e-client"));
    QList<ShownMessage> shown;
    QVERIFY2(waitUntil([&] { return !(shown = sway.messages()).isEmpty(); }, 90000, 250),
             qPrintable(QStringLiteral("mako shows no message; ") + sway.logs()));
    QVERIFY2(shown.first().body.startsWith(UsedUp), qPrintable(shown.first().body));
    QTest::qWait(3000);
    QCOMPARE(activeConnections(client).size(), 1);
    const QByteArray seed = readBytes(zvl->logPath());
    QCOMPARE(seed.count('\n'), 1);

    QVERIFY2(sway.invoke(QStringLiteral("choice")), qPrintable(sway.logs()));
    verifyEndedByChoice(*zvl, seed, client);
    QVERIFY(zvl->terminate());
    QVERIFY2(zvl->exitedCleanly(), zvl->output().constData());
    QDBusConnection::disconnectFromBus(QStringLiteral("e2e-client"));
}

// A service without actions, as the tests' own: the message as ever, nothing ended.
void tst_e2e_disconnect::withoutActionsTheMessageIsPlainAndTheConnectionStays()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    BUS_WITH_NETWORKMANAGER(bus, nm, false);
    StatusNotifierHost service(bus.address(), QStringLiteral("plain-notifications"));
    QCOMPARE(service.startNotifications(), QString());
    const auto zvl = startOnConnection(scenario, bus.address(), nm);
    QVERIFY(zvl);
    QVERIFY2(waitUntil([&] { return !service.notifications().isEmpty(); }, 90000, 250),
             "the service got no message");
    const PanelNotification shown = service.notifications().first();
    QVERIFY2(shown.body.startsWith(UsedUp), qPrintable(shown.body));
    QCOMPARE(shown.actions, QStringList());
    QTest::qWait(3000);
    const QDBusConnection client = bus.connect(QStringLiteral("e2e-client"));
    QCOMPARE(activeConnections(client).size(), 1);
    QCOMPARE(readBytes(zvl->logPath()).count('\n'), 1);
    QVERIFY2(zvl->isRunning(), zvl->output().constData());
    QVERIFY(zvl->terminate());
    QVERIFY2(zvl->exitedCleanly(), zvl->output().constData());
    QDBusConnection::disconnectFromBus(QStringLiteral("e2e-client"));
}

QTEST_GUILESS_MAIN(tst_e2e_disconnect)
#include "tst_e2e_disconnect.moc"
