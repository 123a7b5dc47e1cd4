// Faults a new user met: a box left open, endings other than logging out, two links at once,
// and the order in which a period reaches the disk.
#include "tests/e2e/Command.h"
#include "tests/e2e/DialUpLink.h"
#include "tests/e2e/LogCheck.h"
#include "tests/e2e/ProgramWindows.h"
#include "tests/e2e/Scenario.h"

#include <QtTest>

#include <algorithm>
#include <csignal>
#include <functional>

using namespace ProgramWindows;

namespace {

constexpr int DesktopSlackMs = 1000;

// The program started on the scenario's desktop and timing `link`, brought up as `peer`; null
// with `problem` said when that fails.
std::unique_ptr<Program> startTiming(const Scenario& scenario, DialUpLink& link, const QString& peer,
                                     QString& problem)
{
    const Desktop& desktop = scenario.desktop();
    auto zvl = scenario.program(scenario.programFolder());
    problem = zvl->startWithIcon();
    if (!problem.isEmpty()) {
        return nullptr;
    }
    const QImage idle = steadyIcon(desktop, zvl->pid());
    if (!link.up(zvl->pid(), peer)) {
        problem = link.errorText();
        return nullptr;
    }
    if (!waitUntil([&] { return icon(desktop, zvl->pid()) != idle; }, 2 * TickMs + DesktopSlackMs)) {
        problem = QStringLiteral("the icon does not show timing within two ticks of the link coming up");
        return nullptr;
    }
    return zvl;
}

} // namespace

class tst_e2e_faults : public QObject
{
    Q_OBJECT

private slots:
    void boxLeftOpenKeepsTheClockTheLinkWatchAndTheCheckpoints();
    void everyCatchableSignalLogsThePeriod_data();
    void everyCatchableSignalLogsThePeriod();
    void lostDisplayLogsThePeriod();
    void twoLinksAtOnceAreOneOnlinePeriod();
    void aPeriodReachesTheDiskBeforeItsCheckpointGoes();

private:
    void checkEnding(const std::function<void(Program&)>& end, bool cleanExit);
};

void tst_e2e_faults::boxLeftOpenKeepsTheClockTheLinkWatchAndTheCheckpoints()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    const QString folder = scenario.programFolder();
    // One hand-edited line: the first tick of a period reads the totals and reports it.
    const QByteArray seed =
        logLine(QDateTime::currentDateTime().addDays(-1), 300, QStringLiteral("manuell")) +
        "Mo.;kaputt;10:00:00;10:00:05;00:00:05;manuell\r\n";
    QVERIFY(writeBytes(folder + QStringLiteral("/zvl.log"), seed));
    auto zvl = scenario.program(folder);
    E2E_VERIFY(zvl->startWithIcon());

    DialUpLink link;
    QVERIFY2(link.up(zvl->pid(), QStringLiteral("offen")), qPrintable(link.errorText()));
    WindowId box = 0;
    QVERIFY2(waitUntil([&] { return (box = shownWindow(desktop, zvl->pid(), BoxTitle)) != 0; },
                       2 * TickMs + DesktopSlackMs),
             "no box for the bad line at the period's first tick");
    scenario.keepScreenshot(QStringLiteral("faults-1-box-open"));

    // The box stays open: the checkpoint still comes on the 61st second.
    QVERIFY2(waitUntil([&] { return QFile::exists(zvl->tmpPath()); }, CheckpointTicks * TickMs + 15000),
             "no checkpoint after 61 seconds online with a box open");
    QCOMPARE(shownWindow(desktop, zvl->pid(), BoxTitle), box);
    QTest::qWait(2000);

    QVERIFY(link.down());
    const QDateTime downAt = QDateTime::currentDateTime();
    const LoggedLines log = waitForLinesAfter(zvl->logPath(), seed, 1, 2 * TickMs + DesktopSlackMs);
    QVERIFY2(log.ok(), qPrintable(log.problem));
    QCOMPARE(log.lines.size(), 1);
    const LoggedLine& line = log.lines.first();
    QCOMPARE(line.comment, QStringLiteral("DFÜ: offen"));
    QCOMPARE(shownWindow(desktop, zvl->pid(), BoxTitle), box);
    // The line is appended and flushed before the checkpoint goes, so it may still be there a moment.
    QVERIFY2(waitUntil([&] { return !QFile::exists(zvl->tmpPath()); }, TickMs),
             "the checkpoint stays after the period is logged");

    const qint64 durationErrorMs = line.durationSeconds * 1000 - link.upForMs();
    // The stop time has whole seconds: it lies in the second of the tick that saw the link go.
    const qint64 stopAfterDownMs = downAt.msecsTo(line.stop) + 500;
    qInfo("online %lld ms, Dauer %lld s (%+lld ms), Stoppzeit %s, %+lld ms from the link going down",
          link.upForMs(), line.durationSeconds, durationErrorMs, qPrintable(line.stop.toString(u"HH:mm:ss")),
          stopAfterDownMs);
    QVERIFY2(qAbs(durationErrorMs) <= 1000 + TickMs, line.raw.constData());
    QVERIFY2(qAbs(line.durationSeconds - line.start.secsTo(line.stop)) <= 1, line.raw.constData());
    QVERIFY2(stopAfterDownMs >= -1000 && stopAfterDownMs <= 1000 + TickMs, line.raw.constData());

    // Logging out while the box is still open ends the program all the same.
    QVERIFY2(zvl->terminate(), "a box left open keeps SIGTERM from ending the program");
    QVERIFY2(zvl->exitedCleanly(), zvl->output().constData());
}

