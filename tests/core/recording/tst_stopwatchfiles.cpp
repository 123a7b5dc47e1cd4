#include "core/ErrorReport.h"
#include "core/TextConversions.h"
#include "tests/support/StopwatchRig.h"

#include <QDir>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace StopwatchRig;

enum class Then { NextPeriodEnds, NextCheckpoint, Shutdown };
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
    void failedStopInATickStillStartsTheNewPeriod();
    void checkpointThatCannotBeWrittenIsReportedOncePerMinute();
    void endedPeriodsTheLogRefusesWaitInTheCheckpoint();
    void periodsTheLogRefusedAreTriedEveryMinuteAlsoWhileIdle();
    void periodsNoFileTakesAreSaidOnceAndGoToStandardErrorAtExit();
};

namespace {

// A timer tick as the window runs it: a failure goes to the standard error report.
void timerTick(Rig& rig, const LinkPoll& poll, int n = 1)
{
    for (int i = 0; i < n; ++i) {
        rig.clock.advanceMs(Stopwatch::TickMs);
        runReported(rig.messages, [&] { rig.watch.tick(poll); });
    }
}

QList<TLogEintrag> entriesIn(const QByteArray& bytes)
{
    QList<TLogEintrag> result;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.endsWith('\r')) {
            result << TLogEintrag::fromLine(QString::fromUtf8(line.chopped(1)));
        }
    }
    return result;
}

// Kommentar and Dauer of each entry.
QStringList periodsIn(const QList<TLogEintrag>& entries)
{
    QStringList periods;
    for (const TLogEintrag& e : entries) {
        periods << e.Kommentar + QLatin1Char(' ') + e.Dauer;
    }
    return periods;
}

// The entries as the log holds them.
QByteArray makeLogEntryLines(const QList<TLogEintrag>& entries)
{
    QByteArray lines;
    for (const TLogEintrag& e : entries) {
        lines += e.toLine().toUtf8() + "\r\n";
    }
    return lines;
}

QByteArray standardErrorOf(const std::function<void()>& run)
{
    QTemporaryFile file;
    if (!file.open()) {
        qFatal("no temporary file");
    }
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    run();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    file.seek(0);
    return file.readAll();
}

} // namespace

void TestStopwatchFiles::checkpointIsWrittenOnThe61stCountedTick_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("checkpoint");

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
        const TLogEintrag e =
            TLogEintrag::fromLine(QString::fromUtf8(readFile(rig.dir.tmpPath()).chopped(2)));
        QCOMPARE(e.Dauer, QStringLiteral("00:01:00"));
        QCOMPARE(e.Stoppzeit, timeText(toDateTime(rig.clock.now())));
        QCOMPARE(e.Kommentar, QStringLiteral("DFÜ: Provider"));
    }
    QVERIFY(!QFile::exists(rig.dir.logPath()));
}

void TestStopwatchFiles::checkpointIsRewrittenEvery61Ticks()
{
    Rig rig;
    rig.ticks(Stopwatch::TicksPerCheckpoint, online());
    const QByteArray first = readFile(rig.dir.tmpPath());
    rig.ticks(Stopwatch::TicksPerCheckpoint - 1, online());
    QCOMPARE(readFile(rig.dir.tmpPath()), first);
    rig.tick(online());
    QVERIFY(readFile(rig.dir.tmpPath()) != first);
    QCOMPARE(rig.watch.state().TickCount, 0);
}

