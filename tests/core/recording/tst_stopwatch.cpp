/*
 * Drives a stopwatch through link polls and start, stop and shutdown calls, then checks the state
 * it reports and the entries it logs. Every test builds its own Rig, which holds the stopwatch, a
 * clock moved by the test, the files and the collected messages, so tests share no state. A period
 * opens on start() or on the poll that first finds a link, counts up while ticks arrive, and
 * becomes an entry when it ends. rig.tick moves the clock and polls in one step; tests that need
 * an exact time step move the clock themselves and call watch.tick. Two tests place a FakeDatabase
 * between the ended period and the text log.
 */
#include "core/TextConversions.h"
#include "tests/support/StopwatchRig.h"

#include <QTest>

using namespace StopwatchRig;

namespace {

enum Event { PollNone, PollOne, StartButton, StoppButton };
// The first word says whether a period runs, the second whether the last poll saw a link.
// TimingOffline is therefore a period started by hand.
enum Setup { IdleOffline, TimingOffline, TimingOnline, IdleOnline };

// Reaches each setup through the public calls alone, starting from a fresh rig. IdleOnline has to
// end a running period to get there, so it leaves one entry in the log; the caller counts entries
// only after this returns.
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

// Lets the enum be a test data column. The macro specializes a Qt template, so it stands at file
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Event)
Q_DECLARE_METATYPE(Setup)

// The state machine over links and buttons, the counted seconds, and where a period goes.
class TestStopwatch : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus _data: the latter fills the table,
    // and the former then runs once per row. Renaming one of a pair without the other breaks the
    // link.
    void stateTableHolds_data();
    void stateTableHolds();
    void firstTickOfADetectedLinkCountsOneSecond();
    void entryNameGoesIntoTheCommentUnchanged();
    void manualPeriodEndsWhenALinkComesUp();
    void stoppingWhileOnlineStartsNothingUntilTheNextLink();
    void failedPollsChangeNothing();
    void linksOverlappingAreOnePeriodNamedAfterTheFirst();
    void elapsedFollowsRealTimeOverAnHourOf990MsTicks();
    void lateTickCatchesUp();
    void periodOf25HoursKeepsItsHours();
    void elapsedIsKeptAfterStop();
    void databaseDecidesWhereThePeriodGoes_data();
    void databaseDecidesWhereThePeriodGoes();
    void thePeriodIsOnDiskBeforeTheDatabaseIsAsked_data();
    void thePeriodIsOnDiskBeforeTheDatabaseIsAsked();
    void shutdownLogsTheRunningPeriod();
    void aPeriodAcrossASleepEndsAtTheLastTickBeforeIt_data();
    void aPeriodAcrossASleepEndsAtTheLastTickBeforeIt();
};

// Crosses each setup with the events that matter for it. newEntries counts only what the event
// itself adds to the log. The comment outlives its period: after a stop the state still shows the
// last one, so the idle online rows expect the provider's name with nothing running.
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
    QTest::newRow("timing offline, link up")
        << TimingOffline << PollOne << true << true << 1 << "DFÜ: Provider";
    QTest::newRow("timing offline, Stopp")
        << TimingOffline << StoppButton << false << false << 1 << "manuell";
    QTest::newRow("timing offline, no link") << TimingOffline << PollNone << true << false << 0 << "manuell";
    QTest::newRow("timing online, link gone")
        << TimingOnline << PollNone << false << false << 1 << "DFÜ: Provider";
    QTest::newRow("timing online, Stopp")
        << TimingOnline << StoppButton << false << true << 1 << "DFÜ: Provider";
    QTest::newRow("timing online, link still up")
        << TimingOnline << PollOne << true << true << 0 << "DFÜ: Provider";
    QTest::newRow("idle online, link gone")
        << IdleOnline << PollNone << false << false << 0 << "DFÜ: Provider";
    // A start by hand is named "manuell" even while a link is up, and that link does not take the
    // period over.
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
    // Taken after arrange, because IdleOnline has already logged one entry; the table expects 0
    // new ones there.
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
    // QTEST needs the exact type of the column. The list size is wider than int, hence the cast.
    QTEST(int(rig.entries().size() - before), "newEntries");
    QTEST(s.Comment, "comment");
    // A tick that keeps a period running counts a second; any other event counts nothing more.
    if (setup != IdleOffline && setup != IdleOnline && s.Running && (event == PollNone || event == PollOne) &&
        rig.entries().size() == before) {
        QCOMPARE(rig.elapsed(), elapsedBefore + 1);
    }
    // No row involves a failure, so no transition may put up a message.
    QVERIFY(rig.messages.messages.isEmpty());
}

