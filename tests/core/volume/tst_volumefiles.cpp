/*
 * Runs stopwatch periods with a volume recorder attached and compares the volume file and its
 * checkpoint with the log they accompany. The tests move interface counters by hand and tick the
 * watch; the recorder turns the differences into bytes for the running period, and its line
 * carries the date and start time of the matching log entry. That pairing has to hold through
 * checkpoints, recovery after a kill, a database that answers late and a volume file that refuses
 * a write. Line parsing is tested on its own, without a watch.
 */
#include "core/volume/VolumeFiles.h"
#include "core/volume/VolumeRecorder.h"
#include "tests/support/StopwatchRig.h"
#include "tests/support/TableCounters.h"

#include <QTest>

using namespace StopwatchRig;

namespace {

LinkPoll linksUp(const QStringList& interfaces, const QString& name = QStringLiteral("Provider"))
{
    // The number of links is taken from the list itself, so the two cannot contradict each other
    // in a test.
    return {true, int(interfaces.size()), name, interfaces};
}

// A stopwatch rig with the volume recorder on it and counters set by hand.
struct VolumeRig : Rig
{
    // The recorder is fully built by the time this body runs, as members are initialised before
    // it.
    VolumeRig() { watch.setVolume(&recorder); }

    // The interfaces are there, their counters at nought, before the period begins.
    void plugIn(const QStringList& interfaces)
    {
        // This has to come before the first tick: the first look at an interface is the starting
        // point for counting, so bytes present by then belong to no period.
        for (const QString& name : interfaces) {
            counters.table.insert(name, {});
        }
    }
    QString volPath() const { return dir.programPath + QStringLiteral(".vol"); }
    QString volCheckpointPath() const { return dir.programPath + QStringLiteral(".vol.tmp"); }
    QList<QByteArray> volLines() const
    {
        // Splitting at the line feed leaves the carriage return on each line, which is why
        // pairedLine() ends with one. The empty piece after the last line feed is dropped.
        QList<QByteArray> lines = readFile(volPath()).split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }
    // Moves each interface's counters on by the given bytes, then ticks.
    void tickMoving(const LinkPoll& poll, quint64 received, quint64 sent)
    {
        // The counters move before the tick, so the look taken in this tick already sees the new
        // bytes.
        for (const QString& name : poll.interfaces) {
            counters.table[name].received += received;
            counters.table[name].sent += sent;
        }
        tick(poll);
    }

    // The order of these members matters: the recorder is built from the counters and the files,
    // so both must be declared above it. The directory and the messages belong to the base Rig,
    // which is constructed earlier still.
    TableCounters counters;
    VolumeFiles volumeFiles{FileLocations::beside(dir.programPath)};
    VolumeRecorder recorder{counters, volumeFiles, messages};
};

QByteArray pairedLine(const TLogEintrag& entry, qint64 received, qint64 sent)
{
    // Date and start time are copied from the log entry, since they are what ties a volume line to
    // its period. The line feed is left off to suit volLines(); a test that compares a whole file
    // adds it.
    return (entry.Datum + u';' + entry.Startzeit + u';' + QString::number(received) + u';' +
            QString::number(sent) + u'\r')
        .toUtf8();
}

} // namespace

// The volume file and its checkpoint as the stopwatch's periods write them.
class TestVolumeFiles : public QObject
{
    Q_OBJECT

private slots:
    void lineIsDatumStartzeitAndBytes();
    void lineThatIsNoVolumeLineIsRefused_data();
    void lineThatIsNoVolumeLineIsRefused();
    void endedPeriodsLineFollowsItsLogLine_data();
    void endedPeriodsLineFollowsItsLogLine();
    void manualPeriodCountsTheLinksUpDuringIt_data();
    void manualPeriodCountsTheLinksUpDuringIt();
    void checkpointHoldsTheRunningVolumeWithTheLogsCheckpoint();
    void leftOverCheckpointIsRecoveredIntoTheVolumeFile();
    void periodForTheDatabaseAloneGetsNoVolumeLine();
    void lateDatabaseAnswerActsOnThePeriodItNames_data();
    void lateDatabaseAnswerActsOnThePeriodItNames();
    void volumeFileThatCannotBeWrittenKeepsTheLineForTheNextWrite();
};