void TestStopwatchFiles::entryReplacesTheCheckpoint()
{
    Rig rig;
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

    QVERIFY_THROWS_EXCEPTION(IoError, rig.watch.stop());
    QVERIFY(!rig.watch.state().Running);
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

void TestStopwatchFiles::unwrittenEntryGoesWithTheNextLine()
{
    QFETCH(Then, then);

    Rig rig;
    rig.ticks(65, online(QStringLiteral("voll")));
    QVERIFY(QDir().mkdir(rig.dir.logPath())); // as good as a full disk: the line cannot go in
    rig.clock.advanceMs(Stopwatch::TickMs);
    QVERIFY_THROWS_EXCEPTION(IoError, rig.watch.tick(Offline));
    const QString dauer = durationText(rig.watch.state().Elapsed);
    const QByteArray checkpoint = readFile(rig.dir.tmpPath());
    QVERIFY(!checkpoint.isEmpty());
    QVERIFY(QDir().rmdir(rig.dir.logPath())); // space again

    switch (then) {
    case Then::NextPeriodEnds:
        rig.ticks(3, online(QStringLiteral("frei")));
        rig.tick(Offline);
        break;
    case Then::NextCheckpoint:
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
        QVERIFY(!readFile(rig.dir.tmpPath()).contains("voll"));
    }
}

void TestStopwatchFiles::failedStopInATickStillStartsTheNewPeriod()
{
    Rig rig;
    rig.watch.start();
    rig.ticks(2, Offline);
    QVERIFY(QDir().mkdir(rig.dir.logPath()));
    rig.clock.advanceMs(Stopwatch::TickMs);
    QVERIFY_THROWS_EXCEPTION(IoError, rig.watch.tick(online()));
    QVERIFY(rig.watch.state().Running);
    QCOMPARE(rig.watch.state().Comment, QStringLiteral("DFÜ: Provider"));
    QCOMPARE(rig.elapsed(), qint64(1));
}

void TestStopwatchFiles::checkpointThatCannotBeWrittenIsReportedOncePerMinute()
{
    Rig rig;
    rig.ticks(5, online());
    // The checkpoint cannot be written: its name is taken by a folder.
    QVERIFY(QDir().mkdir(rig.dir.tmpPath()));
    auto timerTick = [&] {
        rig.clock.advanceMs(Stopwatch::TickMs);
        runReported(rig.messages, [&] { rig.watch.tick(online()); });
    };
    for (int i = 0; i < 56; ++i) {
        timerTick(); // the 61st fails
    }
    QCOMPARE(rig.messages.errors.size(), 1);
    for (int i = 0; i < 122; ++i) {
        timerTick();
    }
    // Tried, and failed, again a minute later each time, not every second; counting went on.
    QCOMPARE(rig.messages.errors.size(), 3);
    QCOMPARE_GE(rig.elapsed(), qint64(61 + 120));
}

// A read-only log: each ended period is on disk all the same, whole, and comes into the log at the
// next start. Before, a 76 s period was kept only as its checkpoint of 61 s.
void TestStopwatchFiles::endedPeriodsTheLogRefusesWaitInTheCheckpoint()
{
    Rig rig;
    QVERIFY(QDir().mkdir(rig.dir.logPath())); // the log takes no line; the folder takes the checkpoint
    timerTick(rig, online(QStringLiteral("eins")), 76);
    const QString atCheckpoint = entriesIn(readFile(rig.dir.tmpPath())).value(0).Dauer;
    timerTick(rig, Offline);
    const QString eins = QStringLiteral("DFÜ: eins ") + durationText(rig.watch.state().Elapsed);
    QVERIFY(!eins.endsWith(atCheckpoint));
    QCOMPARE(periodsIn(entriesIn(readFile(rig.dir.tmpPath()))), QStringList{eins});

    timerTick(rig, online(QStringLiteral("zwei")), Stopwatch::TicksPerCheckpoint);
    QCOMPARE(periodsIn(entriesIn(readFile(rig.dir.tmpPath()))), (QStringList{eins, "DFÜ: zwei 00:01:00"}));
    timerTick(rig, online(QStringLiteral("zwei")), 3);
    timerTick(rig, Offline);
    const QStringList both{eins, QStringLiteral("DFÜ: zwei ") + durationText(rig.watch.state().Elapsed)};
    QCOMPARE(periodsIn(entriesIn(readFile(rig.dir.tmpPath()))), both);
    // Said once, not again at every retry or period.
    QCOMPARE(rig.messages.errors,
             QStringList{"Dateizugriff verweigert.\n" + rig.dir.logPath() + "\nDer Zeitraum bleibt in " +
                         rig.dir.tmpPath() +
                         " und wird nachgetragen, sobald die Logdatei beschreibbar ist."});
    QCOMPARE(standardErrorOf([&] { rig.watch.shutdown(); }), QByteArray());

    // The next start, the log writable again.
    QVERIFY(QDir().rmdir(rig.dir.logPath()));
    LogFiles next(rig.dir.programPath, rig.messages);
    next.recover_checkpoint();
    QCOMPARE(periodsIn(rig.entries()), both);
    QVERIFY(!QFile::exists(rig.dir.tmpPath()));
}

void TestStopwatchFiles::periodsTheLogRefusedAreTriedEveryMinuteAlsoWhileIdle()
{
    Rig rig;
    QVERIFY(QDir().mkdir(rig.dir.logPath()));
    timerTick(rig, online(), 5);
    timerTick(rig, Offline); // this tick counts as the first of the minute, as Start's does
    QVERIFY(QDir().rmdir(rig.dir.logPath()));

    timerTick(rig, Offline, Stopwatch::TicksPerCheckpoint - 2);
    QVERIFY(!QFile::exists(rig.dir.logPath()));
    timerTick(rig, Offline);
    QCOMPARE(periodsIn(rig.entries()), QStringList{"DFÜ: Provider 00:00:05"});
    QVERIFY(!QFile::exists(rig.dir.tmpPath()));
    QCOMPARE(rig.messages.errors.size(), 1);
}

// Neither the log nor the checkpoint takes a line (the folder went read-only): one box, and at
// exit the lines on standard error in the log's format, to be put back by hand.
void TestStopwatchFiles::periodsNoFileTakesAreSaidOnceAndGoToStandardErrorAtExit()
{
    Rig rig;
    QVERIFY(QDir().mkdir(rig.dir.logPath()));
    QVERIFY(QDir().mkdir(rig.dir.tmpPath()));
    timerTick(rig, online(QStringLiteral("eins")), 70); // its running checkpoint fails: one box
    timerTick(rig, Offline);
    const QString eins = QStringLiteral("DFÜ: eins ") + durationText(rig.watch.state().Elapsed);
    timerTick(rig, Offline, 2 * Stopwatch::TicksPerCheckpoint);
    timerTick(rig, online(QStringLiteral("zwei")), Stopwatch::TicksPerCheckpoint + 2);

    QByteArray rescued = standardErrorOf([&] { runReported(rig.messages, [&] { rig.watch.shutdown(); }); });
    const QString zwei = QStringLiteral("DFÜ: zwei ") + durationText(rig.watch.state().Elapsed);
    const QString nowhere =
        QStringLiteral("Dateizugriff verweigert.\nWeder in %1 noch in %2 kann geschrieben "
                       "werden.\nBeendete Zeiträume gehen beim Beenden auf die "
                       "Standardfehlerausgabe.")
            .arg(rig.dir.logPath(), rig.dir.tmpPath());
    QCOMPARE(rig.messages.errors, (QStringList{"Dateizugriff verweigert.\n" + rig.dir.tmpPath(), nowhere}));
    const QByteArray header = "Zorvel: nicht in " + QFile::encodeName(rig.dir.logPath()) + " geschrieben:\n";
    QVERIFY2(rescued.startsWith(header), rescued.constData());
    rescued.remove(0, header.size());
    QCOMPARE(periodsIn(entriesIn(rescued)), (QStringList{eins, zwei}));
    QCOMPARE(rescued, makeLogEntryLines(entriesIn(rescued)));
}

QTEST_GUILESS_MAIN(TestStopwatchFiles)
#include "tst_stopwatchfiles.moc"
