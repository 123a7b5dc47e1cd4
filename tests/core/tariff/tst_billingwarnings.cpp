#include "core/allowance/AllowanceMonitor.h"
#include "core/log/LogTotals.h"
#include "core/tariff/PlanFigures.h"
#include "core/volume/VolumeTotals.h"
#include "tests/support/RecorderTicks.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"

#include <QTest>

#include <memory>

namespace {

constexpr qint64 Minute = 60;
constexpr qint64 Hour = 3600;
constexpr qint64 MB = 1'000'000;
const QString Format = QStringLiteral("dd.MM.yyyy");

QDateTime at(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

// 50 minutes on the 14th, 10 on the 15th, 5 on the 20th of December 2026; 100 MB on the 14th and
// 200 MB on the 20th.
const QByteArray Log = "Mo.;14.12.2026;10:00:00;10:50:00;00:50:00;manuell\r\n"
                       "Di.;15.12.2026;10:00:00;10:10:00;00:10:00;manuell\r\n"
                       "So.;20.12.2026;10:00:00;10:05:00;00:05:00;manuell\r\n";
const QByteArray Vol = "14.12.2026;10:00:00;100000000;0\r\n"
                       "20.12.2026;10:00:00;150000000;50000000\r\n";

// A program's log, volume file and clock, and the monitor as one run of it has it.
struct Rig
{
    ProgramDir dir;
    TestClock clock{at(2026, 12, 20)};
    RecordingMessages boxes;
    LogTotals log{dir.logPath(), clock, boxes, Format};
    VolumeTotals volumes{dir.file("zvl.vol"), boxes, Format};
    StatistikSettings settings;
    std::optional<RunningPeriod> running;
    QStringList shown;

    Rig()
    {
        writeFile(dir.logPath(), Log);
        writeFile(dir.file("zvl.vol"), Vol);
        settings.allowanceMinutes = 60;
    }
    std::unique_ptr<AllowanceMonitor> monitor()
    {
        auto m = std::make_unique<AllowanceMonitor>(
            log, clock, boxes, [this] { return settings; },
            [this](const QString& text) {
                shown << text;
                return true;
            });
        m->watchVolume(volumes);
        return m;
    }
    PlanFigures figures() { return planFigures(log, &volumes, {running, {}}, settings, clock.now()).front(); }
};

const QString Share = QStringLiteral("Online-Kontingent zu 80 % verbraucht: ");

} // namespace

class TestBillingWarnings : public QObject
{
    Q_OBJECT

private slots:
    void figuresCountTheBillingPeriodInForce_data();
    void figuresCountTheBillingPeriodInForce();
    void runningPeriodCountsInThePeriodItBegan();
    void usedBeforeCountsOnlyInItsPeriod();
    void warningOfTheCalendarMonthIsNoneOfAPeriodBegunOnThe15th();
    void warningsComeOncePerPeriodAndOnceMoreAfterARestart();
    void changedCycleDayDoesNotRepeatWhatThePeriodToldAlready();
    void paceWarningSaysWhenItRunsOutOncePerPeriod();
};

void TestBillingWarnings::figuresCountTheBillingPeriodInForce_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("cycleDay");
    QTest::addColumn<BillingPeriod>("period");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<qint64>("bytes");

    QTest::newRow("1: December") << at(2026, 12, 20) << 1
                                 << BillingPeriod{QDate(2026, 12, 1), QDate(2026, 12, 31)} << 65 * Minute
                                 << 300 * MB;
    QTest::newRow("15: from the 15th on")
        << at(2026, 12, 20) << 15 << BillingPeriod{QDate(2026, 12, 15), QDate(2027, 1, 14)} << 15 * Minute
        << 200 * MB;
    QTest::newRow("15: the 14th ends the one before")
        << at(2026, 12, 14) << 15 << BillingPeriod{QDate(2026, 11, 15), QDate(2026, 12, 14)} << 50 * Minute
        << 100 * MB;
    QTest::newRow("28: the year's turn")
        << at(2027, 1, 3) << 28 << BillingPeriod{QDate(2026, 12, 28), QDate(2027, 1, 27)} << qint64(0)
        << qint64(0);
}