// The poll that finds the link already counts as second 1, although the start time is that same
// moment. Later counts follow from this: five online ticks give 5, not 4.
void TestStopwatch::firstTickOfADetectedLinkCountsOneSecond()
{
    Rig rig;
    rig.tick(online());
    QCOMPARE(rig.elapsed(), qint64(1));
    QCOMPARE(rig.watch.state().StartTime, toDateTime(rig.clock.now()));
}

// The name holds a semicolon, a space and quotes, and must reach Kommentar without being cut or
// escaped. One tick plus four make the 5 seconds.
void TestStopwatch::entryNameGoesIntoTheCommentUnchanged()
{
    Rig rig;
    rig.tick(online(QStringLiteral("my;isp 'x'")));
    rig.ticks(4, online(QStringLiteral("my;isp 'x'")));
    rig.tick(Offline);

    const QList<TLogEintrag> entries = rig.entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].Kommentar, QStringLiteral("DFÜ: my;isp 'x'"));
    QCOMPARE(entries[0].Dauer, QStringLiteral("00:00:05"));
}

// The tick that sees the link closes the manual period and opens the link's own, so the stop time
// of one equals the start time of the other. That tick counts only for the new period: 3 seconds
// by hand, then 1 + 2 = 3 online.
void TestStopwatch::manualPeriodEndsWhenALinkComesUp()
{
    Rig rig;
    rig.watch.start();
    rig.ticks(3, Offline);
    rig.tick(online());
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

// A period starts on the change from no link to a link, not on a link being there. After the stop,
// five more online polls start nothing; an offline poll has to clear Connected before the next
// link counts as new.
void TestStopwatch::stoppingWhileOnlineStartsNothingUntilTheNextLink()
{
    Rig rig;
    rig.ticks(3, online());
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

// A failed poll neither starts a period nor ends one, and Connected keeps its value. Time still
// runs on in a running period: 1 tick online plus 3 failed ones give 4 seconds.
void TestStopwatch::failedPollsChangeNothing()
{
    Rig rig;
    rig.tick(Failed);
    QVERIFY(!rig.watch.state().Running);
    rig.tick(online());
    rig.ticks(3, Failed);
    QVERIFY(rig.watch.state().Running);
    QVERIFY(rig.watch.state().Connected);
    QCOMPARE(rig.elapsed(), qint64(4));
    QCOMPARE(rig.entries().size(), 0);
    rig.tick(Offline);
    QCOMPARE(rig.entries().size(), 1);
}

// Online while at least one link is up: from the first coming up to the last going down.
void TestStopwatch::linksOverlappingAreOnePeriodNamedAfterTheFirst()
{
    Rig rig;
    rig.ticks(2, online(QStringLiteral("erst")));
    // Ticks of all three phases add up, 2 + 3 + 4 = 9 seconds, and the comment stays the one set
    // when the period opened.
    rig.ticks(3, LinkPoll{true, 2, QStringLiteral("erst"), {}});
    // The first goes; the second, now the only one, keeps the period.
    rig.ticks(4, online(QStringLiteral("vpn")));
    QCOMPARE(rig.entries().size(), 0);
    rig.tick(Offline);
    const QList<TLogEintrag> entries = rig.entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].Kommentar, QStringLiteral("DFÜ: erst"));
    QCOMPARE(entries[0].Dauer, QStringLiteral("00:00:09"));
    // Two links coming up at once start one period.
    rig.tick(LinkPoll{true, 2, QStringLiteral("a"), {}});
    rig.tick(Offline);
    QCOMPARE(rig.entries().size(), 2);
    QCOMPARE(rig.entries()[1].Kommentar, QStringLiteral("DFÜ: a"));
}

