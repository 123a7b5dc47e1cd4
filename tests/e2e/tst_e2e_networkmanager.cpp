// The program with NetworkManager on its system bus: python3-dbusmock's template on a private bus
// brings a mobile broadband connection up and down, with no PPP link in the kernel at all.
#include "tests/e2e/Command.h"
#include "tests/e2e/LogCheck.h"
#include "tests/e2e/ProgramWindows.h"
#include "tests/e2e/Scenario.h"
#include "tests/support/NetworkManagerMock.h"

#include <QElapsedTimer>
#include <QUuid>
#include <QtTest>

using namespace ProgramWindows;

namespace {

// X round trips (a screenshot, a window search) under a loaded machine, on top of a tick.
constexpr int DesktopSlackMs = 1000;
// A signal's way over the bus and into the next tick's look, on a loaded machine.
constexpr int SignalSlackMs = 200;

} // namespace

class tst_e2e_networkmanager : public QObject
{
    Q_OBJECT

private slots:
    void gsmConnectionUpAndDownLogsItsName();
};

void tst_e2e_networkmanager::gsmConnectionUpAndDownLogsItsName()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    PrivateBus bus;
    QVERIFY2(bus.unavailableReason().isEmpty(), qPrintable(bus.unavailableReason()));
    NetworkManagerMock nm(bus.address());
    QVERIFY2(nm.start(), qPrintable(nm.errorText()));

    auto zvl = scenario.program(scenario.programFolder());
    zvl->setSystemBus(bus.address());
    E2E_VERIFY(zvl->startWithIcon());
    const QImage idle = steadyIcon(desktop, zvl->pid());
    QVERIFY(!idle.isNull());

    const QString modem =
        nm.addDevice(QStringLiteral("modem0"), QStringLiteral("cdc-wdm0"), QStringLiteral("wwan0"));
    const QString connection = nm.addConnection(QStringLiteral("Telekom LTE"), QStringLiteral("gsm"),
                                                QUuid::createUuid().toString(QUuid::WithoutBraces));
    QElapsedTimer up;
    const QString active = nm.activate(connection, {modem});
    up.start();
    QVERIFY2(waitUntil([&] { return icon(desktop, zvl->pid()) != idle; }, 2 * TickMs + DesktopSlackMs),
             "the icon does not show timing within two ticks of the connection being activated");
    scenario.keepScreenshot(QStringLiteral("networkmanager-timing"));
    QTest::qWait(5000);
    QVERIFY2(!QFile::exists(zvl->logPath()), "a line before the connection ended");

    nm.deactivate(active, modem);
    const qint64 upMs = up.elapsed();
    const LoggedLines log = waitForLinesAfter(zvl->logPath(), {}, 1, 2 * TickMs + DesktopSlackMs);
    QVERIFY2(log.ok(), qPrintable(log.problem));
    QCOMPARE(log.lines.size(), 1);
    const LoggedLine& line = log.lines.first();
    QCOMPARE(line.comment, QStringLiteral("DFÜ: Telekom LTE"));
    // One counted tick for every tick the connection was up: the first and last look each come
    // up to a tick late, so the ticks match the time up within one.
    QVERIFY2(qAbs(line.durationSeconds * TickMs - upMs) <= TickMs + SignalSlackMs, line.raw.constData());
    QVERIFY2(qAbs(line.durationSeconds - line.start.secsTo(line.stop)) <= 1, line.raw.constData());
    QVERIFY(waitUntil([&] { return icon(desktop, zvl->pid()) == idle; }, 2 * TickMs + DesktopSlackMs));

    QTest::qWait(3 * TickMs);
    QVERIFY(zvl->terminate());
    QVERIFY2(zvl->exitedCleanly(), zvl->output().constData());
    QCOMPARE(readBytes(zvl->logPath()), line.raw);
}

QTEST_GUILESS_MAIN(tst_e2e_networkmanager)
#include "tst_e2e_networkmanager.moc"