void TestBillingWarnings::figuresCountTheBillingPeriodInForce()
{
    QFETCH(QDateTime, now);
    QFETCH(int, cycleDay);
    Rig rig;
    rig.clock.setWallClock(now);
    rig.settings.cycleDay = cycleDay;
    const PlanFigures plan = rig.figures();
    QTEST(plan.period, "period");
    QTEST(plan.onlineSeconds, "seconds");
    QTEST(plan.volume.total(), "bytes");
    QCOMPARE(plan.name, QString());
    QCOMPARE(plan.allowanceSeconds, std::optional<qint64>(Hour));
    QCOMPARE(plan.daysLeft, int(now.date().daysTo(plan.period.last)) + 1);
}

// A period begun on the 14th and still running on the 15th counts where it began, as its line will.
void TestBillingWarnings::runningPeriodCountsInThePeriodItBegan()
{
    Rig rig;
    rig.settings.cycleDay = 15;
    rig.clock.setWallClock(at(2026, 12, 15, 1));
    rig.running = RunningPeriod{QDate(2026, 12, 14), 2 * Hour};
    QCOMPARE(rig.figures().onlineSeconds, 15 * Minute);
    rig.running = RunningPeriod{QDate(2026, 12, 15), 2 * Hour};
    QCOMPARE(rig.figures().onlineSeconds, 2 * Hour + 15 * Minute);
    QCOMPARE(rig.figures().begunMinutes, 135);
}

void TestBillingWarnings::usedBeforeCountsOnlyInItsPeriod()
{
    Rig rig;
    rig.settings.cycleDay = 15;
    rig.settings.usedSince = QDate(2026, 12, 15);
    rig.settings.usedMinutes = 80;
    rig.settings.usedMegabytes = 350;
    PlanFigures plan = rig.figures();
    QCOMPARE(plan.usedSeconds(), 95 * Minute);
    QCOMPARE(plan.usedBytes(), 550 * MB);
    QCOMPARE(plan.onlineSeconds, 15 * Minute);
    rig.clock.setWallClock(at(2027, 1, 15));
    plan = rig.figures();
    QCOMPARE(plan.usedBeforeSeconds, 0);
    QCOMPARE(plan.usedBeforeBytes, 0);
    // Entered for another day than the period's first: it belongs to no period.
    rig.clock.setWallClock(at(2026, 12, 20));
    rig.settings.usedSince = QDate(2026, 12, 16);
    QCOMPARE(rig.figures().usedSeconds(), 15 * Minute);
}

// 50 minutes on the 14th of a 60-minute allowance: on the 20th that is the period before when it
// begins on the 15th, but this month when it begins on the 1st.
void TestBillingWarnings::warningOfTheCalendarMonthIsNoneOfAPeriodBegunOnThe15th()
{
    Rig fifteenth;
    fifteenth.settings.cycleDay = 15;
    fifteenth.monitor()->check(tickOf(std::nullopt));
    QCOMPARE(fifteenth.shown, QStringList());

    Rig first;
    first.monitor()->check(tickOf(std::nullopt));
    QCOMPARE(first.shown,
             QStringList{QStringLiteral("Online-Kontingent aufgebraucht: 01:05:00 von 01:00:00")});
    QCOMPARE(first.boxes.errors, QStringList());
}

void TestBillingWarnings::warningsComeOncePerPeriodAndOnceMoreAfterARestart()
{
    Rig rig;
    rig.settings.cycleDay = 15;
    rig.settings.allowanceMinutes = 18;
    auto monitor = rig.monitor();
    for (int i = 0; i < 3; ++i) {
        monitor->check(tickOf(std::nullopt));
    }
    QCOMPARE(rig.shown, QStringList{Share + "00:15:00 von 00:18:00"});

    monitor = rig.monitor(); // a restart in the middle of the period: once more
    monitor->check(tickOf(std::nullopt));
    monitor->check(tickOf(std::nullopt));
    QCOMPARE(rig.shown.size(), 2);

    // The next period starts afresh: what the 14th of January ran is January's period's still.
    rig.clock.setWallClock(at(2027, 1, 14, 23));
    rig.running = RunningPeriod{QDate(2027, 1, 14), 3 * Minute};
    monitor->check(tickOf(rig.running));
    QCOMPARE(rig.shown.last(), QStringLiteral("Online-Kontingent aufgebraucht: 00:18:00 von 00:18:00"));
    rig.clock.setWallClock(at(2027, 1, 15, 1));
    rig.running = RunningPeriod{QDate(2027, 1, 15), 15 * Minute};
    monitor->check(tickOf(rig.running));
    QCOMPARE(rig.shown.size(), 4);
    QCOMPARE(rig.shown.last(), Share + "00:15:00 von 00:18:00");
}

