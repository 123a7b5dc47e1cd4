/*
 * Checks how online time and volume are split between tariff plans and the general plan, using a
 * small log and a volume file. A Rig writes both files and holds the readers over them; a test
 * changes settings, plans, clock or files and then asks for the figures, where the general plan
 * comes first. A connection goes to the first plan whose match fits its comment, or to the general
 * plan if none does. The later tests pass the same data on to the figures kept per tick, the
 * allowance warnings and the charts, so their expected sums can be redone from the two files.
 */
#include "core/allowance/AllowanceMonitor.h"
#include "core/log/LogTotals.h"
#include "core/statistik/VolumeHistory.h"
#include "core/tariff/PlanFigures.h"
#include "core/tariff/PlanHistory.h"
#include "core/tariff/PlanTotals.h"
#include "core/tariff/TickPlanFigures.h"
#include "core/volume/VolumeTotals.h"
#include "settings/LiveSettings.h"
#include "tests/support/RecorderTicks.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

constexpr qint64 Minute = 60;
// Decimal, not 1024 based: an allowance of 400 megabytes has to come back as 400'000'000 bytes.
constexpr qint64 MB = 1'000'000;
const QString Format = QStringLiteral("dd.MM.yyyy");
const QString Lte = QStringLiteral("DFÜ: Telekom LTE");
const QString Dsl = QStringLiteral("DFÜ: DSL");

// One log of three connections: 30 minutes of LTE on the 16th (cycle day 15) and on the 3rd
// (the LTE period before), 20 of DSL on the 10th (cycle day 1), 10 by hand and 5 of a modem on
// the 20th, which no plan claims.
const QByteArray Log = "Do.;03.12.2026;10:00:00;10:30:00;00:30:00;DFÜ: Telekom LTE\r\n"
                       "Do.;10.12.2026;10:00:00;10:20:00;00:20:00;DFÜ: DSL\r\n"
                       "Mi.;16.12.2026;10:00:00;10:30:00;00:30:00;DFÜ: Telekom LTE\r\n"
                       "So.;20.12.2026;09:00:00;09:10:00;00:10:00;manuell\r\n"
                       "So.;20.12.2026;10:00:00;10:05:00;00:05:00;DFÜ: Modem\r\n";
// These lines carry no comment, so bytes can be given to a plan only through the log line of the
// same date and start time: 16.12.2026 10:00:00 is LTE there, which gives LTE 300 + 50 MB.
const QByteArray Vol = "03.12.2026;10:00:00;100000000;0\r\n"
                       "10.12.2026;10:00:00;200000000;0\r\n"
                       "16.12.2026;10:00:00;300000000;50000000\r\n"
                       "20.12.2026;09:00:00;0;0\r\n"
                       "20.12.2026;10:00:00;7000000;0\r\n";

TariffPlan plan(const QString& name, const QString& match, int cycleDay, qint64 volumeMb)
{
    TariffPlan p{name, match, {}};
    p.settings.cycleDay = cycleDay;
    p.settings.volumeMegabytes = volumeMb;
    return p;
}

// Members are built in the order they are declared, so dir, clock and boxes have to stay above the
// readers built from them.
struct Rig
{
    ProgramDir dir;
    TestClock clock{QDateTime(QDate(2026, 12, 20), QTime(12, 0))};
    RecordingMessages boxes;
    LogTotals log{dir.logPath(), clock, boxes, Format};
    VolumeTotals volumes{dir.file("zvl.vol"), boxes, Format};
    PlanTotals byPlan{dir.logPath(), dir.file("zvl.vol"), Format};
    StatistikSettings general;
    TariffPlans plans{plan(QStringLiteral("Telekom LTE"), Lte, 15, 400),
                      plan(QStringLiteral("DSL"), Dsl, 1, 1000)};

    // The files are written after the readers were built on their paths, so the sums below hold
    // only if a reader waits with reading until it is asked.
    Rig()
    {
        writeFile(dir.logPath(), Log);
        writeFile(dir.file("zvl.vol"), Vol);
    }
    // Works the figures out from the present settings, plans, clock and files, with no tick number
    // to keep a result by. That makes it the expected value for what TickPlanFigures returns.
    std::vector<PlanFigures> figures(const RunningUse& running = {})
    {
        return planFigures(log, &volumes, running, general, clock.now(), plans, &byPlan);
    }
};

