/*
 * Drives a Stopwatch with a simulated clock and hand-made link polls, and checks what it shows,
 * counts and writes. A Rig holds the watch with its clock, log files and view; a test calls start,
 * stop, tick or shutdown on it and then reads the state or the files. A period that runs long
 * enough leaves a checkpoint in the tmp file, which goes once the period's end is logged. Time
 * passes only when a test advances the clock, so that has to happen before the tick that should
 * see it.
 */
#include "core/ErrorReport.h"
#include "core/Errors.h"
#include "core/LogLine.h"
#include "core/Stopwatch.h"
#include "core/TextConversions.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTest>

#include <memory>

namespace {

// Keeps each call for the tests to look at; with failRefresh set, a refresh is counted first and
// then throws.
class FakeView : public StopwatchView
{
public:
    void showTiming(bool running) override { timing.append(running); }
    void update_display() override
    {
        ++refreshes;
        if (failRefresh) {
            throw ConvertError(QStringLiteral("'x' ist keine gültige Uhrzeit"));
        }
    }
    QList<bool> timing;
    int refreshes = 0;
    bool failRefresh = false;
};

// Stands in for the database. periods gets an entry for each attempt, stored or not, so a failed
// insert still counts as one row in the table below.
class FakeDatabase : public DatabaseLogging
{
public:
    bool useDatabase() const override { return use; }
    bool alsoTextLog() const override { return textLog; }
    bool log_period(const QString& comment, DateTime, DateTime) override
    {
        periods << comment;
        if (!stores) {
            use = false; // a failed insert switches database logging off
        }
        return stores;
    }
    bool use = true;
    bool textLog = false;
    bool stores = true;
    QStringList periods;
};

// In order: whether the poll worked, how many links it found, the name of the link. Offline is a
// successful poll without links and can end a period; Failed says nothing about the link.
const LinkPoll Offline{true, 0, {}};
const LinkPoll Failed{false, 0, {}};
LinkPoll online(const QString& name = QStringLiteral("Provider"))
{
    return {true, 1, name};
}

// A program folder with a stopwatch on it; the clock moves 990 ms before every tick.
struct Rig
{
    // The order of the members matters: files needs dir and messages, and watch needs clock, files
    // and view, so they are built first and destroyed last.
    ProgramDir dir;
    TestClock clock;
    RecordingMessages messages;
    FakeView view;
    LogFiles files{dir.programPath, messages};
    Stopwatch watch{clock, files, view};