void TestVolumeFiles::lineIsDatumStartzeitAndBytes()
{
    ProgramDir dir;
    VolumeFiles files(FileLocations::beside(dir.programPath));
    // Two lines in one call must keep their order and each get a carriage return and line feed.
    // The second shows that a period which received nothing is written with a plain 0.
    files.appendLines({{"30.12.2026", "10:00:00", {52428800, 3145728}}, {"31.12.2026", "00:00:01", {0, 1}}});
    QCOMPARE(readFile(dir.programPath + ".vol"),
             QByteArray("30.12.2026;10:00:00;52428800;3145728\r\n31.12.2026;00:00:01;0;1\r\n"));
    // Reading takes the line without its ending and gives back the same values that were written.
    QCOMPARE(VolumeLine::fromLine(u"30.12.2026;10:00:00;52428800;3145728"),
             (VolumeLine{"30.12.2026", "10:00:00", {52428800, 3145728}}));
}

void TestVolumeFiles::lineThatIsNoVolumeLineIsRefused_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("empty") << "";
    // Six fields beginning with a weekday; a log line that strays into the volume file must not
    // pass for a volume.
    QTest::newRow("a log line") << "Mi.;30.12.2026;10:00:00;10:01:00;00:01:00;manuell";
    QTest::newRow("negative") << "30.12.2026;10:00:00;-5;0";
    QTest::newRow("a fraction") << "30.12.2026;10:00:00;1,5;0";
    // The last separator is there, so the number of fields is right and the empty field itself
    // must be refused instead of being read as 0.
    QTest::newRow("sent missing") << "30.12.2026;10:00:00;5;";
    // These 19 digits would still fit a signed 64-bit number, whose largest value is
    // 9223372036854775807, so the refusal does not hinge on an overflow.
    QTest::newRow("too many digits") << "30.12.2026;10:00:00;1234567890123456789;0";
}

void TestVolumeFiles::lineThatIsNoVolumeLineIsRefused()
{
    QFETCH(QString, line);
    QCOMPARE(VolumeLine::fromLine(line), std::nullopt);
}

void TestVolumeFiles::endedPeriodsLineFollowsItsLogLine_data()
{
    QTest::addColumn<QStringList>("interfaces");
    QTest::newRow("one link") << QStringList{"ppp0"};
    QTest::newRow("two links") << QStringList{"ppp0", "wwan0"};
}

void TestVolumeFiles::endedPeriodsLineFollowsItsLogLine()
{
    QFETCH(QStringList, interfaces);

    VolumeRig rig;
    const LinkPoll poll = linksUp(interfaces);
    rig.plugIn(interfaces);
    // Begins the period with the counters at nought; no bytes have moved yet.
    rig.tick(poll);
    for (int i = 0; i < 10; ++i) {
        rig.tickMoving(poll, 1000, 100);
    }
    rig.tick(Offline);
    QCOMPARE(rig.entries().size(), 1);
    const qint64 links = interfaces.size();
    // Ten ticks of 1000 and 100 bytes give 10000 and 1000 for one link. With two links the sums
    // are 20000 and 2000, still in a single line, because a period has one volume for its links
    // together.
    QCOMPARE(rig.volLines(), QList{pairedLine(rig.entries().first(), 10000 * links, 1000 * links)});
    QVERIFY(!QFile::exists(rig.volCheckpointPath()));
    // Once the line is written the recorder must hold no running period, or later bytes would be
    // added to one that is over.
    QCOMPARE(rig.recorder.running(), std::nullopt);
}

// Started by hand while a link is up (after "Stopp" during it), or with none.
void TestVolumeFiles::manualPeriodCountsTheLinksUpDuringIt_data()
{
    QTest::addColumn<bool>("linkUp");
    QTest::newRow("with a link") << true;
    QTest::newRow("without a link") << false;
}