// Takes the offer to end a period wherever it is allowed to.
struct RecordingStopOffer : StopOffer
{
    bool possible = true;
    QStringList offered; // "comment | text"

    // Ignores which period is meant, so possible alone decides whether an offer can be made.
    bool canStop(const QString&) const override { return possible; }
    bool showWithStop(const QString& text, const QString& comment) override
    {
        offered << comment + QStringLiteral(" | ") + text;
        return true;
    }
};

} // namespace

// Qt runs the private slots as tests; one ending in _data fills the rows for the slot of the same
// name.
class TestPlans : public QObject
{
    Q_OBJECT

private slots:
    void twoPlansAndTheGeneralOneFromOneLog();
    void runningPeriodCountsForThePlanOfItsComment();
    void firstPlanOfAMatchClaimsItsPeriods();
    void removedPlanGivesItsPeriodsBackToTheGeneralOne();
    void aGrownLogIsReadFromWhereItsReadingStopped();
    void oneTicksFiguresAreWorkedOutOnceForAll();
    void theNextTickTakesChangedSettingsPlansAndDay();
    void aFailingFileFailsOnlyItsOwnPart();
    void warningsNameTheirPlan();
    void usedUpAllowanceOffersToEndItsRunningPeriod_data();
    void usedUpAllowanceOffersToEndItsRunningPeriod();
    void plansAreKeptInSectionsOfTheirOwn();
    void chartsOfAPlanHoldItsPeriodsAndItsRunningOne_data();
    void chartsOfAPlanHoldItsPeriodsAndItsRunningOne();
};

// LTE's period starts on the 15th, so its connection of the 3rd with 100 MB stays out. The general
// plan gets 10 + 5 minutes and 0 + 7 MB, DSL its single connection.
void TestPlans::twoPlansAndTheGeneralOneFromOneLog()
{
    Rig rig;
    const std::vector<PlanFigures> f = rig.figures();
    QCOMPARE(f.size(), size_t(3));
    QCOMPARE(f[0].name, QString());
    QCOMPARE(f[0].period, (BillingPeriod{QDate(2026, 12, 1), QDate(2026, 12, 31)}));
    QCOMPARE(f[0].onlineSeconds, 15 * Minute); // by hand and the modem: no plan claims them
    QCOMPARE(f[0].volume.total(), 7 * MB);
    QCOMPARE(f[1].name, QStringLiteral("Telekom LTE"));
    QCOMPARE(f[1].period, (BillingPeriod{QDate(2026, 12, 15), QDate(2027, 1, 14)}));
    QCOMPARE(f[1].onlineSeconds, 30 * Minute);
    QCOMPARE(f[1].volume, (Volume{300 * MB, 50 * MB}));
    QCOMPARE(f[1].allowanceBytes, std::optional<qint64>(400 * MB));
    QCOMPARE(f[2].name, QStringLiteral("DSL"));
    QCOMPARE(f[2].onlineSeconds, 20 * Minute);
    QCOMPARE(f[2].volume.total(), 200 * MB);
    // Each comment comes once, in the order of its first line in the log, although LTE has two
    // lines.
    QCOMPARE(rig.byPlan.comments(),
             (QStringList{Lte, Dsl, QStringLiteral("manuell"), QStringLiteral("DFÜ: Modem")}));
}

void TestPlans::runningPeriodCountsForThePlanOfItsComment()
{
    Rig rig;
    // What runs is not in the files yet and is added on top: LTE goes from 30 to 40 minutes and
    // from 350 to 351 MB.
    RunningUse running{RunningPeriod{QDate(2026, 12, 20), 10 * Minute},
                       RunningVolume{QDate(2026, 12, 20), {MB, 0}}, Lte};
    std::vector<PlanFigures> f = rig.figures(running);
    QCOMPARE(f[1].onlineSeconds, 40 * Minute);
    QCOMPARE(f[1].volume.total(), 351 * MB);
    QCOMPARE(f[0].onlineSeconds, 15 * Minute);
    // The same 10 minutes and 1 MB now go to the general plan, 15 + 10 and 7 + 1, and LTE falls
    // back to its finished connections.
    running.comment = QStringLiteral("DFÜ: Unbekannt"); // a comment that matches none
    f = rig.figures(running);
    QCOMPARE(f[0].onlineSeconds, 25 * Minute);
    QCOMPARE(f[0].volume.total(), 8 * MB);
    QCOMPARE(f[1].onlineSeconds, 30 * Minute);
}