    // Clock first, then the tick. 990 ms per tick is less than the second a tick stands for, so
    // counting has to keep to the clock.
    void tick(const LinkPoll& poll)
    {
        clock.advanceMs(990);
        watch.tick(poll);
    }
    void ticks(int n, const LinkPoll& poll)
    {
        for (int i = 0; i < n; ++i) {
            tick(poll);
        }
    }
    // The log's lines end in \r\n: splitting at \n leaves a \r to chop and an empty piece after
    // the last line to skip. A log not yet written gives an empty list.
    QList<TLogEintrag> entries() const
    {
        QList<TLogEintrag> result;
        for (const QByteArray& line : readFile(dir.logPath()).split('\n')) {
            if (!line.isEmpty()) {
                result << TLogEintrag::fromLine(QString::fromUtf8(line.chopped(1)));
            }
        }
        return result;
    }
    qint64 elapsed() const { return toSeconds(watch.state().Elapsed); }
};

enum Event { PollNone, PollOne, StartButton, StoppButton };
enum Setup { IdleOffline, TimingOffline, TimingOnline, IdleOnline };

// Reaches each state through public calls only. IdleOnline needs a stop while the link is up,
// which also leaves one log line behind.
void arrange(Rig& rig, Setup setup)
{
    switch (setup) {
    case IdleOffline:
        break;
    case TimingOffline:
        rig.watch.start();
        rig.tick(Offline);
        break;
    case TimingOnline:
        rig.tick(online());
        break;
    case IdleOnline:
        rig.tick(online());
        rig.watch.stop();
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Event)
Q_DECLARE_METATYPE(Setup)

class TestStopwatch : public QObject
{
    Q_OBJECT

private slots:
    void stateTableHolds_data();
    void stateTableHolds();
    void firstTickOfADetectedLinkCountsOneSecond();
    void entryNameGoesIntoTheCommentUnchanged();
    void manualPeriodEndsWhenALinkComesUp();
    void stoppingWhileOnlineStartsNothingUntilTheNextLink();
    void failedOrCrowdedPollsChangeNothing();
    void checkpointIsWrittenOnThe61stCountedTick_data();
    void checkpointIsWrittenOnThe61stCountedTick();
    void checkpointIsRewrittenEvery61Ticks();
    void entryReplacesTheCheckpoint();
    void elapsedFollowsRealTimeOverAnHourOf990MsTicks();
    void lateTickCatchesUp();
    void periodOf25HoursKeepsItsHours();
    void elapsedIsKeptAfterStop();
    void failedEntryStillEndsThePeriod();
    void unwrittenEntryGoesWithTheNextLine_data();
    void unwrittenEntryGoesWithTheNextLine();
    void failedRefreshDoesNotStopCountingOrCheckpoints();
    void failedStopInATickStillStartsTheNewPeriod();
    void reentrantTicksKeepCountingWithOneBox();
    void databaseDecidesWhereThePeriodGoes_data();
    void databaseDecidesWhereThePeriodGoes();
    void shutdownLogsTheRunningPeriod();
};

void TestStopwatch::stateTableHolds_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Event>("event");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("newEntries");
    QTest::addColumn<QString>("comment");

    QTest::newRow("idle offline, link up") << IdleOffline << PollOne << true << true << 0 << "DFÜ: Provider";
    QTest::newRow("idle offline, Start") << IdleOffline << StartButton << true << false << 0 << "manuell";
    QTest::newRow("idle offline, no link") << IdleOffline << PollNone << false << false << 0 << "";
    // The tick that sees the link closes the manual period, one new entry, and opens the next, so
    // the comment is already the new one.
    QTest::newRow("timing offline, link up")
        << TimingOffline << PollOne << true << true << 1 << "DFÜ: Provider";
    QTest::newRow("timing offline, Stopp")
        << TimingOffline << StoppButton << false << false << 1 << "manuell";
    QTest::newRow("timing offline, no link") << TimingOffline << PollNone << true << false << 0 << "manuell";
    QTest::newRow("timing online, link gone")
        << TimingOnline << PollNone << false << false << 1 << "DFÜ: Provider";
    // Stopp ends the period but not the link: Connected stays true, and the comment stays as well.
    QTest::newRow("timing online, Stopp")
        << TimingOnline << StoppButton << false << true << 1 << "DFÜ: Provider";
    QTest::newRow("timing online, link still up")
        << TimingOnline << PollOne << true << true << 0 << "DFÜ: Provider";
    QTest::newRow("idle online, link gone")
        << IdleOnline << PollNone << false << false << 0 << "DFÜ: Provider";
    QTest::newRow("idle online, Start") << IdleOnline << StartButton << true << true << 0 << "manuell";
    QTest::newRow("idle online, link still up")
        << IdleOnline << PollOne << false << true << 0 << "DFÜ: Provider";
}

void TestStopwatch::stateTableHolds()
{
    QFETCH(Setup, setup);
    QFETCH(Event, event);

    Rig rig;
    arrange(rig, setup);
    // Counted after arrange, so only entries of the event itself are compared; IdleOnline already
    // has one here.
    const int before = rig.entries().size();
    const qint64 elapsedBefore = rig.elapsed();
    switch (event) {
    case PollNone:
        rig.tick(Offline);
        break;
    case PollOne:
        rig.tick(online());
        break;
    case StartButton:
        rig.watch.start();
        break;
    case StoppButton:
        rig.watch.stop();
        break;
    }

    const StopwatchState& s = rig.watch.state();
    QTEST(s.Running, "running");
    QTEST(s.Connected, "connected");
    QTEST(int(rig.entries().size() - before), "newEntries");
    QTEST(s.Comment, "comment");
    QCOMPARE(rig.view.timing.isEmpty() ? false : rig.view.timing.last(), s.Running);
    // A tick that keeps a period running counts a second; any other event counts nothing more.
    if (setup != IdleOffline && setup != IdleOnline && s.Running && (event == PollNone || event == PollOne) &&
        rig.entries().size() == before) {
        QCOMPARE(rig.elapsed(), elapsedBefore + 1);
    }
    QVERIFY(rig.messages.messages.isEmpty());
}

void TestStopwatch::firstTickOfADetectedLinkCountsOneSecond()
{
    Rig rig;
    rig.tick(online());
    // The detecting tick counts at once, although no time has passed since the start time it sets.
    QCOMPARE(rig.elapsed(), qint64(1));
    QCOMPARE(rig.view.refreshes, 1);
    QCOMPARE(rig.watch.state().StartTime, toDateTime(rig.clock.now()));
}

void TestStopwatch::entryNameGoesIntoTheCommentUnchanged()
{
    Rig rig;
    // The semicolon also separates the log's fields; the comment is the last field and has to come
    // back whole. Five ticks online make 5 s, and the Offline tick adds none.
    rig.tick(online(QStringLiteral("my;isp 'x'")));
    rig.ticks(4, online(QStringLiteral("my;isp 'x'")));
    rig.tick(Offline);

    const QList<TLogEintrag> entries = rig.entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].Kommentar, QStringLiteral("DFÜ: my;isp 'x'"));
    QCOMPARE(entries[0].Dauer, QStringLiteral("00:00:05"));
}

