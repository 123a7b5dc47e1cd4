/*
 * Checks the program's status, its figures of online time, volume and plans, from two sources and
 * in several forms. statusFromFiles reads the log and volume files without a running program,
 * while ProgramStatus::of takes a RecorderTick with the period under way; choosePlan then picks
 * the plan to show. StatusFormats writes the state as JSON or for Waybar, i3blocks and Polybar,
 * StatusProperties as a map of bus properties, and both JSON and map are read back. Expected sums
 * are added up in the test code, and the JSON object is the reference for the properties.
 */
#include "core/Errors.h"
#include "core/FileLocations.h"
#include "core/log/LogTotals.h"
#include "core/recording/Recorder.h"
#include "core/status/ProgramStatus.h"
#include "core/status/StatusFields.h"
#include "core/status/StatusFormats.h"
#include "core/status/StatusFromFiles.h"
#include "core/status/StatusProperties.h"
#include "core/tariff/PlanTotals.h"
#include "core/volume/VolumeTotals.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

constexpr qint64 MB = 1'000'000;
const QDateTime Now(QDate(2026, 12, 30), QTime(20, 15, 2));

const QString TestComment = QStringLiteral("DFÜ: Test");
const QString LteComment = QStringLiteral("DFÜ: Telekom LTE");

struct Period
{
    QDate date;
    qint64 seconds;
    qint64 received;
    qint64 sent;
    QString comment = TestComment;
};

// The fixture: periods today, earlier this month, last month and last year, each with a volume.
const QList<Period> Periods{{QDate(2026, 12, 30), 3600, 50 * MB, 2 * MB},
                            {QDate(2026, 12, 30), 1800, 0, 0},
                            {QDate(2026, 12, 2), 7200, 400 * MB, 30 * MB},
                            {QDate(2026, 11, 30), 5400, 900 * MB, 10 * MB},
                            {QDate(2025, 12, 30), 600, 1 * MB, 1 * MB}};
// The periods of a link with a plan of its own, one of them before a cycle day of 15.
const QList<Period> LtePeriods{{QDate(2026, 12, 20), 2400, 300 * MB, 20 * MB, LteComment},
                               {QDate(2026, 12, 10), 1200, 100 * MB, 5 * MB, LteComment}};

// The start hours run from 8 upwards along the list, the same as in volumeBytes, so a period's log
// line and volume line carry the same date and start. Both functions must get the same list. Start
// hours and durations have to stay below 24 hours, as QTime holds no more; the seven periods used
// here start at 8 to 14 o'clock.
QByteArray logBytes(const QList<Period>& periods = Periods)
{
    QByteArray bytes;
    int hour = 8;
    for (const Period& p : periods) {
        const QTime start(hour++, 0, 0);
        bytes += QStringLiteral("Mi.;%1;%2;%3;%4;%5\r\n")
                     .arg(p.date.toString(QStringLiteral("dd.MM.yyyy")),
                          start.toString(QStringLiteral("HH:mm:ss")),
                          start.addSecs(int(p.seconds)).toString(QStringLiteral("HH:mm:ss")),
                          QTime(0, 0).addSecs(int(p.seconds)).toString(QStringLiteral("H:mm:ss")), p.comment)
                     .toUtf8();
    }
    return bytes;
}

// Must count the hours as logBytes does: a volume line has no comment, so its plan can be told
// only through the log line with the same date and start.
QByteArray volumeBytes(const QList<Period>& periods = Periods)
{
    QByteArray bytes;
    int hour = 8;
    for (const Period& p : periods) {
        bytes += QStringLiteral("%1;%2;%3;%4\r\n")
                     .arg(p.date.toString(QStringLiteral("dd.MM.yyyy")),
                          QTime(hour++, 0).toString(QStringLiteral("HH:mm:ss")))
                     .arg(p.received)
                     .arg(p.sent)
                     .toUtf8();
    }
    return bytes;
}

// The sums the fixture holds, added up here rather than by the program's readers.
struct Expected
{
    qint64 today = 0;
    qint64 month = 0;
    qint64 total = 0;
    Volume monthVolume;
};

// `cycle*`: the periods from `first` to `last` with one of `comments`.
struct ExpectedCycle
{
    qint64 seconds = 0;
    Volume volume;
};