void TestVolumeFiles::manualPeriodCountsTheLinksUpDuringIt()
{
    QFETCH(bool, linkUp);

    VolumeRig rig;
    const LinkPoll poll = linkUp ? linksUp({"ppp0"}) : Offline;
    rig.plugIn({"ppp0"});
    rig.tick(poll);
    if (linkUp) {
        // Ends the period that the link began by itself, so the manual one can start while the
        // link stays up.
        rig.watch.stop();
    }
    rig.watch.start();
    for (int i = 0; i < 10; ++i) {
        rig.tickMoving(poll, 1000, 100);
    }
    rig.watch.stop();
    const QList<TLogEintrag> entries = rig.entries();
    QCOMPARE(entries.last().Kommentar, QStringLiteral("manuell"));
    // With a link there are two lines: the stopped period moved nothing but had a link, so it gets
    // a line with 0 and 0, then the manual period follows with 10 times 1000 and 100. A period
    // without a link gets no line, although its log entry is written.
    const QList<QByteArray> expected =
        linkUp ? QList{pairedLine(entries[0], 0, 0), pairedLine(entries[1], 10000, 1000)}
               : QList<QByteArray>{};
    QCOMPARE(rig.volLines(), expected);
}

void TestVolumeFiles::checkpointHoldsTheRunningVolumeWithTheLogsCheckpoint()
{
    VolumeRig rig;
    const LinkPoll poll = linksUp({"ppp0"});
    rig.plugIn(poll.interfaces);
    rig.tick(poll);
    // Starts at 1 because the tick above was the first. 60 ticks move bytes, 60 times 500 and 50,
    // which makes the 30000 and 3000 expected at the 61st tick.
    for (int i = 1; i < Stopwatch::TicksPerCheckpoint; ++i) {
        rig.tickMoving(poll, 500, 50);
    }
    QVERIFY(QFile::exists(rig.dir.tmpPath()));
    const TLogEintrag entry =
        TLogEintrag::fromLine(QString::fromUtf8(readFile(rig.dir.tmpPath()).chopped(2)));
    QCOMPARE(readFile(rig.volCheckpointPath()), pairedLine(entry, 30000, 3000) + '\n');
    // Writing the checkpoint must not end the period or reset its volume.
    QCOMPARE(rig.recorder.running()->volume, (Volume{30000, 3000}));
    QVERIFY(!QFile::exists(rig.volPath()));
}