void TestPlans::firstPlanOfAMatchClaimsItsPeriods()
{
    Rig rig;
    // Stands behind a plan with the same match, so it claims nothing and gets no entry: three
    // plans still give three figures, one of them the general plan's.
    rig.plans.push_back(plan(QStringLiteral("LTE noch einmal"), Lte, 1, 1));
    const std::vector<PlanFigures> f = rig.figures();
    QCOMPARE(f.size(), size_t(3));
    QCOMPARE(f[1].name, QStringLiteral("Telekom LTE"));
}

void TestPlans::aGrownLogIsReadFromWhereItsReadingStopped()
{
    Rig rig;
    const QDate first(2026, 12, 15);
    const QDate last(2027, 1, 14);
    // This first question sets where the reading stops; without it the next one would read the
    // changed file from its start.
    QCOMPARE(rig.byPlan.between(Lte, first, last).time.seconds, 30 * Minute);
    // Changed in place before the end (as no writer of the log does) and grown: a reading of the
    // whole file would see the 16th's 50 minutes, one from where the last stopped only the new line.
    QFile log(rig.dir.logPath());
    QVERIFY(log.open(QIODevice::ReadWrite));
    // The start of the next line belongs to the pattern because the 3rd has the same duration and
    // comment, but a line with "Do." after it. The new duration is as long as the old one, so no
    // later byte moves.
    const qint64 at = Log.indexOf("00:30:00;DFÜ: Telekom LTE\r\nSo.");
    QVERIFY(log.seek(at));
    log.write("00:50:00");
    QVERIFY(log.seek(Log.size()));
    // The first line gives 30 + 7 = 37 minutes; 57 would mean the 16th was read again. The second
    // breaks off within its start time and must not count yet.
    log.write("Mo.;21.12.2026;10:00:00;10:07:00;00:07:00;DFÜ: Telekom LTE\r\nDi.;22.12.2026;10:00");
    log.close();
    QCOMPARE(rig.byPlan.between(Lte, first, last).time.seconds, 37 * Minute);
    // The incomplete line counts once it is complete.
    QVERIFY(log.open(QIODevice::Append));
    // What was read of this line before must not be lost, as the rest alone has no date. Its one
    // minute makes 38.
    log.write(":00;10:01:00;00:01:00;DFÜ: Telekom LTE\r\n");
    log.close();
    QCOMPARE(rig.byPlan.between(Lte, first, last).time.seconds, 38 * Minute);
}

void TestPlans::oneTicksFiguresAreWorkedOutOnceForAll()
{
    Rig rig;
    int settingsRead = 0;
    // Each working-out asks for the settings once, so counting these calls counts the
    // workings-out.
    TickPlanFigures figures(rig.clock, rig.log, [&] {
        ++settingsRead;
        return rig.general;
    });
    figures.watchVolume(rig.volumes);
    figures.watchPlans(rig.byPlan, [&] { return rig.plans; });
    const RunningUse running{RunningPeriod{QDate(2026, 12, 20), 60}, std::nullopt, Lte};
    QCOMPARE(figures.at(1, running).plans, rig.figures(running));
    // Taken before the log grows, as rig.figures would already hold the new 7 minutes afterwards.
    const std::vector<PlanFigures> before = rig.figures(running);
    QFile log(rig.dir.logPath());
    QVERIFY(log.open(QIODevice::Append));
    log.write("So.;20.12.2026;11:00:00;11:07:00;00:07:00;DFÜ: Telekom LTE\r\n");
    log.close();
    // The same tick looked at again: nothing is read or worked out anew.
    QCOMPARE(figures.at(1, running).plans, before);
    QCOMPARE(settingsRead, 1);
    QCOMPARE(figures.at(2, running).plans, rig.figures(running));
    QCOMPARE(figures.at(2, running).plans[1].onlineSeconds, before[1].onlineSeconds + 7 * Minute);
    // A tick without number is worked out at every look.
    figures.at(0, running);
    figures.at(0, running);
    // One read for tick 1, one for tick 2 and two for tick 0.
    QCOMPARE(settingsRead, 4);
}