// Warned on the 20th for December; the cycle day then set to 15: the 20th lies in the new period
// too, so the share is not told again, but the allowance is, when reached. Set to 25 on the
// 26th: the new period began after the 20th, and tells the share anew.
void TestBillingWarnings::changedCycleDayDoesNotRepeatWhatThePeriodToldAlready()
{
    Rig rig;
    rig.settings.allowanceMinutes = 80;
    auto monitor = rig.monitor();
    monitor->check(tickOf(std::nullopt));
    QCOMPARE(rig.shown, QStringList{Share + "01:05:00 von 01:20:00"});

    rig.settings.cycleDay = 15;
    rig.settings.allowanceMinutes = 18;
    monitor->check(tickOf(std::nullopt));
    QCOMPARE(rig.shown.size(), 1);
    rig.running = RunningPeriod{QDate(2026, 12, 20), 3 * Minute};
    monitor->check(tickOf(rig.running));
    QCOMPARE(rig.shown.last(), QStringLiteral("Online-Kontingent aufgebraucht: 00:18:00 von 00:18:00"));

    rig.clock.setWallClock(at(2026, 12, 26));
    rig.settings.cycleDay = 25;
    rig.settings.allowanceMinutes = 3;
    rig.running = RunningPeriod{QDate(2026, 12, 26), 2 * Minute + 30};
    monitor->check(tickOf(rig.running));
    QCOMPARE(rig.shown.size(), 3);
    QCOMPARE(rig.shown.last(), QStringLiteral("Online-Kontingent zu 80 % verbraucht: 00:02:30 von 00:03:00"));
    QCOMPARE(rig.boxes.errors, QStringList());
}

// 200 MB in the five days from the 15th of a 1 GB allowance runs out on the 10th of January; the
// first three days say nothing, a warning comes once per period, and only where asked for.
void TestBillingWarnings::paceWarningSaysWhenItRunsOutOncePerPeriod()
{
    Rig rig;
    rig.settings.cycleDay = 15;
    rig.settings.allowanceMinutes.reset();
    rig.settings.volumeMegabytes = 600;
    rig.settings.warnPace = true;
    auto monitor = rig.monitor();
    rig.clock.setWallClock(at(2026, 12, 17, 23));
    writeFile(rig.dir.file("zvl.vol"), "16.12.2026;10:00:00;150000000;0\r\n");
    monitor->check(tickOf(std::nullopt));
    QCOMPARE(rig.shown, QStringList());

    rig.clock.setWallClock(at(2026, 12, 20, 0));
    writeFile(rig.dir.file("zvl.vol"), "16.12.2026;10:00:00;150000000;0\r\n"
                                       "20.12.2026;10:00:00;50000000;0\r\n");
    monitor->check(tickOf(std::nullopt));
    monitor->check(tickOf(std::nullopt));
    QCOMPARE(rig.shown,
             QStringList{QStringLiteral("Bei diesem Tempo ist das Datenvolumen am 30.12. aufgebraucht")});

    Rig quiet;
    quiet.settings = rig.settings;
    quiet.settings.warnPace = false;
    quiet.clock.setWallClock(rig.clock.now());
    writeFile(quiet.dir.file("zvl.vol"), readFile(rig.dir.file("zvl.vol")));
    quiet.monitor()->check(tickOf(std::nullopt));
    QCOMPARE(quiet.shown, QStringList());
}

QTEST_GUILESS_MAIN(TestBillingWarnings)
#include "tst_billingwarnings.moc"