// Adding one second per tick would drift. With 990 ms ticks the hour takes 3637 ticks after the
// first, so plain counting would log 3638 for about 3602 real seconds. The count has to be held to
// the clock, within one second.
void TestStopwatch::elapsedFollowsRealTimeOverAnHourOf990MsTicks()
{
    Rig rig;
    rig.tick(online());
    const qint64 linkUpMs = rig.clock.monotonicMs();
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
    // Called directly, so that exactly the 10 seconds above pass. The count jumps from 1 to 10
    // instead of adding one, and then goes on by one per tick.
    rig.watch.tick(online());
    QCOMPARE(rig.elapsed(), qint64(10));
    rig.tick(online());
    QCOMPARE(rig.elapsed(), qint64(11));
    rig.tick(online());
    QCOMPARE(rig.elapsed(), qint64(12));
}

// The duration is not wrapped at a day: 25 hours stay "25:00:00", and parseSeconds reads the same
// text back as 90000. The half second before the offline tick adds nothing.
void TestStopwatch::periodOf25HoursKeepsItsHours()
{
    Rig rig;
    rig.tick(online());
    rig.clock.advanceMs(25 * 3600 * 1000);
    rig.watch.tick(online());
    rig.clock.advanceMs(500);
    rig.watch.tick(Offline);

    const TLogEintrag e = rig.entries().at(0);
    QCOMPARE(e.Dauer, QStringLiteral("25:00:00"));
    QCOMPARE(parseSeconds(e.Dauer), qint64(25 * 3600));
}

// The count stays readable after the stop, and idle ticks leave it at 7. Only the next start
// resets it, to 0 and not to 1, since no tick has been counted yet.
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

// databaseRows counts the calls the fake receives, so a refused insert is 1 as well. The text log
// gets the period whenever the database is off or fails, whatever textLog says, and never twice.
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
    // Long enough to pass the checkpoint, which falls due on the 61st counted tick. With fewer
    // ticks the check for a leftover file would prove nothing.
    rig.ticks(70, online());
    rig.tick(Offline);

    QTEST(int(db.calls.size()), "databaseRows");
    QTEST(int(rig.entries().size()), "textLines");
    // Wherever the period went, no stale checkpoint is left to be moved into the log later.
    QVERIFY(!QFile::exists(rig.dir.tmpPath()));
}

void TestStopwatch::thePeriodIsOnDiskBeforeTheDatabaseIsAsked_data()
{
    QTest::addColumn<bool>("textLog");
    QTest::addColumn<bool>("stores");
    QTest::addColumn<int>("textLines");

    QTest::newRow("text log, stored") << true << true << 1;
    QTest::newRow("text log, not stored") << true << false << 1;
    QTest::newRow("database only, stored") << false << true << 0;
    QTest::newRow("database only, not stored") << false << false << 1;
}

// A program killed while the server has not answered yet still finds the period at its next start.
void TestStopwatch::thePeriodIsOnDiskBeforeTheDatabaseIsAsked()
{
    QFETCH(bool, textLog);
    QFETCH(bool, stores);

    Rig rig;
    FakeDatabase db;
    db.textLog = textLog;
    db.stores = stores;
    db.answersAtOnce = false;
    QList<TLogEintrag> logged;
    QByteArray checkpoint;
    // Runs at the moment the stopwatch hands over the period and copies both files as they are
    // then, before an answer exists. Reading them after the tick would not show the order.
    db.asked = [&] {
        logged = rig.entries();
        checkpoint = readFile(rig.dir.tmpPath());
    };
    rig.watch.setDatabase(&db);
    rig.ticks(70, online());
    rig.tick(Offline);
    QCOMPARE(db.calls.size(), 1);

    // With the text log on, the line is already in the log; otherwise the checkpoint has to carry
    // it. value(0) gives an empty entry for an empty list, so a missing line fails a comparison
    // instead of stopping the program.
    const TLogEintrag held =
        textLog ? logged.value(0) : TLogEintrag::fromLine(QString::fromUtf8(checkpoint).trimmed());
    QCOMPARE(logged.size(), textLog ? 1 : 0);
    QVERIFY(textLog == checkpoint.isEmpty());
    // Not 70: from the first to the last of 70 ticks only 69 × 0.99 = 68.31 seconds pass, and the
    // count follows the clock.
    QCOMPARE(held.Dauer, QStringLiteral("00:01:09"));
    QCOMPARE(held.Kommentar, QStringLiteral("DFÜ: Provider"));

    // The answer settles where the period stays. If it was stored, or its line is in the log
    // already, nothing is added; if it was refused with the text log off, the line goes into the
    // log now. The checkpoint goes in each case.
    db.answer();
    QTEST(int(rig.entries().size()), "textLines");
    // The log stays empty when only the database takes the period, and constLast needs a list with
    // an element.
    if (!rig.entries().isEmpty()) {
        QCOMPARE(rig.entries().constLast().Dauer, held.Dauer);
    }
    QVERIFY(!QFile::exists(rig.dir.tmpPath()));
}