// The plans in force are kept from tick to tick; each thing they are made of changes them.
void TestPlans::theNextTickTakesChangedSettingsPlansAndDay()
{
    Rig rig;
    TickPlanFigures figures(rig.clock, rig.log, [&rig] { return rig.general; });
    figures.watchVolume(rig.volumes);
    figures.watchPlans(rig.byPlan, [&rig] { return rig.plans; });
    quint64 tick = 0;
    const RunningUse running{RunningPeriod{QDate(2026, 12, 20), 60}, std::nullopt, Lte};
    QCOMPARE(figures.at(++tick, running).plans, rig.figures(running));
    QCOMPARE(figures.at(++tick, running).plans, rig.figures(running));
    rig.general.allowanceMinutes = 90;
    // Moves the start of the general period from the 1st to the 10th, so its limits have to change
    // as well as its allowance.
    rig.general.cycleDay = 10;
    QCOMPARE(figures.at(++tick, running).plans, rig.figures(running));
    QCOMPARE(figures.at(tick, running).plans.front().allowanceSeconds, 90 * Minute);
    rig.plans[0].settings.volumeMegabytes = 500;
    // No log line has this comment, so DSL's connection of the 10th has to go over to the general
    // plan, whose period now begins on that day.
    rig.plans[1].match = QStringLiteral("DFÜ: Kabel");
    QCOMPARE(figures.at(++tick, running).plans, rig.figures(running));
    QCOMPARE(figures.at(tick, running).plans[1].allowanceBytes, 500 * MB);
    rig.plans.pop_back();
    QCOMPARE(figures.at(++tick, running).plans, rig.figures(running));
    // Past the LTE plan's cycle day and into the next general period.
    rig.clock.setWallClock(QDateTime(QDate(2027, 1, 15), QTime(0, 0, 1)));
    // LTE's period ended the day before, on 14 January, and the general one began anew on the
    // 10th. Periods kept from December would fail both checks below.
    const std::vector<PlanFigures> nextPeriods = figures.at(++tick, running).plans;
    QCOMPARE(nextPeriods, rig.figures(running));
    QCOMPARE(nextPeriods[1].period.first, QDate(2027, 1, 15));
    QCOMPARE(nextPeriods.front().period.first, QDate(2027, 1, 10));
}

void TestPlans::aFailingFileFailsOnlyItsOwnPart()
{
    Rig rig;
    // A directory of the same name cannot be read as a file, so the reading fails even for a user
    // whom permissions would not stop.
    QVERIFY(QFile::remove(rig.dir.file("zvl.vol")));
    QVERIFY(QDir().mkdir(rig.dir.file("zvl.vol")));
    TickPlanFigures figures(rig.clock, rig.log, [&] { return rig.general; });
    figures.watchVolume(rig.volumes);
    const TickPlanFigures::Figures& f = figures.at(1, {});
    QVERIFY(f.volumeFailure);
    QVERIFY(!f.timeFailure);
    // 30 + 20 + 30 + 10 + 5 = 95: watchPlans was not called, so no plan takes a share.
    QCOMPARE(f.plans.front().onlineSeconds, 95 * Minute); // every period of the log
    QCOMPARE(f.plans, planFigures(rig.log, nullptr, {}, rig.general, rig.clock.now()));
    QVERIFY_THROWS_EXCEPTION(IoError, std::rethrow_exception(f.volumeFailure));
}

void TestPlans::removedPlanGivesItsPeriodsBackToTheGeneralOne()
{
    Rig rig;
    // LTE's two connections go to the general plan. Its period is the calendar month, so the 3rd
    // counts too: 30 + 30 + 10 + 5 minutes and 100 + 350 + 0 + 7 MB.
    rig.plans.erase(rig.plans.begin());
    const std::vector<PlanFigures> f = rig.figures();
    QCOMPARE(f.size(), size_t(2));
    QCOMPARE(f[0].onlineSeconds, 75 * Minute);
    QCOMPARE(f[0].volume.total(), 457 * MB);
    QCOMPARE(f[1].name, QStringLiteral("DSL"));
}

