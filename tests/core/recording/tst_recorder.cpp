#include "core/recording/Recorder.h"
#include "tests/support/FakeLinks.h"
#include "tests/support/NamedChild.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTest>
#include <QTimer>

namespace {

// A program folder with a recorder on it, and what it announced.
struct Rig
{
    Rig()
    {
        QObject::connect(&recorder, &Recorder::ticked, [this](const RecorderTick& t) { ticks.append(t); });
        QObject::connect(&recorder, &Recorder::timingChanged,
                         [this](bool running) { timing.append(running); });
        QObject::connect(&recorder, &Recorder::periodLogged,
                         [this](const StopwatchState& period) { logged.append(period); });
    }
    void tick()
    {
        clock.advanceMs(Stopwatch::TickMs);
        recorder.Timer1Timer();
    }

    ProgramDir dir;
    TestClock clock;
    RecordingMessages messages;
    LogFiles files{dir.programPath, messages};
    FakeLinks links;
    LogTotals totals{files.log_file(), clock, messages, QStringLiteral("dd.MM.yyyy")};
    Recorder recorder{clock, files, links, totals, messages};
    QList<RecorderTick> ticks;
    QList<bool> timing;
    QList<StopwatchState> logged;
};

} // namespace

class TestRecorder : public QObject
{
    Q_OBJECT

private slots:
    void everyTickIsAnnouncedOnceWithWhatItPolledAndTheTotals();
    void anUnreadableLogIsReportedOnceWhileTheTicksGoOn();
    void beginRecoversTheCheckpointAndStartsTheOneTimerThatShutdownEnds();
};

void TestRecorder::everyTickIsAnnouncedOnceWithWhatItPolledAndTheTotals()
{
    Rig r;
    writeFile(r.dir.logPath(), "Mi.;30.12.2026;10:00:00;10:01:00;00:01:00;manuell\r\n");
    r.tick();
    r.links.next = {true, 1, QStringLiteral("Provider"), {}};
    r.tick();
    r.tick();
    r.links.next = {true, 0, {}, {}};
    r.tick();

    QCOMPARE(r.ticks.size(), 4);
    QCOMPARE(r.ticks[1].poll.entryName, QStringLiteral("Provider"));
    QVERIFY(r.ticks[2].state.Running);
    QCOMPARE(toSeconds(r.ticks[2].state.Elapsed), 2);
    QCOMPARE(r.ticks[2].running()->seconds, 2);
    QCOMPARE(toSeconds(r.ticks[2].sums->today), 60);
    // The tick that ends the period counts nothing more, and its totals hold the logged period.
    QVERIFY(!r.ticks[3].state.Running);
    QVERIFY(!r.ticks[3].running());
    QCOMPARE(toSeconds(r.ticks[3].sums->today), 62);

    QCOMPARE(r.timing, (QList<bool>{true, false}));
    QCOMPARE(r.logged.size(), 1);
    QCOMPARE(r.logged[0].Comment, QStringLiteral("DFÜ: Provider"));
    QCOMPARE(toSeconds(r.logged[0].Elapsed), 2);
    QVERIFY(r.messages.errors.isEmpty());
}

void TestRecorder::anUnreadableLogIsReportedOnceWhileTheTicksGoOn()
{
    Rig r;
    QVERIFY(QDir().mkdir(r.dir.logPath())); // opens, but every read fails
    for (int i = 0; i < 3; ++i) {
        r.tick();
    }
    r.recorder.start();
    for (int i = 0; i < 3; ++i) {
        r.tick();
    }
    QCOMPARE(r.messages.errors.size(), 1);
    QCOMPARE(r.ticks.size(), 6);
    QVERIFY(!r.ticks.last().sums);
    QCOMPARE(toSeconds(r.ticks.last().state.Elapsed), 3);

    QVERIFY(QDir().rmdir(r.dir.logPath()));
    r.tick();
    QCOMPARE(toSeconds(r.ticks.last().sums->total), 0);
    QVERIFY(QDir().mkdir(r.dir.logPath()));
    r.tick();
    QCOMPARE(r.messages.errors.size(), 2);
}

void TestRecorder::beginRecoversTheCheckpointAndStartsTheOneTimerThatShutdownEnds()
{
    Rig r;
    const QByteArray left = "Mi.;30.12.2026;10:00:00;10:01:01;00:01:01;manuell\r\n";
    writeFile(r.dir.tmpPath(), left);
    auto* timer = namedChild<QTimer>(r.recorder, "Timer1");
    QVERIFY(!timer->isActive());

    r.recorder.begin();
    QCOMPARE(readFile(r.dir.logPath()), left);
    QVERIFY(!QFile::exists(r.dir.tmpPath()));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), Stopwatch::TickMs);

    r.recorder.start();
    r.tick();
    r.recorder.shutdown();
    QVERIFY(!timer->isActive());
    QCOMPARE(r.logged.size(), 1);
    QCOMPARE(readFile(r.dir.logPath()).count("\r\n"), 2);
    QVERIFY(r.messages.errors.isEmpty());
}

QTEST_GUILESS_MAIN(TestRecorder)
#include "tst_recorder.moc"
