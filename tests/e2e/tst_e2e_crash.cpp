// A program killed with SIGKILL loses at most what its checkpoint does not hold: a period of more
// than 61 seconds comes back from the checkpoint at the next start, and a kill while a checkpoint
// is being written never leaves a broken line or takes an earlier one with it.
#include "tests/e2e/Command.h"
#include "tests/e2e/DialUpLink.h"
#include "tests/e2e/LogCheck.h"
#include "tests/e2e/Scenario.h"

#include <QtTest>

#include <QRandomGenerator>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The first checkpoint comes on the 61st counted tick, the second 61 ticks later.
constexpr int FirstCheckpointMs = CheckpointTicks * TickMs;
constexpr int CheckpointSlackMs = 15000;
constexpr qint64 PeriodVolume = 5'000'000;

// Earlier periods the log already holds; none of them may go missing.
QByteArray seedLog(int variant)
{
    const QDateTime start(QDate(2024, 3, 1 + variant % 28), QTime(8, 15, 30));
    QByteArray log;
    for (int i = 0; i < 3; ++i) {
        log += logLine(start.addDays(i).addSecs(i * 3600), 600 + 61 * i + variant,
                       QStringLiteral("DFÜ: früher %1").arg(i));
    }
    return log;
}

// The program started again in the same folder takes the checkpoint into its log.
void restartAndCheckRecovery(const Scenario& scenario, const QString& folder, const QByteArray& expectedLog)
{
    auto zvl = scenario.program(folder);
    E2E_VERIFY(zvl->startWithIcon());
    QVERIFY2(waitUntil([&] { return !QFile::exists(zvl->tmpPath()); }, 5000), "the checkpoint stays");
    QVERIFY(zvl->terminate());
    QVERIFY2(zvl->exitedCleanly(), zvl->output().constData());
    const LoggedLines log = readLog(zvl->logPath());
    QVERIFY2(log.ok(), qPrintable(log.problem));
    QCOMPARE(readBytes(zvl->logPath()), expectedLog);
}

// One program killed on its n-th checkpoint write (0 = the first).
struct Victim
{
    QString folder;
    QString peer;
    QByteArray seed;
    std::unique_ptr<Program> zvl;
    DialUpLink link;
    int killOnWrite = 0;
    int writesDone = 0;
    int delayUs = 0;
    bool killed = false;
};

void spinMicroseconds(int us)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.nsecsElapsed() < qint64(us) * 1000) {
    }
}

// Watches the program folders and kills each victim `delayUs` after its checkpoint write began
// (the temporary file appearing), on the write it is due on. False when time ran out.
bool killDuringCheckpointWrites(std::vector<std::unique_ptr<Victim>>& victims, int timeoutMs)
{
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    std::map<int, Victim*> byWatch;
    for (auto& v : victims) {
        byWatch[::inotify_add_watch(fd, QFile::encodeName(v->folder).constData(), IN_CREATE | IN_MOVED_TO)] =
            v.get();
    }
    QDeadlineTimer deadline(timeoutMs);
    const auto allKilled = [&] {
        return std::all_of(victims.begin(), victims.end(), [](const auto& v) { return v->killed; });
    };
    alignas(inotify_event) char buffer[16 * 1024];
    while (!allKilled() && !deadline.hasExpired()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) {
            continue;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            Victim* v = byWatch[event->wd];
            const QByteArray name = event->len > 0 ? QByteArray(event->name) : QByteArray();
            if (v == nullptr || v->killed) {
                continue;
            }
            if ((event->mask & IN_MOVED_TO) && name == "zvl.tmp") {
                ++v->writesDone;
            } else if ((event->mask & IN_CREATE) && name.startsWith("zvl.tmp.new-") &&
                       v->writesDone == v->killOnWrite) {
                spinMicroseconds(v->delayUs);
                ::kill(pid_t(v->zvl->pid()), SIGKILL);
                v->killed = true;
            }
        }
    }
    ::close(fd);
    return allKilled();
}

} // namespace

class tst_e2e_crash : public QObject
{
    Q_OBJECT

private slots:
    void killedLongPeriodComesBackFromItsCheckpoint();
    void killsDuringCheckpointWritesNeverBreakOrLoseALine();
};