void TestPlans::warningsNameTheirPlan()
{
    Rig rig;
    // 7 of 8 MB is 87.5 %, past the 80 % mark but not used up, and LTE's 350 of 400 MB is the same
    // share. DSL, at 200 of 1000 MB, stays silent.
    rig.general.volumeMegabytes = 8;
    QStringList shown;
    AllowanceMonitor monitor(
        rig.log, rig.clock, rig.boxes, [&] { return rig.general; },
        [&](const QString& text) {
            shown << text;
            return true;
        });
    monitor.watchVolume(rig.volumes);
    monitor.watchPlans(rig.byPlan, [&] { return rig.plans; });
    monitor.check(tickOf(std::nullopt));
    monitor.check(tickOf(std::nullopt));
    QCOMPARE(
        shown,
        (QStringList{QStringLiteral("Datenvolumen zu 80 % verbraucht: 7,0 MB von 8,0 MB"),
                     QStringLiteral("Telekom LTE: Datenvolumen zu 80 % verbraucht: 350,0 MB von 400,0 MB")}));
    QCOMPARE(rig.boxes.errors, QStringList());
}

void TestPlans::usedUpAllowanceOffersToEndItsRunningPeriod_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<qint64>("lteMb");
    QTest::addColumn<qint64>("generalMb");
    QTest::addColumn<bool>("possible");
    QTest::addColumn<QStringList>("offered");
    const QString lteUsedUp = QStringLiteral("Telekom LTE: Datenvolumen aufgebraucht: 350,0 MB von 300,0 MB");
    QTest::newRow("its period runs") << Lte << qint64(300) << qint64(0) << true
                                     << QStringList{Lte + QStringLiteral(" | ") + lteUsedUp};
    QTest::newRow("only the share reached") << Lte << qint64(400) << qint64(0) << true << QStringList();
    QTest::newRow("nothing runs") << QString() << qint64(300) << qint64(0) << true << QStringList();
    QTest::newRow("another plan's period runs") << Dsl << qint64(300) << qint64(0) << true << QStringList();
    QTest::newRow("the offer cannot be made") << Lte << qint64(300) << qint64(0) << false << QStringList();
    // The allowance equals the 7 MB used, so reaching it already counts as used up.
    QTest::newRow("general plan, a comment no plan claims")
        << QStringLiteral("DFÜ: Modem") << qint64(400) << qint64(7) << true
        << QStringList{QStringLiteral("DFÜ: Modem | Datenvolumen aufgebraucht: 7,0 MB von 7,0 MB")};
}

// Whatever is offered, every message comes once: either with the offer or plain.
void TestPlans::usedUpAllowanceOffersToEndItsRunningPeriod()
{
    QFETCH(QString, running);
    QFETCH(qint64, lteMb);
    QFETCH(qint64, generalMb);
    QFETCH(bool, possible);
    QFETCH(QStringList, offered);
    Rig rig;
    rig.plans[0].settings.volumeMegabytes = lteMb;
    rig.general.volumeMegabytes = generalMb;
    QStringList plain;
    AllowanceMonitor monitor(
        rig.log, rig.clock, rig.boxes, [&] { return rig.general; },
        [&](const QString& text) {
            plain << text;
            return true;
        });
    RecordingStopOffer stop;
    stop.possible = possible;
    monitor.watchVolume(rig.volumes);
    monitor.watchPlans(rig.byPlan, [&] { return rig.plans; });
    monitor.offerStop(stop);
    RecorderTick tick = tickOf(std::nullopt);
    if (!running.isEmpty()) {
        tick = tickOf(RunningPeriod{QDate(2026, 12, 20), Minute});
        // Ties the running period to a plan, as the period itself holds just a day and seconds. It
        // brings no volume, so the expected texts keep the sums of the files.
        tick.state.Comment = running;
    }
    monitor.check(tick);
    monitor.check(tick);
    QCOMPARE(stop.offered, offered);
    const QString lteUsedUp = QStringLiteral("Telekom LTE: Datenvolumen aufgebraucht: 350,0 MB von 300,0 MB");
    // In the other rows LTE has 400 MB and is not used up. Here its message has to be either the
    // one offer or one plain text, never both.
    if (lteMb == 300) {
        QCOMPARE(plain.count(lteUsedUp) + (stop.offered.size() == 1 ? 1 : 0), 1);
    }
    QVERIFY(!plain.contains(QStringLiteral("Datenvolumen aufgebraucht: 7,0 MB von 7,0 MB")) ||
            offered.isEmpty());
    QCOMPARE(rig.boxes.errors, QStringList());
}

