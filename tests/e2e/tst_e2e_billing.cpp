// A billing period that begins on the 15th, with the program's wall clock on the 20th of December
// 2026 (libfaketime) and dunst as the notification service on a private session bus: 50 minutes
// on the 14th are the period before's and no warning of a 60-minute allowance is due; with the
// calendar month they are this month's, and the warning is at dunst at once.
#include "tests/e2e/Command.h"
#include "tests/e2e/LogCheck.h"
#include "tests/e2e/RealPanel.h"
#include "tests/e2e/Scenario.h"
#include "tests/support/PrivateBus.h"

#include <QtTest>

namespace {

const QDateTime Twentieth(QDate(2026, 12, 20), QTime(12, 0));

// libfaketime's offset from the real clock to `then`, in seconds.
QString offsetTo(const QDateTime& then)
{
    const qint64 seconds = QDateTime::currentDateTime().secsTo(then);
    return (seconds >= 0 ? QStringLiteral("+") : QString()) + QString::number(seconds);
}

} // namespace

class tst_e2e_billing : public QObject
{
    Q_OBJECT

private slots:
    void allowanceCountsTheBillingPeriodInForce_data();
    void allowanceCountsTheBillingPeriodInForce();
};

void tst_e2e_billing::allowanceCountsTheBillingPeriodInForce_data()
{
    QTest::addColumn<QDate>("logged");
    QTest::addColumn<int>("cycleDay");
    QTest::addColumn<QString>("warning");
    const QString share = QStringLiteral("Online-Kontingent zu 80 % verbraucht: 00:50:00 von 01:00:00");
    QTest::newRow("cycle day 15: the 14th is the period before's") << QDate(2026, 12, 14) << 15 << QString();
    QTest::newRow("cycle day 1: the 14th is this month's") << QDate(2026, 12, 14) << 1 << share;
    // Only on the faked 20th: on any later day of the real clock 25.11. is a past period's.
    QTest::newRow("cycle day 21: the 20th ends the period of 25.11.") << QDate(2026, 11, 25) << 21 << share;
}

void tst_e2e_billing::allowanceCountsTheBillingPeriodInForce()
{
    QFETCH(QDate, logged);
    QFETCH(int, cycleDay);
    QFETCH(QString, warning);
    Scenario scenario;
    E2E_REQUIRE(scenario);
    PrivateBus bus;
    if (!bus.unavailableReason().isEmpty()) {
        QSKIP(qPrintable(bus.unavailableReason()));
    }
    if (!QFile::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"))) {
        QSKIP("libfaketime is not installed");
    }
    QProcessEnvironment environment = scenario.desktop().environment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("HOME"), scenario.workDir());
    BusClient dunst(environment, QStringLiteral("dunst"), {});
    const QString problem = dunst.start();
    if (!problem.isEmpty()) {
        QSKIP(qPrintable(problem));
    }
    QVERIFY2(
        waitUntil([&] { return runCommand("dunstctl", {"is-paused"}, 5000, environment).ok(); }, 10000, 200),
        "dunst did not come on the bus");

    const QString folder = scenario.programFolder();
    QVERIFY(writeBytes(folder + QStringLiteral("/zvl.log"),
                       logLine(QDateTime(logged, QTime(10, 0)), 50 * 60, QStringLiteral("manuell"))));
    QVERIFY(writeBytes(
        folder + QStringLiteral("/zvl.ini"),
        QStringLiteral("[statistik]\nstat_allowance=1:00\nstat_cycle_day=%1\n").arg(cycleDay).toUtf8()));
    auto zvl = scenario.program(folder);
    zvl->setSessionBus(bus.address());
    zvl->setWallClockOffset(offsetTo(Twentieth));
    QVERIFY2(zvl->start(), zvl->output().constData());
    QVERIFY2(zvl->waitForIcon(), zvl->output().constData());

    // The program looks at every tick from its start on: a warning due is there within seconds.
    QList<DunstMessage> shown;
    waitUntil([&] { return !(shown = dunstHistory(environment)).isEmpty(); }, 8000, 250);
    if (warning.isEmpty()) {
        QCOMPARE(shown.size(), 0);
    } else {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().body, warning);
    }
    QVERIFY2(zvl->isRunning(), zvl->output().constData());
    QVERIFY(zvl->terminate());
}

QTEST_GUILESS_MAIN(tst_e2e_billing)
#include "tst_e2e_billing.moc"