void TestStopwatch::manualPeriodEndsWhenALinkComesUp()
{
    Rig rig;
    rig.watch.start();
    rig.ticks(3, Offline);
    rig.tick(online());
    // Taken before the clock moves on: the same moment must end the manual entry and start the
    // link's, with no gap between them.
    const QString detected = timeText(toDateTime(rig.clock.now()));
    rig.ticks(2, online());
    rig.tick(Offline);

    const QList<TLogEintrag> entries = rig.entries();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0].Kommentar, QStringLiteral("manuell"));
    QCOMPARE(entries[0].Dauer, QStringLiteral("00:00:03"));
    QCOMPARE(entries[0].Stoppzeit, detected);
    QCOMPARE(entries[1].Kommentar, QStringLiteral("DFÜ: Provider"));
    QCOMPARE(entries[1].Startzeit, detected);
    QCOMPARE(entries[1].Dauer, QStringLiteral("00:00:03"));
}

void TestStopwatch::stoppingWhileOnlineStartsNothingUntilTheNextLink()
{
    Rig rig;
    rig.ticks(3, online());
    // Connected stays set after this stop, so further online polls are no new link. Only an
    // Offline poll clears it and lets the next link start a period.
    rig.watch.stop();
    rig.ticks(5, online());
    QVERIFY(!rig.watch.state().Running);
    rig.tick(Offline);
    QVERIFY(!rig.watch.state().Connected);
    QCOMPARE(rig.entries().size(), 1);
    rig.tick(online(QStringLiteral("again")));
    QVERIFY(rig.watch.state().Running);
    QCOMPARE(rig.watch.state().Comment, QStringLiteral("DFÜ: again"));
}

void TestStopwatch::failedOrCrowdedPollsChangeNothing()
{
    Rig rig;
    rig.tick(Failed);
    QVERIFY(!rig.watch.state().Running);
    rig.tick(online());
    // Two links do not fit the one record: the poll fails and the period just goes on.
    rig.ticks(3, LinkPoll{false, 2, QStringLiteral("other")});
    QVERIFY(rig.watch.state().Running);
    QVERIFY(rig.watch.state().Connected);
    QCOMPARE(rig.elapsed(), qint64(4));
    QCOMPARE(rig.entries().size(), 0);
}

void TestStopwatch::checkpointIsWrittenOnThe61stCountedTick_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("checkpoint");

    QTest::newRow("60 counted ticks") << 60 << false;
    QTest::newRow("61 counted ticks") << 61 << true;
}

void TestStopwatch::checkpointIsWrittenOnThe61stCountedTick()
{
    QFETCH(int, ticks);
    QFETCH(bool, checkpoint);

    Rig rig;
    rig.ticks(ticks, online());
    QCOMPARE(QFile::exists(rig.dir.tmpPath()), checkpoint);
    if (checkpoint) {
        const TLogEintrag e =
            TLogEintrag::fromLine(QString::fromUtf8(readFile(rig.dir.tmpPath()).chopped(2)));
        // The 61st tick writes a duration of one minute, while the log stays untouched until the
        // period ends.
        QCOMPARE(e.Dauer, QStringLiteral("00:01:00"));
        QCOMPARE(e.Stoppzeit, timeText(toDateTime(rig.clock.now())));
        QCOMPARE(e.Kommentar, QStringLiteral("DFÜ: Provider"));
    }
    QVERIFY(!QFile::exists(rig.dir.logPath()));
}