void TestPlans::plansAreKeptInSectionsOfTheirOwn()
{
    ProgramDir dir;
    RecordingMessages messages;
    writeFile(dir.iniPath(), "[statistik]\nstat_allowance=30:00\n");
    LiveSettings config(dir.iniPath(), messages);
    config.loadStatistik();
    QVERIFY(config.plans().empty());
    // A file of someone who never made a plan stays without one.
    config.saveStatistik(config.statistik());
    QVERIFY(!readFile(dir.iniPath()).contains("tarif"));

    TariffPlan lte = plan(QStringLiteral("Telekom LTE"), Lte, 15, 10000);
    lte.settings.allowanceMinutes = 600;
    config.savePlan(lte);
    // The blanks around the match have to survive being written and read again.
    config.savePlan(plan(QStringLiteral("DSL"), QStringLiteral(" DFÜ: DSL "), 1, 500));
    const QByteArray file = readFile(dir.iniPath());
    QVERIFY(file.contains("[tarif Telekom LTE]\ntarif_match=DFÜ: Telekom LTE\nstat_allowance=10:00\n"));
    QVERIFY(file.contains("stat_cycle_day=15\n"));
    LiveSettings reread(dir.iniPath(), messages);
    reread.loadStatistik();
    QCOMPARE(reread.plans(), config.plans());
    QCOMPARE(reread.plans().at(1).match, QStringLiteral(" DFÜ: DSL "));

    config.removePlan(QStringLiteral("Telekom LTE"));
    // reread keeps both plans until it loads again, and loading has to replace its list rather
    // than add to it.
    reread.loadStatistik();
    QCOMPARE(reread.plans().size(), size_t(1));
    QCOMPARE(reread.plans().front().name, QStringLiteral("DSL"));
    QVERIFY(readFile(dir.iniPath()).startsWith("[statistik]\nstat_allowance=30:00\n"));
    QCOMPARE(messages.messages, QStringList());
}

void TestPlans::chartsOfAPlanHoldItsPeriodsAndItsRunningOne_data()
{
    // An empty name chooses the general plan. The month is the calendar month whatever the cycle
    // day, so LTE's 60 minutes include the 30 of the 3rd.
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("runningComment");
    QTest::addColumn<qint64>("today"); // seconds on the 20th
    QTest::addColumn<qint64>("sixteenth");
    QTest::addColumn<qint64>("todayBytes");
    QTest::addColumn<qint64>("month");

    QTest::newRow("LTE, running on LTE")
        << "Telekom LTE" << Lte << 7 * Minute << 30 * Minute << 2 * MB << 67 * Minute;
    // A plain 0 would be an int, which Qt Test refuses for a qint64 column.
    QTest::newRow("LTE, running by hand")
        << "Telekom LTE"
        << "manuell" << qint64(0) << 30 * Minute << qint64(0) << 60 * Minute;
    QTest::newRow("general, running on LTE")
        << "" << Lte << 15 * Minute << qint64(0) << 7 * MB << 15 * Minute;
    // No plan claims "manuell", so what runs joins the finished connections of the 20th: 15 + 7
    // minutes and 7 + 2 MB.
    QTest::newRow("general, running by hand")
        << ""
        << "manuell" << 22 * Minute << qint64(0) << 9 * MB << 22 * Minute;
    QTest::newRow("DSL, running on LTE")
        << "DSL" << Lte << qint64(0) << qint64(0) << qint64(0) << 20 * Minute;
}

void TestPlans::chartsOfAPlanHoldItsPeriodsAndItsRunningOne()
{
    QFETCH(QString, chosen);
    QFETCH(QString, runningComment);
    Rig rig;
    const QDate today = rig.clock.now().date();
    const RunningPeriod running{today, 7 * Minute};
    const RunningVolume runningVolume{today, {2 * MB, 0}};
    OnlineHistory time = readHistory(rig.log, today, running);
    // Changes the history in place. It needs the running period's comment because that period is
    // not in the log yet, so its plan cannot be looked up there.
    narrowToPlan(time, rig.byPlan, rig.plans, chosen, running, runningComment);
    QTEST(time.days.back().amount.seconds, "today");
    // The days end with today, the 20th, at index 30, so the 16th is four places before it.
    QTEST(time.days[26].amount.seconds, "sixteenth");
    QTEST(time.thisMonth().amount.seconds, "month");
    VolumeHistory volume = readVolumeHistory(rig.volumes, today, runningVolume);
    narrowToPlan(volume, rig.byPlan, rig.plans, chosen, runningVolume, runningComment);
    QTEST(volume.days.back().amount.total(), "todayBytes");
}

QTEST_GUILESS_MAIN(TestPlans)
#include "tst_plans.moc"