void tst_e2e_crash::killedLongPeriodComesBackFromItsCheckpoint()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const QString folder = scenario.programFolder();
    const QByteArray seed = seedLog(0);
    QVERIFY(writeBytes(folder + QStringLiteral("/zvl.log"), seed));
    auto zvl = scenario.program(folder);
    E2E_VERIFY(zvl->startWithIcon());

    DialUpLink link;
    QVERIFY2(link.up(zvl->pid(), QStringLiteral("lang")), qPrintable(link.errorText()));
    // Received after the tick that saw the link, so the period's volume is exactly this.
    QTest::qWait(3 * TickMs);
    QVERIFY2(link.receive(PeriodVolume), qPrintable(link.errorText()));
    QVERIFY2(waitUntil([&] { return QFile::exists(zvl->tmpPath()); }, FirstCheckpointMs + CheckpointSlackMs),
             "no checkpoint after 61 seconds online");
    // Killed somewhere between two checkpoints, not at a write.
    QTest::qWait(1000 + QRandomGenerator::global()->bounded(4000));
    const QByteArray checkpoint = readBytes(zvl->tmpPath());
    const QByteArray volumeCheckpoint = readBytes(zvl->path(QStringLiteral("zvl.vol.tmp")));
    zvl->kill();
    QVERIFY(link.down());

    const LoggedLines held = parseLog(checkpoint);
    QVERIFY2(held.ok(), qPrintable(held.problem));
    QCOMPARE(held.lines.size(), 1);
    QCOMPARE(held.lines[0].comment, QStringLiteral("DFÜ: lang"));
    QVERIFY2(held.lines[0].durationSeconds >= 60, checkpoint.constData());
    QCOMPARE(readBytes(zvl->logPath()), seed);

    restartAndCheckRecovery(scenario, folder, seed + checkpoint);
    // The volume comes back with the period, paired with its line by Datum and Startzeit.
    const QList<QByteArray> fields = checkpoint.split(';');
    QCOMPARE(readBytes(folder + QStringLiteral("/zvl.vol")),
             fields[1] + ';' + fields[2] + ';' + QByteArray::number(PeriodVolume) + ";0\r\n");
    QCOMPARE(volumeCheckpoint, readBytes(folder + QStringLiteral("/zvl.vol")));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/zvl.vol.tmp")));
}

void tst_e2e_crash::killsDuringCheckpointWritesNeverBreakOrLoseALine()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    // Half die on the first checkpoint write, half on the second, which replaces the first; each
    // from 0 to 1.2 ms after the write began, about as long as the write takes on a disk.
    constexpr int Victims = 20;
    std::vector<std::unique_ptr<Victim>> victims;
    for (int i = 0; i < Victims; ++i) {
        auto v = std::make_unique<Victim>();
        v->folder = scenario.programFolder(QStringLiteral("prog%1").arg(i));
        v->peer = QStringLiteral("opfer-%1").arg(i);
        v->seed = seedLog(i);
        v->killOnWrite = i % 2;
        v->delayUs = int(QRandomGenerator::global()->bounded(1200));
        QVERIFY(writeBytes(v->folder + QStringLiteral("/zvl.log"), v->seed));
        v->zvl = scenario.program(v->folder);
        QVERIFY2(v->zvl->start(), v->zvl->output().constData());
        victims.push_back(std::move(v));
    }
    for (auto& v : victims) {
        QVERIFY2(v->zvl->waitForIcon(), v->zvl->output().constData());
        QVERIFY2(v->link.up(v->zvl->pid(), v->peer), qPrintable(v->link.errorText()));
    }
    QVERIFY2(killDuringCheckpointWrites(victims, 2 * FirstCheckpointMs + 2 * CheckpointSlackMs),
             "not every program reached its checkpoint write in time");

    int midWrite = 0;
    for (auto& v : victims) {
        v->zvl->waitForExit(10000);
        v->link.down();
        const bool interrupted =
            !QDir(v->folder)
                 .entryList({QStringLiteral("zvl.tmp.new-*")}, QDir::Files | QDir::Hidden)
                 .isEmpty();
        const QByteArray checkpoint = readBytes(v->folder + QStringLiteral("/zvl.tmp"));
        midWrite += interrupted ? 1 : 0;
        const QByteArray context = QStringLiteral("%1 killed on write %2, %3 us in, %4 the rename: \"%5\"")
                                       .arg(v->folder)
                                       .arg(v->killOnWrite + 1)
                                       .arg(v->delayUs)
                                       .arg(interrupted ? QStringLiteral("before") : QStringLiteral("after"))
                                       .arg(QString::fromUtf8(checkpoint))
                                       .toUtf8();
        QVERIFY2(readBytes(v->folder + QStringLiteral("/zvl.log")) == v->seed, context.constData());
        if (v->killOnWrite == 0 && interrupted) {
            // The first checkpoint never completed: the period is lost, as it would be before it.
            QVERIFY2(checkpoint.isEmpty() && !QFile::exists(v->folder + QStringLiteral("/zvl.tmp")),
                     context.constData());
            restartAndCheckRecovery(scenario, v->folder, v->seed);
            if (QTest::currentTestFailed()) {
                return;
            }
            continue;
        }
        const LoggedLines held = parseLog(checkpoint);
        QVERIFY2(held.ok() && held.lines.size() == 1, context.constData());
        QVERIFY2(held.lines[0].comment == QStringLiteral("DFÜ: ") + v->peer, context.constData());
        // Cut off before the rename, the second write leaves the first checkpoint whole.
        const bool holdsSecond = held.lines[0].durationSeconds > 100;
        QVERIFY2(holdsSecond == (v->killOnWrite == 1 && !interrupted), context.constData());
        restartAndCheckRecovery(scenario, v->folder, v->seed + checkpoint);
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    qInfo("%d kills during checkpoint writes (%d before the rename, %d after): no line lost or broken",
          Victims, midWrite, Victims - midWrite);
}

QTEST_GUILESS_MAIN(tst_e2e_crash)
#include "tst_e2e_crash.moc"