void TestStopwatch::checkpointIsRewrittenEvery61Ticks()
{
    Rig rig;
    rig.ticks(61, online());
    const QByteArray first = readFile(rig.dir.tmpPath());
    // Ticks 62 to 121 leave the file alone; the 122nd writes it again and sets TickCount back to
    // 0.
    rig.ticks(60, online());
    QCOMPARE(readFile(rig.dir.tmpPath()), first);
    rig.tick(online());
    QVERIFY(readFile(rig.dir.tmpPath()) != first);
    QCOMPARE(rig.watch.state().TickCount, 0);
}

void TestStopwatch::entryReplacesTheCheckpoint()
{
    Rig rig;
    rig.ticks(70, online());
    QVERIFY(QFile::exists(rig.dir.tmpPath()));
    rig.tick(Offline);
    QVERIFY(!QFile::exists(rig.dir.tmpPath()));
    QCOMPARE(rig.entries().size(), 1);
}

void TestStopwatch::elapsedFollowsRealTimeOverAnHourOf990MsTicks()
{
    Rig rig;
    rig.tick(online());
    const qint64 linkUpMs = rig.clock.monotonicMs();
    // At 990 ms, 3637 ticks fill the hour. One second per tick would log about 36 s too much,
    // beyond the 1 s allowed below.
    while (rig.clock.monotonicMs() - linkUpMs < 3600 * 1000) {
        rig.tick(online());
    }
    rig.tick(Offline);
    // From the tick that saw the link to the tick that saw it gone.
    const double realSeconds = (rig.clock.monotonicMs() - linkUpMs) / 1000.0;

    const qint64 logged = parseSeconds(rig.entries().at(0).Dauer);
    QVERIFY2(qAbs(logged - realSeconds) <= 1.0,
             qPrintable(QStringLiteral("%1 %2").arg(logged).arg(realSeconds)));
}