// A period running for a few seconds, ended by `end`; its line must be in the log, whole.
void tst_e2e_faults::checkEnding(const std::function<void(Program&)>& end, bool cleanExit)
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    DialUpLink link;
    QString problem;
    const auto zvl = startTiming(scenario, link, QStringLiteral("ende"), problem);
    QVERIFY2(zvl, qPrintable(problem));
    QTest::qWait(3000);
    end(*zvl);
    const qint64 upMs = link.msSinceUp();
    QVERIFY2(zvl->waitForExit(15000), "the program does not end");
    if (cleanExit) {
        QVERIFY2(zvl->exitedCleanly(), zvl->output().constData());
    }
    const LoggedLines log = readLog(zvl->logPath());
    QVERIFY2(log.ok(), qPrintable(log.problem));
    QVERIFY2(log.lines.size() == 1, zvl->output().constData());
    QCOMPARE(log.lines[0].comment, QStringLiteral("DFÜ: ende"));
    QVERIFY2(qAbs(log.lines[0].durationSeconds * 1000 - upMs) <= 1000 + TickMs, log.lines[0].raw.constData());
    QVERIFY(!QFile::exists(zvl->tmpPath()));
}

void tst_e2e_faults::everyCatchableSignalLogsThePeriod_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGHUP: the terminal closed") << SIGHUP;
    QTest::newRow("SIGQUIT") << SIGQUIT;
    QTest::newRow("SIGUSR1") << SIGUSR1;
    QTest::newRow("SIGUSR2") << SIGUSR2;
    QTest::newRow("SIGPIPE is ignored, then SIGTERM") << SIGPIPE;
}

void tst_e2e_faults::everyCatchableSignalLogsThePeriod()
{
    QFETCH(int, signal);
    checkEnding(
        [signal](Program& zvl) {
            ::kill(pid_t(zvl.pid()), signal);
            if (signal == SIGPIPE) {
                QTest::qWait(2 * TickMs);
                QVERIFY2(zvl.isRunning(), "SIGPIPE ended the program");
                ::kill(pid_t(zvl.pid()), SIGTERM);
            }
        },
        true);
}

// The X server closes the program's connection, as when it goes away: Qt ends the program at once.
void tst_e2e_faults::lostDisplayLogsThePeriod()
{
    checkEnding(
        [](Program& zvl) {
            const Desktop desktop = Desktop::fromEnvironment();
            const CommandResult killed =
                runCommand(QStringLiteral("xkill"),
                           {QStringLiteral("-id"), QString::number(desktop.trayIconOf(zvl.pid()))}, 10000,
                           desktop.environment());
            QVERIFY2(killed.ok(), killed.err.constData());
        },
        false);
}

// A VPN over a dial-up link makes a second PPP link; the first may go before it.
void tst_e2e_faults::twoLinksAtOnceAreOneOnlinePeriod()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    DialUpLink first;
    QString problem;
    QElapsedTimer online;
    online.start();
    const auto zvl = startTiming(scenario, first, QStringLiteral("erst"), problem);
    QVERIFY2(zvl, qPrintable(problem));
    QTest::qWait(2000);
    DialUpLink second;
    QVERIFY2(second.up(zvl->pid(), QStringLiteral("vpn"), QStringLiteral("ppp1")),
             qPrintable(second.errorText()));
    QTest::qWait(3000);
    QVERIFY(first.down());
    QTest::qWait(3000);
    QVERIFY2(!QFile::exists(zvl->logPath()), "the period ended while a link was still up");

    QVERIFY(second.down());
    const qint64 onlineMs = online.elapsed();
    const LoggedLines log = waitForLinesAfter(zvl->logPath(), {}, 1, 2 * TickMs + DesktopSlackMs);
    QVERIFY2(log.ok(), qPrintable(log.problem));
    QCOMPARE(log.lines.size(), 1);
    QCOMPARE(log.lines[0].comment, QStringLiteral("DFÜ: erst"));
    QVERIFY2(qAbs(log.lines[0].durationSeconds * 1000 - onlineMs) <= 1000 + TickMs,
             log.lines[0].raw.constData());
    QVERIFY(zvl->terminate());
    QVERIFY2(zvl->exitedCleanly(), zvl->output().constData());
}

