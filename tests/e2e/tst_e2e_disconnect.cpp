// A used-up allowance while a connection of NetworkManager's (python3-dbusmock's template) is up:
// dunst on the program's session bus shows the message with "Verbindung trennen", and choosing it
// (dunstctl) ends the connection, and with it the period, whose line is written. A notification
// service without actions gets the plain message, and the connection stays up.
#include "tests/e2e/Command.h"
#include "tests/e2e/LogCheck.h"
#include "tests/e2e/RealPanel.h"
#include "tests/e2e/Scenario.h"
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

// The program with a minute's allowance used up this month, its connection up before it starts.
struct Rig
{
    Scenario scenario;
    PrivateBus bus;
    NetworkManagerMock nm{bus.address()};
    QProcessEnvironment environment;
    std::unique_ptr<Program> zvl;
    QString active;

    QString prepare()
    {
        if (!bus.unavailableReason().isEmpty()) {
            return bus.unavailableReason();
        }
        if (!nm.start()) {
            return nm.errorText();
        }
        environment = scenario.desktop().environment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        environment.insert(QStringLiteral("HOME"), scenario.workDir());
        return {};
    }
    bool startProgram()
    {
        const QString modem =
            nm.addDevice(QStringLiteral("modem0"), QStringLiteral("cdc-wdm0"), QStringLiteral("wwan0"));
        active = nm.activate(
            nm.addConnection(Lte, QStringLiteral("gsm"), QUuid::createUuid().toString(QUuid::WithoutBraces)),
            {modem});
        const QString folder = scenario.programFolder();
        // Two minutes earlier today; should the month have begun since, the running minute uses it up.
        const QDateTime earlier = QDateTime::currentDateTime().addSecs(-300);
        writeBytes(folder + QStringLiteral("/zvl.log"), logLine(earlier, 120, QStringLiteral("DFÜ: ") + Lte));
        writeBytes(folder + QStringLiteral("/zvl.ini"), "[statistik]\nstat_allowance=0:01\n");
        zvl = scenario.program(folder);
        zvl->setSessionBus(bus.address());
        zvl->setSystemBus(bus.address());
        return zvl->start();
    }
};

} // namespace

class tst_e2e_disconnect : public QObject
{
    Q_OBJECT

private slots:
    void choosingVerbindungTrennenAtDunstEndsTheConnection();
    void withoutActionsTheMessageIsPlainAndTheConnectionStays();
};

void tst_e2e_disconnect::choosingVerbindungTrennenAtDunstEndsTheConnection()
{
    Rig rig;
    E2E_REQUIRE(rig.scenario);
    const QString problem = rig.prepare();
    if (!problem.isEmpty()) {
        QSKIP(qPrintable(problem));
    }
    BusClient dunst(rig.environment, QStringLiteral("dunst"), {});
    const QString notStarted = dunst.start();
    if (!notStarted.isEmpty()) {
        QSKIP(qPrintable(notStarted));
    }
    QVERIFY2(waitUntil([&] { return runCommand("dunstctl", {"is-paused"}, 5000, rig.environment).ok(); },
                       10000, 200),
             "dunst did not come on the bus");
    QVERIFY2(rig.startProgram(), rig.zvl->output().constData());
    const QDBusConnection client = rig.bus.connect(QStringLiteral("e2e-client"));
    QCOMPARE(activeConnections(client).size(), 1);

    QVERIFY2(
        waitUntil(
            [&] {
                return runCommand("dunstctl", {"count", "displayed"}, 5000, rig.environment).out.trimmed() ==
                       "1";
            },
            90000, 250),
        "dunst shows no message");
    // Nothing ends unchosen: the message stands, the connection with it.
    QTest::qWait(3000);
    QCOMPARE(activeConnections(client).size(), 1);
    QVERIFY2(!QFile::exists(rig.zvl->logPath()) || readBytes(rig.zvl->logPath()).count('\n') == 1,
             "a line before the connection ended");
    const QByteArray seed = readBytes(rig.zvl->logPath());

    // A message with one action: dunst invokes it, as a middle click on the message would.
    QVERIFY(runCommand("dunstctl", {"action", "0"}, 5000, rig.environment).ok());
    const LoggedLines log = waitForLinesAfter(rig.zvl->logPath(), seed, 1, 10000);
    QVERIFY2(log.ok(), qPrintable(log.problem));
    QCOMPARE(log.lines.size(), 1);
    QCOMPARE(log.lines.first().comment, QStringLiteral("DFÜ: ") + Lte);
    QCOMPARE(activeConnections(client).size(), 0);
    const QList<DunstMessage> shown = dunstHistory(rig.environment);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().body.startsWith(UsedUp), qPrintable(shown.first().body));
    QVERIFY2(rig.zvl->isRunning(), rig.zvl->output().constData());
    QVERIFY(rig.zvl->terminate());
    QVERIFY2(rig.zvl->exitedCleanly(), rig.zvl->output().constData());
    QDBusConnection::disconnectFromBus(QStringLiteral("e2e-client"));
}

void tst_e2e_disconnect::withoutActionsTheMessageIsPlainAndTheConnectionStays()
{
    Rig rig;
    E2E_REQUIRE(rig.scenario);
    const QString problem = rig.prepare();
    if (!problem.isEmpty()) {
        QSKIP(qPrintable(problem));
    }
    StatusNotifierHost service(rig.bus.address(), QStringLiteral("plain-notifications"));
    QCOMPARE(service.startNotifications(), QString());
    QVERIFY2(rig.startProgram(), rig.zvl->output().constData());
    QVERIFY2(waitUntil([&] { return !service.notifications().isEmpty(); }, 90000, 250),
             "the service got no message");
    const PanelNotification shown = service.notifications().first();
    QVERIFY2(shown.body.startsWith(UsedUp), qPrintable(shown.body));
    QCOMPARE(shown.actions, QStringList());
    QTest::qWait(3000);
    const QDBusConnection client = rig.bus.connect(QStringLiteral("e2e-client"));
    QCOMPARE(activeConnections(client).size(), 1);
    QVERIFY2(rig.zvl->isRunning(), rig.zvl->output().constData());
    QVERIFY(rig.zvl->terminate());
    QVERIFY2(rig.zvl->exitedCleanly(), rig.zvl->output().constData());
    QDBusConnection::disconnectFromBus(QStringLiteral("e2e-client"));
}

QTEST_GUILESS_MAIN(tst_e2e_disconnect)
#include "tst_e2e_disconnect.moc"