// Periods gives 3600 + 1800 = 5400 seconds today, 12600 this month with the 7200 of 2.12., and
// 18600 in total. Month is the calendar month here; a plan's cycle is added up in expectedCycle.
Expected expectedSums(const QList<Period>& periods)
{
    Expected e;
    for (const Period& p : periods) {
        e.total += p.seconds;
        if (p.date == Now.date()) {
            e.today += p.seconds;
        }
        if (p.date.year() == Now.date().year() && p.date.month() == Now.date().month()) {
            e.month += p.seconds;
            e.monthVolume += Volume{p.received, p.sent};
        }
    }
    return e;
}

// Both days belong to the cycle. From 15.12. to 14.01. with LteComment, the period of 20.12. is
// in, 2400 seconds and 320 MB, and that of 10.12. is too early.
ExpectedCycle expectedCycle(const QList<Period>& periods, const QDate& first, const QDate& last,
                            const QStringList& comments)
{
    ExpectedCycle c;
    for (const Period& p : periods) {
        if (p.date >= first && p.date <= last && comments.contains(p.comment)) {
            c.seconds += p.seconds;
            c.volume += Volume{p.received, p.sent};
        }
    }
    return c;
}

StatistikSettings withCycleDay(StatistikSettings s, int day)
{
    s.cycleDay = day;
    return s;
}

// The figures of the general plan alone, as a status carries them.
PlanFigures generalFigures(const StatistikSettings& settings, const QDateTime& now, qint64 seconds,
                           const Volume& volume)
{
    // The general plan stands in front. Its seconds and volume have to be set before reckonPace,
    // which works out the forecasts from them.
    std::vector<PlanFigures> plans = plansAt(settings, now.date());
    plans.front().onlineSeconds = seconds;
    plans.front().volume = volume;
    reckonPace(plans, now);
    return plans.front();
}

// Minutes and megabytes, as the settings hold them. An empty optional means no allowance of that
// kind and becomes null in the JSON.
StatistikSettings settingsWith(std::optional<qint64> allowanceMinutes, std::optional<qint64> volumeMb)
{
    StatistikSettings s;
    s.allowanceMinutes = allowanceMinutes;
    s.volumeMegabytes = volumeMb;
    return s;
}

} // namespace

// Makes the types known to QVariant, through which the test table hands a row's values to QFETCH.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(StatistikSettings)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(StatusState)
Q_DECLARE_METATYPE(StatusFields::Value)

// The status from the files and from a running program's tick, and the forms it is printed in.
class TestStatus : public QObject
{
    Q_OBJECT

private slots:
    void jsonAndWaybarShowTheFixturesSums_data();
    void jsonAndWaybarShowTheFixturesSums();
    void checkpointLeftByACrashCountsAsTheNextStartWillLogIt();
    void unreadableLogRaises();
    void forecastIsTheUseAtThePaceSoFar();
    void jsonReadsBackAsTheSameState();
    void busPropertiesReadBackAsTheSameState();
    void busPropertiesAreTheJsonObjectsValues_data();
    void busPropertiesAreTheJsonObjectsValues();
    void planDatesAreIsoDatesAcrossEveryKindOfYear();
    void valuesAreTheSamePropertyWhereTheirBusValuesAre_data();
    void valuesAreTheSamePropertyWhereTheirBusValuesAre();
    void i3blocksAndPolybarLines_data();
    void i3blocksAndPolybarLines();
};

