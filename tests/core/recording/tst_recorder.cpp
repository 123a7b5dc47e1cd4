#include "core/Errors.h"
#include "core/log/LogLine.h"
#include "core/recording/Recorder.h"
#include "tests/support/FakeLinks.h"
#include "tests/support/NamedChild.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TableCounters.h"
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
        // The lambdas keep a pointer to this object, so a Rig must stay where it was made and not
        // be copied or moved.
        QObject::connect(&recorder, &Recorder::ticked, [this](const RecorderTick& t) { ticks.append(t); });
        QObject::connect(&recorder, &Recorder::timingChanged,
                         [this](bool running) { timing.append(running); });
        recorder.setVolume(&volume);
    }
    void tick()
    {
        // The clock has to move before the handler runs, or the tick would see no time passed.
        // Calling the handler directly needs no event loop and no waiting.
        clock.advanceMs(Stopwatch::TickMs);
        recorder.Timer1Timer();
    }

    // Members are built in this order and several take references to those above them: totals
    // needs files, the clock and the messages, and the recorder nearly everything. Moving one up
    // would hand out objects that are not built yet.
    ProgramDir dir;
    TestClock clock;
    RecordingMessages messages;
    LogFiles files{dir.programPath, messages};
    FakeLinks links;
    LogTotals totals{files.log_file(), clock, messages, QStringLiteral("dd.MM.yyyy")};
    TableCounters counters;
    VolumeFiles volumeFiles{FileLocations::beside(dir.programPath)};
    VolumeRecorder volume{counters, volumeFiles, messages};
    Recorder recorder{clock, files, links, totals, messages};
    QList<RecorderTick> ticks;
    QList<bool> timing;
};

} // namespace

class TestRecorder : public QObject
{
    Q_OBJECT

private slots:
    void everyTickIsAnnouncedOnceWithTheRunningPeriodsTimeAndVolumeAndTheTotals();
    void anUnreadableLogIsReportedOnceWhileTheTicksGoOn();
    void timingChangesAreAnnouncedAlsoWhenTheStepFails();
    void aFailingSubscriberStopsNeitherCountingNorCheckpoints();
    void beginRecoversBothCheckpointsAndStartsTheOneTimerThatShutdownEnds();
};

void TestRecorder::everyTickIsAnnouncedOnceWithTheRunningPeriodsTimeAndVolumeAndTheTotals()
{
    Rig r;
    writeFile(r.dir.logPath(), "Mi.;30.12.2026;10:00:00;10:01:00;00:01:00;manuell\r\n");
    // The counters exist before the link does, so the period starts from a known base and its
    // volume begins at 0.
    r.counters.table.insert(QStringLiteral("ppp0"), {});
    r.tick();
    r.links.next = {true, 1, QStringLiteral("Provider"), {QStringLiteral("ppp0")}};
    r.tick();
    r.counters.table[QStringLiteral("ppp0")] = {300, 20};
    r.tick();
    r.links.next = {true, 0, {}, {}};
    r.tick();

    QCOMPARE(r.ticks.size(), 4);
    QCOMPARE(r.ticks[0].volume, std::nullopt);
    QCOMPARE(r.ticks[1].volume, (RunningVolume{r.clock.now().date(), {0, 0}}));
    QCOMPARE(r.ticks[2].volume, (RunningVolume{r.clock.now().date(), {300, 20}}));
    QVERIFY(r.ticks[2].state.Running);
    // Two ticks, the one that found the link included, make 2 seconds.
    QCOMPARE(toSeconds(r.ticks[2].state.Elapsed), 2);
    QCOMPARE(r.ticks[2].running()->seconds, 2);
    QCOMPARE(toSeconds(r.ticks[2].sums->today), 60);
    // The tick that ends the period counts nothing more, and its totals hold the logged period.
    QVERIFY(!r.ticks[3].state.Running);
    QVERIFY(!r.ticks[3].running());
    QCOMPARE(r.ticks[3].volume, std::nullopt);
    // The 60 seconds already in the log plus the 2 of the period just ended.
    QCOMPARE(toSeconds(r.ticks[3].sums->today), 62);

    QCOMPARE(r.timing, (QList<bool>{true, false}));
    const QList<QByteArray> lines = readFile(r.dir.logPath()).split('\n');
    // Splitting at LF leaves the CR at the end of the line, which chopped takes off.
    const TLogEintrag ended = TLogEintrag::fromLine(QString::fromUtf8(lines[1].chopped(1)));
    QCOMPARE(ended.Kommentar, QStringLiteral("DFÜ: Provider"));
    QCOMPARE(ended.Dauer, QStringLiteral("00:00:02"));
    // The volume line begins with the date and start time of the log line, which ties the two
    // files together.
    QCOMPARE(readFile(r.volumeFiles.vol_file()),
             (ended.Datum + u';' + ended.Startzeit + QStringLiteral(";300;20\r\n")).toUtf8());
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
    // Six failed reads, across the start of a period, give one message. The time counts on to 3
    // seconds; only the sums are left out.
    QCOMPARE(r.messages.errors.size(), 1);
    QCOMPARE(r.ticks.size(), 6);
    QVERIFY(!r.ticks.last().sums);
    QCOMPARE(toSeconds(r.ticks.last().state.Elapsed), 3);

    QVERIFY(QDir().rmdir(r.dir.logPath()));
    r.tick();
    // An absent log is no error and sums to 0. This good read also ends the silence, so the next
    // failure is reported again.
    QCOMPARE(toSeconds(r.ticks.last().sums->total), 0);
    QVERIFY(QDir().mkdir(r.dir.logPath()));
    r.tick();
    QCOMPARE(r.messages.errors.size(), 2);
}