// The second call finds no running period and must not log the first one again.
void TestStopwatch::shutdownLogsTheRunningPeriod()
{
    Rig rig;
    rig.watch.start();
    rig.ticks(4, Offline);
    rig.watch.shutdown();
    QCOMPARE(rig.entries().size(), 1);
    rig.watch.shutdown();
    QCOMPARE(rig.entries().size(), 1);
}

// The tests need no GUI, so a core application is enough. The moc output is included because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestStopwatch)
#include "tst_stopwatch.moc"

void TestStopwatch::aPeriodAcrossASleepEndsAtTheLastTickBeforeIt_data()
{
    QTest::addColumn<bool>("manual");
    QTest::addColumn<qint64>("sleptMs");
    QTest::addColumn<bool>("linkAfter");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("runningAfter");

    QTest::newRow("link still up after waking: a new period") << false << 3'600'000LL << true << 1 << true;
    QTest::newRow("link gone after waking") << false << 3'600'000LL << false << 1 << false;
    QTest::newRow("manual period: not started again") << true << 60'000LL << false << 1 << false;
    QTest::newRow("manual period, a link up after waking") << true << 60'000LL << true << 1 << true;
    QTest::newRow("half a second is no sleep") << false << 500LL << true << 0 << true;
}

void TestStopwatch::aPeriodAcrossASleepEndsAtTheLastTickBeforeIt()
{
    QFETCH(bool, manual);
    QFETCH(qint64, sleptMs);
    QFETCH(bool, linkAfter);
    QFETCH(bool, runningAfter);
    Rig rig;
    if (manual) {
        rig.watch.start();
    }
    // Ten ticks give 10 seconds either way: the manual period starts before its first tick at 0,
    // the other on its first tick at 1.
    rig.ticks(10, manual ? Offline : online());
    const QDateTime lastTick = rig.clock.now();
    // Read before the sleep, because a period opened on waking puts its own start time into the
    // state.
    const QDateTime started = toQDateTime(rig.watch.state().StartTime);
    // Not the same as advanceMs, whose jump of 10 seconds is counted in full in lateTickCatchesUp.
    // Here a long gap ends the period.
    rig.clock.sleepMs(sleptMs);
    rig.tick(linkAfter ? online(QStringLiteral("wieder")) : Offline);

    const QList<TLogEintrag> entries = rig.entries();
    QTEST(int(entries.size()), "entries");
    QCOMPARE(rig.watch.state().Running, runningAfter);
    // Only the half-second row gets here: the period runs on, and the tick after the gap makes 10
    // into 11.
    if (entries.isEmpty()) {
        QCOMPARE(rig.elapsed(), qint64(11));
        return;
    }
    QCOMPARE(entries[0].Kommentar, manual ? QStringLiteral("manuell") : QStringLiteral("DFÜ: Provider"));
    QCOMPARE(entries[0].Startzeit, timeText(toDateTime(started)));
    QCOMPARE(entries[0].Stoppzeit, timeText(toDateTime(lastTick)));
    QCOMPARE(entries[0].Dauer, QStringLiteral("00:00:10"));
    if (runningAfter) {
        QCOMPARE(rig.watch.state().Comment, QStringLiteral("DFÜ: wieder"));
        // The new period begins with the waking tick, so the time asleep is in neither period.
        QCOMPARE(rig.elapsed(), qint64(1));
    }
}