void TestStatus::jsonAndWaybarShowTheFixturesSums_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<StatistikSettings>("settings");
    QTest::addColumn<bool>("ltePlan"); // a plan [tarif Telekom LTE] and its periods in the log
    QTest::addColumn<StatistikSettings>("lteSettings");
    QTest::addColumn<QString>("chosen"); // --plan
    QTest::addColumn<QString>("wantedStart");
    QTest::addColumn<QString>("wantedEnd");
    QTest::addColumn<QString>("wantedClass");
    QTest::addColumn<int>("wantedPercentage"); // -1: none

    // The month holds 3:30:00 and 482 MB; the running period adds 10 minutes and, through a
    // link, 6 MB.
    QTest::newRow("idle, no allowance")
        << false << false << StatistikSettings{} << false << StatistikSettings{} << QString() << "2026-12-01"
        << "2026-12-31"
        << "idle" << -1;
    QTest::newRow("online manual") << true << false << StatistikSettings{} << false << StatistikSettings{}
                                   << QString() << "2026-12-01"
                                   << "2026-12-31"
                                   << "online" << -1;
    QTest::newRow("online through a link")
        << true << true << StatistikSettings{} << false << StatistikSettings{} << QString() << "2026-12-01"
        << "2026-12-31"
        << "online" << -1;
    QTest::newRow("time allowance below the share") << false << false << settingsWith(10 * 60, {}) << false
                                                    << StatistikSettings{} << QString() << "2026-12-01"
                                                    << "2026-12-31"
                                                    << "idle" << 35;
    // 12600 of 14400 seconds are 87.5 %, cut to 87. Without an allowance there is no percentage
    // and the class just tells idle from online; past the share it is warning even while idle.
    QTest::newRow("time allowance past the share") << false << false << settingsWith(4 * 60, {}) << false
                                                   << StatistikSettings{} << QString() << "2026-12-01"
                                                   << "2026-12-31"
                                                   << "warning" << 87;
    // 12600 logged and 600 running seconds exceed the 10800 allowed, yet the percentage stops at
    // 100.
    QTest::newRow("time allowance used up") << true << false << settingsWith(3 * 60, {}) << false
                                            << StatistikSettings{} << QString() << "2026-12-01"
                                            << "2026-12-31"
                                            << "critical" << 100;
    // 482 of 600 MB, received and sent together, are 80.3 %, cut to 80, which is enough for a
    // warning.
    QTest::newRow("volume plan past the share") << false << false << settingsWith({}, 600) << false
                                                << StatistikSettings{} << QString() << "2026-12-01"
                                                << "2026-12-31"
                                                << "warning" << 80;
    // The files leave 5 of the 487 MB; the running period's 6 MB take the sum past the allowance.
    QTest::newRow("volume plan used up by the running period")
        << true << true << settingsWith({}, 487) << false << StatistikSettings{} << QString() << "2026-12-01"
        << "2026-12-31"
        << "critical" << 100;
    // From the 15th only today's 1:30:00 of the 10:00:00 allowance.
    QTest::newRow("cycle day 15") << false << false << withCycleDay(settingsWith(10 * 60, {}), 15) << false
                                  << StatistikSettings{} << QString() << "2026-12-15"
                                  << "2027-01-14"
                                  << "idle" << 15;
    // The plan counts its own comment's periods from its own cycle day: 0:40:00 of 1:00:00.
    QTest::newRow("Telekom LTE plan chosen") << false << false << settingsWith(4 * 60, {}) << true
                                             << withCycleDay(settingsWith(60, 1000), 15) << "Telekom LTE"
                                             << "2026-12-15"
                                             << "2027-01-14"
                                             << "idle" << 66;
    // 2400 + 600 of 3600 seconds are 83 %, and warning takes the place of online although a period
    // is running. The volume stands at 326 of 1000 MB, so the percentage comes from the allowance
    // that is nearer its end.
    QTest::newRow("Telekom LTE plan with its running period")
        << true << true << settingsWith(4 * 60, {}) << true << withCycleDay(settingsWith(60, 1000), 15)
        << "Telekom LTE"
        << "2026-12-15"
        << "2027-01-14"
        << "warning" << 83;
    // The general plan leaves the plan's periods out: 3:30:00 of 4:00:00, as without them.
    QTest::newRow("general plan beside Telekom LTE")
        << true << true << settingsWith(4 * 60, {}) << true << withCycleDay(settingsWith(60, 1000), 15)
        << "allgemein"
        << "2026-12-01"
        << "2026-12-31"
        << "warning" << 87;
}