// A Stopp whose line cannot be written has ended the period all the same, so "Stopp" cannot be
// pressed twice; a link ending a manual period ends one and begins the next.
void TestRecorder::timingChangesAreAnnouncedAlsoWhenTheStepFails()
{
    Rig r;
    r.recorder.start();
    r.tick();
    QVERIFY(QDir().mkdir(r.dir.logPath())); // the log cannot be opened for appending
    r.recorder.stop();
    QCOMPARE(r.timing, (QList<bool>{true, false}));
    QCOMPARE(r.messages.errors.size(), 1);

    r.recorder.start();
    r.links.next = {true, 1, QStringLiteral("Provider"), {}};
    r.tick();
    // The tick that finds the link ends the manual period and begins the link's own, hence false
    // and then true within one step.
    QCOMPARE(r.timing, (QList<bool>{true, false, true, false, true}));
    QVERIFY(r.recorder.state().Running);
    QCOMPARE(r.recorder.state().Comment, QStringLiteral("DFÜ: Provider"));
}

void TestRecorder::aFailingSubscriberStopsNeitherCountingNorCheckpoints()
{
    Rig r;
    // Connected after the Rig's own subscriber. Qt calls them in the order of connection, so the
    // tick is recorded before this one throws.
    QObject::connect(&r.recorder, &Recorder::ticked, [](const RecorderTick&) {
        throw ConvertError(QStringLiteral("'x' ist keine gültige Uhrzeit"));
    });
    r.links.next = {true, 1, QStringLiteral("Provider"), {}};
    for (int i = 0; i < Stopwatch::TicksPerCheckpoint; ++i) {
        r.tick();
    }
    QCOMPARE(r.ticks.size(), Stopwatch::TicksPerCheckpoint);
    QCOMPARE_GE(toSeconds(r.recorder.state().Elapsed), qint64(Stopwatch::TicksPerCheckpoint - 1));
    QVERIFY(QFile::exists(r.dir.tmpPath()));
    // Each throw becomes one message and goes no further, so all ticks and the checkpoint take
    // place.
    QCOMPARE(r.messages.errors.size(), Stopwatch::TicksPerCheckpoint);
}

void TestRecorder::beginRecoversBothCheckpointsAndStartsTheOneTimerThatShutdownEnds()
{
    Rig r;
    const QByteArray left = "Mi.;30.12.2026;10:00:00;10:01:01;00:01:01;manuell\r\n";
    const QByteArray leftVolume = "30.12.2026;10:00:00;5000;600\r\n";
    writeFile(r.dir.tmpPath(), left);
    writeFile(r.volumeFiles.tmp_file(), leftVolume);
    auto* timer = namedChild<QTimer>(r.recorder, "Timer1");
    // The timer rests until begin, which is why the other tests can tick by hand.
    QVERIFY(!timer->isActive());

    r.recorder.begin();
    // The left-over checkpoint is taken into the log byte for byte and then deleted, so a second
    // start could not add it again.
    QCOMPARE(readFile(r.dir.logPath()), left);
    QVERIFY(!QFile::exists(r.dir.tmpPath()));
    QCOMPARE(readFile(r.volumeFiles.vol_file()), leftVolume);
    QVERIFY(!QFile::exists(r.volumeFiles.tmp_file()));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), Stopwatch::TickMs);

    r.recorder.start();
    r.tick();
    r.recorder.shutdown();
    QVERIFY(!timer->isActive());
    // One line is the recovered period, the other the running one that shutdown ended and logged.
    QCOMPARE(readFile(r.dir.logPath()).count("\r\n"), 2);
    QVERIFY(r.messages.errors.isEmpty());
}

// The timer needs an application object to run in; one without a GUI is enough.
QTEST_GUILESS_MAIN(TestRecorder)
#include "tst_recorder.moc"
