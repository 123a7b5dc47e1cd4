/*
 * Drives a stopwatch through a rig with a clock set by hand, then reads back the files it leaves
 * in the program directory. An online tick begins a period and an offline tick or stop() ends it;
 * meanwhile a checkpoint goes into the temporary file, which gives way to a log line at the end.
 * Write failures are brought about by a folder placed where a file belongs, after which the tests
 * look at the state, the waiting line and later writes. Each test builds its own Rig, so nothing
 * carries over from one to the next.
 */
#include "core/ErrorReport.h"
#include "core/TextConversions.h"
#include "tests/support/StopwatchRig.h"

#include <QDir>
#include <QTest>

using namespace StopwatchRig;

enum class Then { NextPeriodEnds, NextCheckpoint, Shutdown };
// Lets Then be used as a column type in the test data table and be fetched back with QFETCH.
Q_DECLARE_METATYPE(Then)

// What the stopwatch writes while a period runs and when it ends, and how it gets through
// writes that fail.
class TestStopwatchFiles : public QObject
{
    Q_OBJECT

private slots:
    void checkpointIsWrittenOnThe61stCountedTick_data();
    void checkpointIsWrittenOnThe61stCountedTick();
    void checkpointIsRewrittenEvery61Ticks();
    void entryReplacesTheCheckpoint();
    void failedEntryStillEndsThePeriod();
    void unwrittenEntryGoesWithTheNextLine_data();
    void unwrittenEntryGoesWithTheNextLine();
    void failedRefreshDoesNotStopCountingOrCheckpoints();
    void failedStopInATickStillStartsTheNewPeriod();
    void checkpointThatCannotBeWrittenIsReportedOncePerMinute();
};

void TestStopwatchFiles::checkpointIsWrittenOnThe61stCountedTick_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("checkpoint");

    // The two rows sit on either side of the limit, so a checkpoint that comes one tick early or
    // one tick late fails.
    QTest::newRow("60 counted ticks") << Stopwatch::TicksPerCheckpoint - 1 << false;
    QTest::newRow("61 counted ticks") << Stopwatch::TicksPerCheckpoint << true;
}

void TestStopwatchFiles::checkpointIsWrittenOnThe61stCountedTick()
{
    QFETCH(int, ticks);
    QFETCH(bool, checkpoint);

    Rig rig;
    rig.ticks(ticks, online());
    QCOMPARE(QFile::exists(rig.dir.tmpPath()), checkpoint);
    if (checkpoint) {
        // The two bytes of line ending are cut off first, as they would otherwise stay on
        // Kommentar, the last field.
        const TLogEintrag e =
            TLogEintrag::fromLine(QString::fromUtf8(readFile(rig.dir.tmpPath()).chopped(2)));
        QCOMPARE(e.Dauer, QStringLiteral("00:01:00"));
        QCOMPARE(e.Stoppzeit, timeText(toDateTime(rig.clock.now())));
        QCOMPARE(e.Kommentar, QStringLiteral("DFÜ: Provider"));
    }
    // Only a period that has ended may reach the log; a checkpoint must not create it.
    QVERIFY(!QFile::exists(rig.dir.logPath()));
}

void TestStopwatchFiles::checkpointIsRewrittenEvery61Ticks()
{
    Rig rig;
    rig.ticks(Stopwatch::TicksPerCheckpoint, online());
    const QByteArray first = readFile(rig.dir.tmpPath());
    // Sixty more ticks, 121 in all, must leave the file as it was; the 122nd rewrites it and sets
    // TickCount back to 0.
    rig.ticks(Stopwatch::TicksPerCheckpoint - 1, online());
    QCOMPARE(readFile(rig.dir.tmpPath()), first);
    rig.tick(online());
    QVERIFY(readFile(rig.dir.tmpPath()) != first);
    QCOMPARE(rig.watch.state().TickCount, 0);
}

void TestStopwatchFiles::entryReplacesTheCheckpoint()
{
    Rig rig;
    // 70 ticks are past the 61st, so there is a checkpoint for the ending period to remove.
    rig.ticks(70, online());
    QVERIFY(QFile::exists(rig.dir.tmpPath()));
    rig.tick(Offline);
    QVERIFY(!QFile::exists(rig.dir.tmpPath()));
    QCOMPARE(rig.entries().size(), 1);
}

void TestStopwatchFiles::failedEntryStillEndsThePeriod()
{
    Rig rig;
    rig.ticks(65, online());
    QVERIFY(QDir().mkdir(rig.dir.logPath())); // the log cannot be opened for appending

    // stop() has to pass the error on and still finish its work: the state is no longer running
    // and the view has been told so. Otherwise a full disk would leave a period that cannot be
    // ended.
    QVERIFY_THROWS_EXCEPTION(IoError, rig.watch.stop());
    QVERIFY(!rig.watch.state().Running);
    QCOMPARE(rig.view.timing.last(), false);
    // The checkpoint keeps the period for the next start.
    QVERIFY(QFile::exists(rig.dir.tmpPath()));
}