// A row without a running period gets its state from the files, one with it from a tick; from
// choosePlan on the checks are the same, so both sources must lead to the same sums.
void TestStatus::jsonAndWaybarShowTheFixturesSums()
{
    QFETCH(bool, running);
    QFETCH(bool, connected);
    QFETCH(StatistikSettings, settings);
    QFETCH(bool, ltePlan);
    QFETCH(StatistikSettings, lteSettings);
    QFETCH(QString, chosen);
    QFETCH(QString, wantedStart);
    QFETCH(QString, wantedEnd);
    QFETCH(QString, wantedClass);
    QFETCH(int, wantedPercentage);

    const QList<Period> periods = ltePlan ? Periods + LtePeriods : Periods;
    // The plan consists of its name, the comment it matches and its settings; the comment is what
    // ties LtePeriods to it.
    const TariffPlans plans =
        ltePlan ? TariffPlans{{QStringLiteral("Telekom LTE"), LteComment, lteSettings}} : TariffPlans{};
    ProgramDir dir;
    writeFile(dir.logPath(), logBytes(periods));
    writeFile(dir.file("zvl.vol"), volumeBytes(periods));
    const FileLocations where = FileLocations::beside(dir.programPath);
    RecordingMessages messages;
    const Expected e = expectedSums(periods);
    const qint64 runningSeconds = running ? 600 : 0;
    const Volume runningVolume = connected ? Volume{5 * MB, 1 * MB} : Volume{};

    StatusState state;
    if (!running) {
        state = statusFromFiles(where, settings, Now, messages, WrittenDateFormat, plans);
    } else {
        TestClock clock(Now);
        LogTotals totals(dir.logPath(), clock, messages, WrittenDateFormat);
        VolumeTotals volumeTotals(dir.file("zvl.vol"), messages, WrittenDateFormat);
        RecorderTick tick;
        tick.state.Running = true;
        tick.state.Connected = connected;
        tick.state.Comment = connected ? LteComment : QStringLiteral("Manuell");
        tick.state.StartTime = toDateTime(Now.addSecs(-runningSeconds));
        tick.state.Elapsed = fromSeconds(runningSeconds);
        // These are the log's sums without the running period. ProgramStatus has to add its 600
        // seconds, as the figures expected below include them once.
        tick.sums = totals.sums();
        if (connected) {
            tick.volume = RunningVolume{Now.date(), runningVolume};
        }
        // Reads the same two files, split by plan. ProgramStatus gets its address, so it has to
        // live as long as program does.
        PlanTotals byPlan(dir.logPath(), dir.file("zvl.vol"), WrittenDateFormat);
        ProgramStatus program(
            clock, totals, volumeTotals, [&] { return settings; }, &byPlan,
            [&]() -> const TariffPlans& { return plans; });
        state = program.of(tick).value();
    }
    QVERIFY(choosePlan(state, chosen));
    const QDate first = QDate::fromString(wantedStart, Qt::ISODate);
    const QDate last = QDate::fromString(wantedEnd, Qt::ISODate);
    const bool lteChosen = ltePlan && chosen != QStringLiteral("allgemein");
    // Without the LTE plan the general plan takes in both comments; with it, the general plan
    // leaves LteComment's periods out. Hence the three comment lists.
    ExpectedCycle cycle = expectedCycle(periods, first, last,
                                        lteChosen ? QStringList{LteComment}
                                        : ltePlan ? QStringList{TestComment}
                                                  : QStringList{TestComment, LteComment});
    // The running period counts for the plan of its comment.
    if (running && (ltePlan && connected) == lteChosen) {
        // By the condition above, a linked period beside an LTE plan belongs to that plan and
        // another period to the general one. With "allgemein" chosen and the link up, true meets
        // false and nothing is added.
        cycle.seconds += runningSeconds;
        cycle.volume += runningVolume;
    }
    const StatistikSettings& shown = lteChosen ? lteSettings : settings;
    QVERIFY2(messages.messages.isEmpty() && messages.errors.isEmpty(),
             qPrintable(messages.messages.join('\n')));

    const QJsonObject json = QJsonDocument::fromJson(StatusFormats::json(state)).object();
    QCOMPARE(json.value("version").toInt(), 1);
    QCOMPARE(json.value("online").toBool(), running);
    QCOMPARE(json.value("comment").isNull(), !running);
    QCOMPARE(qint64(json.value("elapsed").toDouble()), runningSeconds);
    // These three sums cover the whole log whichever plan is chosen; the cycle_ figures further
    // down follow the plan.
    QCOMPARE(qint64(json.value("today").toDouble()), e.today + runningSeconds);
    QCOMPARE(qint64(json.value("month").toDouble()), e.month + runningSeconds);
    QCOMPARE(qint64(json.value("total").toDouble()), e.total + runningSeconds);
    QCOMPARE(qint64(json.value("period_received").toDouble()), runningVolume.received);
    QCOMPARE(qint64(json.value("period_sent").toDouble()), runningVolume.sent);
    QCOMPARE(json.value("plan").toString(),
             lteChosen ? QStringLiteral("Telekom LTE") : QStringLiteral("allgemein"));
    QCOMPARE(json.value("cycle_start").toString(), wantedStart);
    QCOMPARE(json.value("cycle_end").toString(), wantedEnd);
    QCOMPARE(qint64(json.value("cycle_time").toDouble()), cycle.seconds);
    QCOMPARE(qint64(json.value("cycle_received").toDouble()), cycle.volume.received);
    QCOMPARE(qint64(json.value("cycle_sent").toDouble()), cycle.volume.sent);
    QCOMPARE(json.value("plans").toArray().size(), ltePlan ? 2 : 1);
    // An allowance that is not set must be null, not 0. One set in minutes comes back in seconds,
    // one in megabytes in bytes.
    QCOMPARE(json.value("allowance_time").isNull(), !shown.allowanceMinutes);
    if (shown.allowanceMinutes) {
        QCOMPARE(qint64(json.value("allowance_time").toDouble()), *shown.allowanceMinutes * 60);
    }
    QCOMPARE(json.value("allowance_volume").isNull(), !shown.volumeMegabytes);
    if (shown.volumeMegabytes) {
        QCOMPARE(qint64(json.value("allowance_volume").toDouble()), *shown.volumeMegabytes * MB);
    }
    // A forecast is there even without an allowance: it needs just the use so far and the time
    // passed in the cycle, and at Now some has passed.
    QVERIFY(json.value("forecast_time").isDouble());
    QVERIFY(json.value("forecast_volume").isDouble());

    const QJsonObject waybar = QJsonDocument::fromJson(StatusFormats::waybar(state)).object();
    QCOMPARE(waybar.value("text").toString(),
             running ? QStringLiteral("00:10:00") : QStringLiteral("01:30:00"));
    QCOMPARE(waybar.value("class").toString(), wantedClass);
    // Without an allowance the key is left out altogether, not sent as 0 or -1.
    QCOMPARE(waybar.contains("percentage"), wantedPercentage >= 0);
    if (wantedPercentage >= 0) {
        QCOMPARE(waybar.value("percentage").toInt(), wantedPercentage);
    }
    // Split into lines so that contains() has to match a whole line of the tooltip, not a part of
    // one.
    const QStringList tooltip = waybar.value("tooltip").toString().split('\n');
    QVERIFY(tooltip.contains(QStringLiteral("Heute: ") + durationTextSeconds(e.today + runningSeconds)));
    QVERIFY(tooltip.contains(QStringLiteral("Gesamt: ") + durationTextSeconds(e.total + runningSeconds)));
    QVERIFY(tooltip.contains(
        QStringLiteral("Zeitraum: %1–%2")
            .arg(first.toString(QStringLiteral("dd.MM.yyyy")), last.toString(QStringLiteral("dd.MM.yyyy")))));
}