// The program was killed after a checkpoint: the next start moves both into their files.
void TestVolumeFiles::leftOverCheckpointIsRecoveredIntoTheVolumeFile()
{
    QByteArray logCheckpoint, volCheckpoint;
    ProgramDir dir;
    {
        VolumeRig rig;
        const LinkPoll poll = linksUp({"wwan0"});
        rig.plugIn(poll.interfaces);
        rig.tick(poll);
        // 71 ticks in all, so the checkpoint of the 61st is followed by ten ticks that reach no
        // file.
        for (int i = 1; i < Stopwatch::TicksPerCheckpoint + 10; ++i) {
            rig.tickMoving(poll, 1'000'000, 10'000);
        }
        // Both files are copied while the rig is alive and put into a fresh directory below, which
        // stands for the next start of the program.
        logCheckpoint = readFile(rig.dir.tmpPath());
        volCheckpoint = readFile(rig.volCheckpointPath());
    }
    writeFile(dir.tmpPath(), logCheckpoint);
    writeFile(dir.programPath + ".vol.tmp", volCheckpoint);
    RecordingMessages messages;
    LogFiles log(dir.programPath, messages);
    VolumeFiles volume(FileLocations::beside(dir.programPath));
    log.recover_checkpoint();
    volume.recover_checkpoint();
    const TLogEintrag entry = TLogEintrag::fromLine(QString::fromUtf8(readFile(dir.logPath()).chopped(2)));
    // Only what the checkpoint held comes back: 60 times 1,000,000 and 10,000 bytes. The last ten
    // ticks are lost with the killed program.
    QCOMPARE(readFile(dir.programPath + ".vol"), pairedLine(entry, 60'000'000, 600'000) + '\n');
    QVERIFY(!QFile::exists(dir.programPath + ".vol.tmp"));
    QCOMPARE(messages.errors, QStringList());
}

void TestVolumeFiles::periodForTheDatabaseAloneGetsNoVolumeLine()
{
    VolumeRig rig;
    FakeDatabase database;
    database.use = true;
    rig.watch.setDatabase(&database);
    const LinkPoll poll = linksUp({"ppp0"});
    rig.plugIn(poll.interfaces);
    rig.tick(poll);
    // With the first tick this makes 71, beyond the 61st, so a volume checkpoint would have been
    // due if the period were kept in files.
    for (int i = 0; i < 70; ++i) {
        rig.tickMoving(poll, 10, 10);
    }
    rig.tick(Offline);
    QVERIFY(!QFile::exists(rig.volPath()));
    QVERIFY(!QFile::exists(rig.volCheckpointPath()));
    QCOMPARE(rig.recorder.running(), std::nullopt);
}

// The answer for a period comes after the next one began, as it always does for a manual period
// that a link coming up ends: it is about the period it was asked for, not the running one.
void TestVolumeFiles::lateDatabaseAnswerActsOnThePeriodItNames_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("insert failed") << false;
    QTest::newRow("insert stored") << true;
}

void TestVolumeFiles::lateDatabaseAnswerActsOnThePeriodItNames()
{
    QFETCH(bool, stored);

    VolumeRig rig;
    FakeDatabase database;
    // The answer is held back until answer() is called, which leaves time for the next period to
    // begin.
    database.answersAtOnce = false;
    database.stores = stored;
    rig.watch.setDatabase(&database);
    const LinkPoll poll = linksUp({"ppp0"});
    rig.plugIn(poll.interfaces);
    rig.tick(poll);
    for (int i = 0; i < 5; ++i) {
        rig.tickMoving(poll, 100, 100);
    }
    rig.tick(Offline);
    rig.tick(poll);
    for (int i = 0; i < 3; ++i) {
        rig.tickMoving(poll, 7, 7);
    }
    QCOMPARE(database.periods.size(), 1);
    // 5 times 100 bytes each way; the volume is handed over with the period as it ended.
    QCOMPARE(database.periods[0].volume, (Volume{500, 500}));
    // Until the answer comes, the checkpoints hold the period and its volume, for a crash.
    const TLogEintrag waiting =
        TLogEintrag::fromLine(QString::fromUtf8(readFile(rig.dir.tmpPath()).split('\n').first().chopped(1)));
    // Only four ticks of the second period have passed, so no checkpoint of its own is due and the
    // waiting period is the only line.
    QCOMPARE(readFile(rig.volCheckpointPath()), pairedLine(waiting, 500, 500) + '\n');
    database.answer();

    const QList<TLogEintrag> entries = rig.entries();
    QCOMPARE(entries.size(), stored ? 0 : 1);
    // A stored period is in the database and must not appear in the files too. One that was
    // refused falls back to the log and the volume file with its own 500 bytes. entries.first() is
    // evaluated only in that case, when the list has an entry.
    const QList<QByteArray> expected =
        stored ? QList<QByteArray>{} : QList{pairedLine(entries.first(), 500, 500)};
    QCOMPARE(rig.volLines(), expected);
    QVERIFY(rig.recorder.running());
    // The running period keeps its 3 times 7 bytes; an answer applied to it by mistake would have
    // closed or emptied it.
    QCOMPARE(rig.recorder.running()->volume, (Volume{21, 21}));
}

void TestVolumeFiles::volumeFileThatCannotBeWrittenKeepsTheLineForTheNextWrite()
{
    VolumeRig rig;
    QDir().mkdir(rig.volPath()); // a folder where the file belongs
    const LinkPoll poll = linksUp({"ppp0"});
    rig.plugIn(poll.interfaces);
    rig.tick(poll);
    rig.tickMoving(poll, 7, 3);
    // The log line goes in although the volume line cannot. The error reaches the messages and is
    // not thrown, so the tick runs to its end.
    rig.tick(Offline);
    QCOMPARE(rig.entries().size(), 1);
    QCOMPARE(rig.messages.errors.size(), 1);
    QDir().rmdir(rig.volPath());
    rig.tick(poll);
    rig.tickMoving(poll, 11, 5);
    rig.tick(Offline);
    // The line held back comes first, with its own 7 and 3 bytes and its own start time, not added
    // to the 11 and 5 of the second period.
    QCOMPARE(rig.volLines(),
             (QList{pairedLine(rig.entries()[0], 7, 3), pairedLine(rig.entries()[1], 11, 5)}));
}

QTEST_GUILESS_MAIN(TestVolumeFiles)
#include "tst_volumefiles.moc"