void TestStopwatchFiles::unwrittenEntryGoesWithTheNextLine_data()
{
    QTest::addColumn<Then>("then");
    QTest::addColumn<QStringList>("comments");

    QTest::newRow("the next period ends") << Then::NextPeriodEnds << QStringList{"DFÜ: voll", "DFÜ: frei"};
    QTest::newRow("the next checkpoint is due") << Then::NextCheckpoint << QStringList{"DFÜ: voll"};
    QTest::newRow("the program ends while idle") << Then::Shutdown << QStringList{"DFÜ: voll"};
}

// The first period fails to reach the log and is held back. Each row then offers another occasion
// for writing it, and the line must arrive with its own duration and start time, not those of the
// moment it is finally written.
void TestStopwatchFiles::unwrittenEntryGoesWithTheNextLine()
{
    QFETCH(Then, then);

    Rig rig;
    rig.ticks(65, online(QStringLiteral("voll")));
    QVERIFY(QDir().mkdir(rig.dir.logPath())); // as good as a full disk: the line cannot go in
    rig.clock.advanceMs(Stopwatch::TickMs);
    QVERIFY_THROWS_EXCEPTION(IoError, rig.watch.tick(Offline));
    // Taken after the failed end and before anything else runs, because the next period overwrites
    // Elapsed.
    const QString dauer = durationText(rig.watch.state().Elapsed);
    const QByteArray checkpoint = readFile(rig.dir.tmpPath());
    QVERIFY(!checkpoint.isEmpty());
    QVERIFY(QDir().rmdir(rig.dir.logPath())); // space again

    switch (then) {
    case Then::NextPeriodEnds:
        // The second period ends as well, so both lines are expected, the older one first.
        rig.ticks(3, online(QStringLiteral("frei")));
        rig.tick(Offline);
        break;
    case Then::NextCheckpoint:
        // The second period is still running when its checkpoint falls due, so the log gains only
        // the line held back.
        rig.ticks(Stopwatch::TicksPerCheckpoint, online(QStringLiteral("frei")));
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
        // After the checkpoint row the file exists again, but for the period "frei"; "voll" in it
        // would bring the first period into the log twice.
        QVERIFY(!readFile(rig.dir.tmpPath()).contains("voll"));
    }
}

void TestStopwatchFiles::failedRefreshDoesNotStopCountingOrCheckpoints()
{
    Rig rig;
    rig.view.failRefresh = true;
    for (int i = 0; i < Stopwatch::TicksPerCheckpoint; ++i) {
        rig.clock.advanceMs(Stopwatch::TickMs);
        // The view fails on every tick, the first included, so the count and the checkpoint must
        // not depend on the refresh succeeding.
        QVERIFY_THROWS_EXCEPTION(ConvertError, rig.watch.tick(online()));
    }
    QCOMPARE_GE(rig.elapsed(), qint64(Stopwatch::TicksPerCheckpoint - 1));
    QVERIFY(QFile::exists(rig.dir.tmpPath()));
}

void TestStopwatchFiles::failedStopInATickStillStartsTheNewPeriod()
{
    Rig rig;
    // A manual period survives offline ticks; the link coming up is what ends it, and the same
    // tick begins the link's period.
    rig.watch.start();
    rig.ticks(2, Offline);
    QVERIFY(QDir().mkdir(rig.dir.logPath()));
    rig.clock.advanceMs(Stopwatch::TickMs);
    QVERIFY_THROWS_EXCEPTION(IoError, rig.watch.tick(online()));
    QVERIFY(rig.watch.state().Running);
    QCOMPARE(rig.watch.state().Comment, QStringLiteral("DFÜ: Provider"));
    // The new period counts from its own beginning: the two ticks of the manual period are not
    // carried into it.
    QCOMPARE(rig.elapsed(), qint64(1));
}

void TestStopwatchFiles::checkpointThatCannotBeWrittenIsReportedOncePerMinute()
{
    Rig rig;
    rig.ticks(5, online());
    // The checkpoint cannot be written: its temporary file's name is taken by a folder.
    QVERIFY(QDir().mkdir(rig.dir.tmpPath() + QStringLiteral(".new")));
    auto timerTick = [&] {
        rig.clock.advanceMs(Stopwatch::TickMs);
        runReported(rig.messages, [&] { rig.watch.tick(online()); });
    };
    // 5 ticks before the folder was made and 56 here make 61, so just the last of them tries to
    // write.
    for (int i = 0; i < 56; ++i) {
        timerTick(); // the 61st fails
    }
    QCOMPARE(rig.messages.errors.size(), 1);
    // 122 ticks are two more rounds of 61, which adds two errors to the first.
    for (int i = 0; i < 122; ++i) {
        timerTick();
    }
    // Tried, and failed, again a minute later each time, not every second; counting went on.
    QCOMPARE(rig.messages.errors.size(), 3);
    QCOMPARE_GE(rig.elapsed(), qint64(61 + 120));
}

QTEST_GUILESS_MAIN(TestStopwatchFiles)
#include "tst_stopwatchfiles.moc"