void TestStatus::checkpointLeftByACrashCountsAsTheNextStartWillLogIt()
{
    ProgramDir dir;
    // The log holds a finished hour, the .tmp file 20 minutes of a period that was not logged at
    // its end. Together they make 3600 + 1200 = 4800 seconds, and the two volume files 1030 and
    // 2040 bytes. The state is still offline, since the checkpoint tells of a period that no
    // program is counting any more.
    writeFile(dir.logPath(), "Mi.;30.12.2026;08:00:00;09:00:00;1:00:00;a\r\n");
    writeFile(dir.tmpPath(), "Mi.;30.12.2026;10:00:00;10:20:00;0:20:00;b\r\n");
    writeFile(dir.file("zvl.vol"), "30.12.2026;08:00:00;1000;2000\r\n");
    writeFile(dir.file("zvl.vol.tmp"), "30.12.2026;10:00:00;30;40\r\n");
    RecordingMessages messages;
    const StatusState state =
        statusFromFiles(FileLocations::beside(dir.programPath), {}, Now, messages, WrittenDateFormat);
    QCOMPARE(state.today, 4800);
    QCOMPARE(state.total, 4800);
    QCOMPARE(state.plan.volume, (Volume{1030, 2040}));
    QCOMPARE(state.plan.onlineSeconds, 4800);
    QVERIFY(!state.online);
}

void TestStatus::unreadableLogRaises()
{
    ProgramDir dir;
    // A directory in the log's place exists but cannot be read as a file. That must raise ZvlError
    // and not pass for an empty log with sums of zero.
    QVERIFY(QDir().mkdir(dir.logPath()));
    RecordingMessages messages;
    QVERIFY_THROWS_EXCEPTION(ZvlError, statusFromFiles(FileLocations::beside(dir.programPath), {}, Now,
                                                       messages, WrittenDateFormat));
}