void TestStopwatch::lateTickCatchesUp()
{
    Rig rig;
    rig.tick(online());
    rig.clock.advanceMs(10'000); // the system was busy or suspended
    rig.watch.tick(online());
    // 10 s after the first tick gives 10, not 11: the second counted at once is caught up with and
    // not added on top.
    QCOMPARE(rig.elapsed(), qint64(10));
    rig.tick(online());
    QCOMPARE(rig.elapsed(), qint64(11));
    rig.tick(online());
    QCOMPARE(rig.elapsed(), qint64(12));
}

void TestStopwatch::periodOf25HoursKeepsItsHours()
{
    Rig rig;
    rig.tick(online());
    rig.clock.advanceMs(25 * 3600 * 1000);
    rig.watch.tick(online());
    rig.clock.advanceMs(500);
    rig.watch.tick(Offline);

    const TLogEintrag e = rig.entries().at(0);
    // Hours are not wrapped at 24; 25:00:00 reads back as 90,000 s. The last half second is not
    // counted.
    QCOMPARE(e.Dauer, QStringLiteral("25:00:00"));
    QCOMPARE(parseSeconds(e.Dauer), qint64(25 * 3600));
}

void TestStopwatch::elapsedIsKeptAfterStop()
{
    Rig rig;
    rig.watch.start();
    rig.ticks(7, Offline);
    rig.watch.stop();
    rig.ticks(3, Offline);
    QCOMPARE(rig.elapsed(), qint64(7));
    rig.watch.start();
    QCOMPARE(rig.elapsed(), qint64(0));
}

void TestStopwatch::failedEntryStillEndsThePeriod()
{
    Rig rig;
    rig.ticks(65, online());
    QVERIFY(QDir().mkdir(rig.dir.logPath())); // the log cannot be opened for appending

    // The exception must not leave a half-stopped watch: by the time it arrives here, state and
    // view both say stopped. The 65 ticks before have left a checkpoint.
    QVERIFY_THROWS_EXCEPTION(IoError, rig.watch.stop());
    QVERIFY(!rig.watch.state().Running);
    QCOMPARE(rig.view.timing.last(), false);
    // The checkpoint keeps the period for the next start.
    QVERIFY(QFile::exists(rig.dir.tmpPath()));
}

enum class Then { NextPeriodEnds, NextCheckpoint, Shutdown };
Q_DECLARE_METATYPE(Then)

void TestStopwatch::unwrittenEntryGoesWithTheNextLine_data()
{
    QTest::addColumn<Then>("then");
    QTest::addColumn<QStringList>("comments");

    QTest::newRow("the next period ends") << Then::NextPeriodEnds << QStringList{"DFÜ: voll", "DFÜ: frei"};
    QTest::newRow("the next checkpoint is due") << Then::NextCheckpoint << QStringList{"DFÜ: voll"};
    QTest::newRow("the program ends while idle") << Then::Shutdown << QStringList{"DFÜ: voll"};
}

// A period of 65 ticks ends while a folder blocks the log. The entry is kept back, the folder goes
// away, and each row then takes another occasion on which the entry has to be written late, ahead
// of anything newer.
void TestStopwatch::unwrittenEntryGoesWithTheNextLine()
{
    QFETCH(Then, then);

    Rig rig;
    rig.ticks(65, online(QStringLiteral("voll")));
    QVERIFY(QDir().mkdir(rig.dir.logPath())); // as good as a full disk: the line cannot go in
    rig.clock.advanceMs(990);
    QVERIFY_THROWS_EXCEPTION(IoError, rig.watch.tick(Offline));
    // The full duration, longer than the checkpoint's, which dates from the 61st tick; the late
    // line must carry this one.
    const QString dauer = durationText(rig.watch.state().Elapsed);
    const QByteArray checkpoint = readFile(rig.dir.tmpPath());
    QVERIFY(!checkpoint.isEmpty());
    QVERIFY(QDir().rmdir(rig.dir.logPath())); // space again

    switch (then) {
    case Then::NextPeriodEnds:
        // Three ticks write no checkpoint, so the old entry waits until this period ends and goes
        // in before it.
        rig.ticks(3, online(QStringLiteral("frei")));
        rig.tick(Offline);
        break;
    case Then::NextCheckpoint:
        // The 61st tick writes the old entry when its checkpoint is due; "frei" is still running
        // and has no log line yet.
        rig.ticks(61, online(QStringLiteral("frei")));
        break;
    case Then::Shutdown:
        rig.watch.shutdown();
        break;
    }

    QStringList comments;
    for (const TLogEintrag& e : rig.entries()) {
        comments << e.Kommentar;
    }
    QTEST(comments, "comments");
    const TLogEintrag first = rig.entries().at(0);
    QCOMPARE(first.Dauer, dauer);
    QCOMPARE(first.Startzeit, TLogEintrag::fromLine(QString::fromUtf8(checkpoint)).Startzeit);
    // The period is in the log once: no checkpoint of it is left to be recovered again.
    if (QFile::exists(rig.dir.tmpPath())) {
        QVERIFY(!readFile(rig.dir.tmpPath()).contains("voll"));
    }
}

void TestStopwatch::failedRefreshDoesNotStopCountingOrCheckpoints()
{
    Rig rig;
    rig.view.failRefresh = true;
    // Each tick ends in an exception from the view, yet the 61st still writes the checkpoint, so
    // neither counting nor checkpoint may depend on the refresh.
    for (int i = 0; i < 61; ++i) {
        rig.clock.advanceMs(990);
        QVERIFY_THROWS_EXCEPTION(ConvertError, rig.watch.tick(online()));
    }
    QCOMPARE_GE(rig.elapsed(), qint64(60));
    QVERIFY(QFile::exists(rig.dir.tmpPath()));
}

void TestStopwatch::failedStopInATickStillStartsTheNewPeriod()
{
    Rig rig;
    rig.watch.start();
    rig.ticks(2, Offline);
    QVERIFY(QDir().mkdir(rig.dir.logPath()));
    rig.clock.advanceMs(990);
    // One tick has two jobs here, ending the manual period and starting the link's. The error of
    // the first comes out only when the second is done and its first second counted.
    QVERIFY_THROWS_EXCEPTION(IoError, rig.watch.tick(online()));
    QVERIFY(rig.watch.state().Running);
    QCOMPARE(rig.watch.state().Comment, QStringLiteral("DFÜ: Provider"));
    QCOMPARE(rig.elapsed(), qint64(1));
}

void TestStopwatch::reentrantTicksKeepCountingWithOneBox()
{
    Rig rig;
    OncePerOpenBox boxes(rig.messages);
    rig.ticks(5, online());
    // The checkpoint cannot be written: its temporary file's name is taken by a folder.
    QVERIFY(QDir().mkdir(rig.dir.tmpPath() + QStringLiteral(".new")));
    auto timerTick = [&] {
        rig.clock.advanceMs(990);
        runReported(boxes, [&] { rig.watch.tick(online()); });
    };
    int ticksWhileOpen = 0;
    // Plays the event loop of an open error box: 120 further ticks arrive while the 61st has not
    // returned. The counter lives outside the lambda, so a second call would go on and not start
    // over.
    rig.messages.whileOpen = [&] {
        for (; ticksWhileOpen < 120; ++ticksWhileOpen) {
            timerTick();
        }
    };
    rig.ticks(55, online());
    timerTick(); // the 61st: the checkpoint fails and its box stays open for 120 ticks

    // 120 ticks are more than one round of 61, yet whatever fails in them opens no second box
    // while the first is open.
    QCOMPARE(rig.messages.errors.size(), 1);
    // 120 ticks of 990 ms while the box was open: still counted, give or take a rounding.
    QCOMPARE_GE(rig.elapsed(), qint64(61 + 118));
    rig.messages.whileOpen = nullptr;
    // The box was closed: the checkpoint is tried, and fails, again a minute later, not every second.
    for (int i = 0; i < 122; ++i) {
        timerTick();
    }
    // 122 ticks are two rounds of 61, so two more errors join the first.
    QCOMPARE(rig.messages.errors.size(), 3);
}

void TestStopwatch::databaseDecidesWhereThePeriodGoes_data()
{
    QTest::addColumn<bool>("use");
    QTest::addColumn<bool>("textLog");
    QTest::addColumn<bool>("stores");
    QTest::addColumn<int>("databaseRows");
    QTest::addColumn<int>("textLines");

    QTest::newRow("database off") << false << true << true << 0 << 1;
    QTest::newRow("database off, second box clear") << false << false << true << 0 << 1;
    QTest::newRow("database only") << true << false << true << 1 << 0;
    QTest::newRow("database and text") << true << true << true << 1 << 1;
    // The insert is tried once and fails; the line goes to the text log although textLog is off,
    // so the period is not lost.
    QTest::newRow("failed insert falls back to text") << true << false << false << 1 << 1;
    QTest::newRow("failed insert, text too") << true << true << false << 1 << 1;
}

void TestStopwatch::databaseDecidesWhereThePeriodGoes()
{
    QFETCH(bool, use);
    QFETCH(bool, textLog);
    QFETCH(bool, stores);

    Rig rig;
    FakeDatabase db;
    db.use = use;
    db.textLog = textLog;
    db.stores = stores;
    rig.watch.setDatabase(&db);
    // 70 ticks, so that a checkpoint exists in each row and its removal is put to the test even
    // when no text line is written.
    rig.ticks(70, online());
    rig.tick(Offline);

    QTEST(int(db.periods.size()), "databaseRows");
    QTEST(int(rig.entries().size()), "textLines");
    // Wherever the period went, no stale checkpoint is left to be moved into the log later.
    QVERIFY(!QFile::exists(rig.dir.tmpPath()));
}

void TestStopwatch::shutdownLogsTheRunningPeriod()
{
    Rig rig;
    rig.watch.start();
    rig.ticks(4, Offline);
    rig.watch.shutdown();
    QCOMPARE(rig.entries().size(), 1);
    // Nothing is running any more, so a second shutdown adds no line.
    rig.watch.shutdown();
    QCOMPARE(rig.entries().size(), 1);
}

QTEST_GUILESS_MAIN(TestStopwatch)
#include "tst_stopwatch.moc"