namespace {

// The system calls of process `pid` on files, each with the paths of its descriptors (strace -y).
class SyscallTrace
{
public:
    bool attach(qint64 pid, const QString& outFile)
    {
        m_out = outFile;
        m_strace.setProcessChannelMode(QProcess::MergedChannels);
        dieWithTest(m_strace);
        m_strace.start(
            QStringLiteral("strace"),
            {QStringLiteral("-f"), QStringLiteral("-y"), QStringLiteral("-o"), outFile, QStringLiteral("-e"),
             QStringLiteral("trace=openat,write,fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat"),
             QStringLiteral("-p"), QString::number(pid)});
        // strace says so on its standard error once it is attached.
        return m_strace.waitForStarted(10000) && waitUntil(
                                                     [&] {
                                                         m_said += m_strace.readAll();
                                                         return m_said.contains("attached");
                                                     },
                                                     10000);
    }
    QStringList detach()
    {
        ::kill(pid_t(m_strace.processId()), SIGINT);
        m_strace.waitForFinished(10000);
        return QString::fromUtf8(readBytes(m_out)).split(QLatin1Char('\n'));
    }

private:
    QProcess m_strace;
    QString m_out;
    QByteArray m_said;
};

// The first line from `from` on that matches, or -1.
qsizetype findCall(const QStringList& calls, const QString& pattern, qsizetype from = 0)
{
    const QRegularExpression re(pattern);
    for (qsizetype i = std::max<qsizetype>(from, 0); i < calls.size(); ++i) {
        if (re.match(calls[i]).hasMatch()) {
            return i;
        }
    }
    return -1;
}

} // namespace

// Power cannot be cut here: the order of the real program's system calls shows what a cut would
// find on disk. The checkpoint is flushed before it is renamed into place and its folder flushed
// after; the log line is flushed before the checkpoint that also held the period is removed.
void tst_e2e_faults::aPeriodReachesTheDiskBeforeItsCheckpointGoes()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    const QString folder = scenario.programFolder();
    auto zvl = scenario.program(folder);
    E2E_VERIFY(zvl->startWithIcon());
    const QImage idle = steadyIcon(desktop, zvl->pid());
    SyscallTrace trace;
    QVERIFY2(trace.attach(zvl->pid(), scenario.workDir() + QStringLiteral("/strace.out")),
             "strace does not attach");

    DialUpLink link;
    QVERIFY2(link.up(zvl->pid(), QStringLiteral("strom")), qPrintable(link.errorText()));
    QVERIFY2(waitUntil([&] { return QFile::exists(zvl->tmpPath()); }, CheckpointTicks * TickMs + 15000),
             "no checkpoint after 61 seconds online");
    QVERIFY(link.down());
    QVERIFY(waitUntil([&] { return !QFile::exists(zvl->tmpPath()); }, 2 * TickMs + DesktopSlackMs));
    QVERIFY(waitUntil([&] { return icon(desktop, zvl->pid()) == idle; }, 2 * TickMs + DesktopSlackMs));
    const QStringList calls = trace.detach();
    const QString dir = QRegularExpression::escape(folder);
    const QString tmp = dir + QStringLiteral("/zvl\\.tmp");
    const QString log = dir + QStringLiteral("/zvl\\.log");

    // The temporary file's name ends in random letters.
    const QString temp = tmp + QStringLiteral("\\.new-[A-Za-z0-9]+");
    const qsizetype tmpWrite = findCall(calls, QStringLiteral("write\\(\\d+<%1>").arg(temp));
    const qsizetype tmpFlush =
        findCall(calls, QStringLiteral("fsync\\(\\d+<%1>\\) += 0").arg(temp), tmpWrite);
    const qsizetype renamed = findCall(
        calls, QStringLiteral("rename(at2?)?\\(.*\"%1\".*\"%2\".*\\) += 0").arg(temp, tmp), tmpFlush);
    const qsizetype dirFlush = findCall(calls, QStringLiteral("fsync\\(\\d+<%1>\\) += 0").arg(dir), renamed);
    const qsizetype logWrite = findCall(calls, QStringLiteral("write\\(\\d+<%1>").arg(log), dirFlush);
    const qsizetype logFlush = findCall(calls, QStringLiteral("fsync\\(\\d+<%1>\\) += 0").arg(log), logWrite);
    const qsizetype removed = findCall(calls, QStringLiteral("unlink(at)?\\(.*\"%1\"").arg(tmp), logFlush);
    const QByteArray order =
        QStringLiteral("checkpoint written %1, flushed %2, renamed %3, folder flushed %4; "
                       "line written %5, flushed %6, checkpoint removed %7")
            .arg(tmpWrite)
            .arg(tmpFlush)
            .arg(renamed)
            .arg(dirFlush)
            .arg(logWrite)
            .arg(logFlush)
            .arg(removed)
            .toUtf8();
    QVERIFY2(tmpWrite >= 0 && tmpFlush > tmpWrite && renamed > tmpFlush && dirFlush > renamed,
             order.constData());
    QVERIFY2(logWrite >= 0 && logFlush > logWrite && removed > logFlush, order.constData());
    // Nothing unlinks the checkpoint between the line's write and its flush.
    QCOMPARE(findCall(calls, QStringLiteral("unlink(at)?\\(.*\"%1\"").arg(tmp), logWrite), removed);
    QVERIFY(zvl->terminate());
}

QTEST_GUILESS_MAIN(tst_e2e_faults)
#include "tst_e2e_faults.moc"