void TestStatus::forecastIsTheUseAtThePaceSoFar()
{
    // Ten days of December's 31 have passed at midnight of the 11th.
    const QDateTime now(QDate(2026, 12, 11), QTime(0, 0));
    // 10 hours in 10 of 31 days lead to 31 hours, 100 MB to 310 MB. The allowance goes in as 60 *
    // 60 minutes and comes out in seconds.
    const PlanFigures plan = generalFigures(settingsWith(60 * 60, 1000), now, 10 * 3600, {100 * MB, 0});
    QCOMPARE(plan.forecastSeconds, std::optional<qint64>(31 * 3600));
    QCOMPARE(plan.forecastBytes, std::optional<qint64>(310 * MB));
    QCOMPARE(plan.allowanceSeconds, std::optional<qint64>(3600 * 60));
    QCOMPARE(plan.allowanceBytes, std::optional<qint64>(1000 * MB));
    // At the very start nothing has passed to go by.
    const PlanFigures first = generalFigures({}, QDateTime(QDate(2026, 12, 1), QTime(0, 0)), 0, {});
    // The time passed is what the use is divided by; where it is zero there is no forecast, rather
    // than a forecast of 0.
    QCOMPARE(first.forecastSeconds, std::nullopt);
    QCOMPARE(first.forecastBytes, std::nullopt);
}

namespace {

// A state with as much set as the formats have to carry: a comment with umlaut, quotes and
// semicolon, a plan without a volume allowance and one with amounts used before. plans holds a
// copy of s.plan, so a test that changes s.plan afterwards leaves plans as it was.
StatusState richState()
{
    StatusState s;
    s.online = true;
    s.comment = QStringLiteral("DFÜ: \"LTE\"; 1");
    s.elapsed = 75;
    s.today = 3675;
    s.month = 90000;
    s.total = 1234567;
    s.period = {123, 456};
    s.plan = generalFigures(settingsWith(30 * 60, {}), Now, 90000, {5 * MB, 7 * MB});
    PlanFigures lte = generalFigures(withCycleDay(settingsWith(60, {}), 15), Now, 600, {1, 2});
    lte.name = QStringLiteral("Telekom LTE");
    lte.match = LteComment;
    lte.usedBeforeSeconds = 120;
    lte.usedBeforeBytes = 3 * MB;
    s.plans = {s.plan, lte};
    return s;
}

} // namespace

void TestStatus::jsonReadsBackAsTheSameState()
{
    for (const StatusState& state : {richState(), StatusState{}}) {
        const auto back =
            StatusFormats::fromJson(QJsonDocument::fromJson(StatusFormats::json(state)).object());
        QVERIFY(back);
        // Comparing the two JSON texts covers each field the JSON carries and needs no equality on
        // StatusState.
        QCOMPARE(StatusFormats::json(*back), StatusFormats::json(state));
    }
}

void TestStatus::busPropertiesReadBackAsTheSameState()
{
    for (const StatusState& state : {richState(), StatusState{}}) {
        const QVariantMap properties = StatusProperties::of(state, QStringLiteral("/x/zvl.log"));
        QCOMPARE(StatusProperties::logFileOf(properties), QStringLiteral("/x/zvl.log"));
        const auto back = StatusProperties::toState(properties);
        QVERIFY(back);
        QCOMPARE(StatusFormats::json(*back), StatusFormats::json(state));
    }
}

namespace {

// The properties as the JSON object gives them: each value of its own type, a null figure -1, a
// null comment "", the plans as QJsonDocument writes them.
QVariantMap propertiesOfJson(const StatusState& state, const QString& logFile)
{
    QVariantMap properties;
    const QJsonObject object = StatusFormats::jsonObject(state);
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue value = it.value();
        if (value.isArray()) {
            properties.insert(
                it.key(), QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)));
        } else if (value.isBool()) {
            properties.insert(it.key(), value.toBool());
        } else if (value.isDouble()) {
            properties.insert(it.key(), qint64(value.toDouble()));
        } else if (value.isString()) {
            properties.insert(it.key(), value.toString());
        } else {
            // The type counts as well as the value: the missing comment has to be a string and a
            // missing figure a qint64, because the test compares type ids.
            properties.insert(it.key(), it.key() == u"comment" ? QVariant(QString()) : QVariant(qint64(-1)));
        }
    }
    // Not a member of the JSON object; added here so that the key lists can be compared whole.
    properties.insert(QStringLiteral("log_file"), logFile);
    return properties;
}

} // namespace

void TestStatus::busPropertiesAreTheJsonObjectsValues_data()
{
    QTest::addColumn<StatusState>("state");
    QTest::newRow("rich") << richState();
    QTest::newRow("nothing yet") << StatusState{};
    StatusState odd = richState();
    // Every escape the JSON text knows, umlauts, a pair of surrogates and a lone one.
    odd.plans[1].name = QStringLiteral("T\"e\\l\b\f\n\r\t\x01\x1f\x7f äö€ 😀 </");
    // The x keeps the high and the low surrogate apart, so neither finds its partner, and a lone
    // one has no UTF-8 form.
    odd.plans[1].match = QString(QChar(0xd800)) + QStringLiteral("x") + QChar(0xdc00);
    odd.plans[0].forecastSeconds = std::nullopt;
    // Up to 2^53 a double holds each whole number. 2^53 + 3 on the next line falls between two
    // doubles, and the 10^17 after it lies far above, so these figures show how large numbers are
    // written.
    odd.plans[0].allowanceBytes = qint64(1) << 53;
    odd.plans[1].volume = {(qint64(1) << 53) + 3, -7};
    odd.plans[1].usedBeforeBytes = 100'000'000'000'000'000;
    // Year 987 is written with a leading zero, 0987. Qt gives no ISO text for years below 0 or
    // above 9999, so the dates of plans[1] must come out empty.
    odd.plan.period = {QDate(987, 1, 2), QDate(9999, 12, 31)};
    odd.plans[1].period = {QDate(-44, 3, 15), QDate(10000, 1, 1)};
    QTest::newRow("odd names and figures") << odd;
    StatusState offline = richState();
    offline.online = false;
    offline.comment = std::nullopt;
    offline.plans = {offline.plan, offline.plan, offline.plan};
    QTest::newRow("offline, three plans") << offline;
}

void TestStatus::busPropertiesAreTheJsonObjectsValues()
{
    QFETCH(StatusState, state);
    const QVariantMap properties = StatusProperties::of(state, QStringLiteral("/x/zvl.log"));
    const QVariantMap expected = propertiesOfJson(state, QStringLiteral("/x/zvl.log"));
    // The keys of a map come sorted, so comparing the lists finds a missing property as well as an
    // extra one before the values are looked at.
    QCOMPARE(properties.keys(), expected.keys());
    QCOMPARE(properties.value("cycle_start").toString(), state.plan.period.first.toString(Qt::ISODate));
    QCOMPARE(properties.value("cycle_end").toString(), state.plan.period.last.toString(Qt::ISODate));
    const QJsonArray plans = QJsonDocument::fromJson(properties.value("plans").toString().toUtf8()).array();
    QCOMPARE(plans.size(), qsizetype(state.plans.size()));
    for (qsizetype i = 0; i < plans.size(); ++i) {
        QCOMPARE(plans[i]["cycle_start"].toString(),
                 state.plans[size_t(i)].period.first.toString(Qt::ISODate));
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // Needed beside the value check, because QVariants of different number types can compare
        // equal: an int in place of a qint64 would pass on its value.
        QCOMPARE(properties.value(it.key()).typeId(), it.value().typeId());
        QCOMPARE(properties.value(it.key()), it.value());
    }
}

// Every day of years that are leap years or not by each of the calendar's rules, and the ends of
// the range of four-digit years and past them.
void TestStatus::planDatesAreIsoDatesAcrossEveryKindOfYear()
{
    PlanFigures plan;
    std::vector<StatusFields::Field> fields;
    // Hands back the text of the third field, the cycle's start. fields is reused, so index 2
    // holds the new date only because StatusFields::plan fills the list from its beginning at each
    // call.
    const auto written = [&plan, &fields](const QDate& day) {
        plan.period = {day, day};
        StatusFields::plan(plan, fields);
        return std::get<QString>(fields[2].value);
    };
    // 4 and 2024 are leap years by the four, 100, 1700, 1900 and 2100 are none by the hundred,
    // 400, 1600 and 2000 are by the four hundred. Qt has no year 0, so -1 comes right before 1; it
    // has no ISO text, and an empty one is expected.
    for (const int year : {-1, 1, 4, 100, 400, 1600, 1700, 1899, 1900, 1970, 2000, 2024, 2026, 2100, 9999}) {
        for (QDate day(year, 1, 1); day.year() == year; day = day.addDays(1)) {
            QCOMPARE(written(day), day.toString(Qt::ISODate));
        }
    }
    QCOMPARE(written(QDate(10000, 1, 1)), QDate(10000, 1, 1).toString(Qt::ISODate));
    QCOMPARE(written(QDate()), QString());
    QCOMPARE(std::get<QString>(fields[0].value), GeneralPlanName);
}

void TestStatus::valuesAreTheSamePropertyWhereTheirBusValuesAre_data()
{
    using Value = StatusFields::Value;
    using Figure = std::optional<qint64>;
    using Comment = std::optional<QString>;
    QTest::addColumn<Value>("a");
    QTest::addColumn<Value>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("figures") << Value(qint64(5)) << Value(qint64(6)) << false;
    QTest::newRow("flags") << Value(true) << Value(false) << false;
    QTest::newRow("texts") << Value(QStringLiteral("a")) << Value(QStringLiteral("b")) << false;
    QTest::newRow("texts alike") << Value(QStringLiteral("a")) << Value(QStringLiteral("a")) << true;
    QTest::newRow("figures set") << Value(Figure(3)) << Value(Figure(4)) << false;
    // -1 stands for no figure on the bus, so the two cannot be told apart there and count as the
    // same, while 0 is a real figure.
    QTest::newRow("no figure and -1") << Value(Figure()) << Value(Figure(-1)) << true;
    QTest::newRow("no figure and 0") << Value(Figure()) << Value(Figure(0)) << false;
    QTest::newRow("no comment and an empty one") << Value(Comment()) << Value(Comment(QString())) << true;
    QTest::newRow("no comment and one") << Value(Comment()) << Value(Comment(QStringLiteral("x"))) << false;
    QTest::newRow("a figure and a number") << Value(Figure(7)) << Value(qint64(7)) << true;
}

void TestStatus::valuesAreTheSamePropertyWhereTheirBusValuesAre()
{
    QFETCH(StatusFields::Value, a);
    QFETCH(StatusFields::Value, b);
    QFETCH(bool, same);
    // Asked both ways round, as the order of the two must not matter even for different kinds of
    // value. The last check ties the answer to what propertyOf makes of them.
    QCOMPARE(StatusProperties::sameProperty(a, b), same);
    QCOMPARE(StatusProperties::sameProperty(b, a), same);
    QCOMPARE(StatusProperties::propertyOf(a) == StatusProperties::propertyOf(b), same);
}

void TestStatus::i3blocksAndPolybarLines_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<qint64>("allowanceMinutes"); // 0: none
    QTest::addColumn<QString>("i3blocks");
    QTest::addColumn<QString>("polybar");

    // i3blocks reads a full text, a short text and a colour, one per line; Polybar gets the full
    // text alone. 3675 seconds today are 01:01:15, 75 elapsed are 00:01:15.
    QTest::newRow("idle") << false << qint64(0) << "Heute 01:01:15\n01:01:15\n#AAAAAA"
                          << "Heute 01:01:15";
    QTest::newRow("online") << true << qint64(0) << "Online 00:01:15 (Heute 01:01:15)\n00:01:15\n#55FF55"
                            << "Online 00:01:15 (Heute 01:01:15)";
    // The cycle holds 90000 seconds, or 25 hours: 96 % of 26 hours colours the line as a warning,
    // and exactly 25 of 25 hours as used up.
    QTest::newRow("warning") << false << qint64(26 * 60) << "Heute 01:01:15\n01:01:15\n#FFAA00"
                             << "Heute 01:01:15";
    QTest::newRow("used up") << false << qint64(25 * 60) << "Heute 01:01:15\n01:01:15\n#FF5555"
                             << "Heute 01:01:15";
}

void TestStatus::i3blocksAndPolybarLines()
{
    QFETCH(bool, online);
    QFETCH(qint64, allowanceMinutes);
    QFETCH(QString, i3blocks);
    QFETCH(QString, polybar);
    StatusState s = richState();
    s.online = online;
    s.today = 3675;
    // Replaces richState's plan, where 25 of 30 hours are used: 83 % is past the share and would
    // colour the idle row as a warning.
    s.plan = generalFigures(allowanceMinutes ? settingsWith(allowanceMinutes, {}) : StatistikSettings{}, Now,
                            90000, {});
    QCOMPARE(StatusFormats::i3blocks(s), i3blocks);
    QCOMPARE(StatusFormats::polybar(s), polybar);
}

QTEST_GUILESS_MAIN(TestStatus)
#include "tst_status.moc"
