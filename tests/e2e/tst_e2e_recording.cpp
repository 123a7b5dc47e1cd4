// The program as a user meets it: a dial-up link comes and goes, Start and Stopp by hand,
// logging out, a second start.
#include "tests/e2e/Command.h"
#include "tests/e2e/DialUpLink.h"
#include "tests/e2e/LogCheck.h"
#include "tests/e2e/ProgramWindows.h"
#include "tests/e2e/Scenario.h"

#include <QtTest>

using namespace ProgramWindows;

namespace {

// X round trips (a screenshot, a window search) under a loaded machine, on top of a tick.
constexpr int DesktopSlackMs = 1000;

// The log once it holds `count` lines (the tick that ends a period writes it).
LoggedLines waitForLines(const Program& program, int count, int timeoutMs = 2 * TickMs + DesktopSlackMs)
{
    // The lambda writes into this outer variable, so the caller gets the last reading whether the
    // wait ended in time or ran out. It has to check `ok()` and the number of lines itself.
    LoggedLines log;
    waitUntil(
        [&] {
            // A log that does not parse ends the wait at once, so its problem is reported without
            // sitting out the timeout.
            log = readLog(program.logPath());
            return !log.ok() || log.lines.size() >= count;
        },
        timeoutMs);
    return log;
}

// Whole seconds, negative when `to` is the earlier one, which is why the callers take `qAbs`.
qint64 seconds(const QDateTime& from, const QDateTime& to)
{
    return from.secsTo(to);
}

} // namespace

// Each test builds its own Scenario and starts its own program, so none relies on what another one
// left behind. Qt Test runs them in the order of the slots.
class tst_e2e_recording : public QObject
{
    Q_OBJECT

private slots:
    void linkUpAndDownLogsOneDialUpLine();
    void manualPeriodEndsWhenTheLinkComesUpAndStoppLeavesNoSecondLine();
    void terminationDuringAPeriodWritesItsLineFirst();
    void secondStartKeepsOneIconAndOneLogger();
};

// One whole period without a hand on the program: the icon tells when timing begins and ends, the
// log may appear only after the link has gone, and its one line is held against the test's own
// clock.
void tst_e2e_recording::linkUpAndDownLogsOneDialUpLine()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    auto zvl = scenario.program(scenario.programFolder());
    E2E_VERIFY(zvl->startWithIcon());

    QVERIFY2(desktop.shownWindowsOf(zvl->pid()).isEmpty(), "a window is shown at start-up");
    // The picture that later checks compare with. It must not be null: a null image differs from
    // any real icon, and "timing" would then be seen at once.
    const QImage idle = steadyIcon(desktop, zvl->pid());
    QVERIFY(!idle.isNull());

    DialUpLink link;
    QVERIFY2(link.up(zvl->pid(), QStringLiteral("süd-net")), qPrintable(link.errorText()));
    QVERIFY2(waitUntil([&] { return icon(desktop, zvl->pid()) != idle; }, 2 * TickMs + DesktopSlackMs),
             "the icon does not show timing within two ticks of the link coming up");
    const QImage timing = steadyIcon(desktop, zvl->pid());
    scenario.keepScreenshot(QStringLiteral("icon-timing"));
    QVERIFY(desktop.shownWindowsOf(zvl->pid()).isEmpty());
    QTest::qWait(6000);
    // The log does not exist at the start, so its mere presence here would mean a line written
    // during the period.
    QVERIFY2(!QFile::exists(zvl->logPath()), "a line before the link went");

    QVERIFY(link.down());
    const LoggedLines log = waitForLines(*zvl, 1);
    QVERIFY2(log.ok(), qPrintable(log.problem));
    QCOMPARE(log.lines.size(), 1);
    const LoggedLine& line = log.lines.first();
    QCOMPARE(line.comment, QStringLiteral("DFÜ: süd-net"));
    // The program's own clock across the period, and the test's.
    QVERIFY2(qAbs(line.durationSeconds - seconds(line.start, line.stop)) <= 1, line.raw.constData());
    // The log holds whole seconds, which accounts for 1000 ms, and the program may notice the link
    // up to a tick late. A link up for 7400 ms and a line of 7 seconds differ by 400 ms and pass.
    QVERIFY2(qAbs(line.durationSeconds * 1000 - link.upForMs()) <= 1000 + TickMs, line.raw.constData());
    QVERIFY(waitUntil([&] { return icon(desktop, zvl->pid()) == idle; }, 2 * TickMs + DesktopSlackMs));
    // The wait above ended at the first picture that differed from idle; this compares the settled
    // one, so a passing redraw does not count as the timing icon.
    QVERIFY(timing != idle);
    QVERIFY(!QFile::exists(zvl->tmpPath()));

    QVERIFY(zvl->terminate());
    QVERIFY(zvl->exitedCleanly());
    // Byte for byte the line read before the exit: ending the program with no period running must
    // not add or rewrite anything.
    QCOMPARE(readBytes(zvl->logPath()), line.raw);
}

void tst_e2e_recording::manualPeriodEndsWhenTheLinkComesUpAndStoppLeavesNoSecondLine()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    auto zvl = scenario.program(scenario.programFolder());
    E2E_VERIFY(zvl->startWithIcon());
    const QImage idle = steadyIcon(desktop, zvl->pid());

    QVERIFY(clickIcon(desktop, zvl->pid(), 1));
    WindowId mainWindow = 0;
    // The assignment inside the condition keeps the window's id for the clicks on Start and Stopp
    // below; 0 means not found yet.
    QVERIFY2(waitUntil([&] { return (mainWindow = shownWindow(desktop, zvl->pid(), MainTitle)) != 0; }, 5000),
             "a left click on the icon does not show the main window");
    QVERIFY(desktop.click(mainWindow, StartButton));
    QVERIFY2(waitUntil([&] { return icon(desktop, zvl->pid()) != idle; }, 5000), "Start does not start");
    // Gives the manual period at least two whole seconds, which the check of its duration relies
    // on.
    QTest::qWait(2500);
    scenario.keepScreenshot(QStringLiteral("manual-period-running"));

    DialUpLink link;
    // The manual period is still running here. The link coming up has to end it and write its
    // line, with no click on Stopp.
    QVERIFY2(link.up(zvl->pid(), QStringLiteral("nord")), qPrintable(link.errorText()));
    LoggedLines log = waitForLines(*zvl, 1);
    QVERIFY2(log.ok(), qPrintable(log.problem));
    QCOMPARE(log.lines.size(), 1);
    QCOMPARE(log.lines[0].comment, QStringLiteral("manuell"));
    QVERIFY(log.lines[0].durationSeconds >= 2);
    QTest::qWait(2500);

    // The link is still up, so the second line can only come from the button, not from the link
    // going down.
    QVERIFY(desktop.click(mainWindow, StoppButton));
    log = waitForLines(*zvl, 2, 5000);
    QVERIFY2(log.ok(), qPrintable(log.problem));
    QCOMPARE(log.lines.size(), 2);
    QCOMPARE(log.lines[1].comment, QStringLiteral("DFÜ: nord"));
    // The dial-up period begins where the manual one ended.
    QVERIFY2(qAbs(seconds(log.lines[0].stop, log.lines[1].start)) <= 1, log.lines[1].raw.constData());
    QVERIFY(waitUntil([&] { return icon(desktop, zvl->pid()) == idle; }, 5000));

    QVERIFY(link.down());
    // Three ticks in which the program could notice the link going down and wrongly log a third
    // line. The period was already ended by Stopp, so log and icon must stay as they were.
    QTest::qWait(3 * TickMs);
    QCOMPARE(readBytes(zvl->logPath()), log.lines[0].raw + log.lines[1].raw);
    QCOMPARE(icon(desktop, zvl->pid()), idle);
    QVERIFY(!QFile::exists(zvl->tmpPath()));

    QVERIFY(zvl->terminate());
    QCOMPARE(readBytes(zvl->logPath()), log.lines[0].raw + log.lines[1].raw);
}

// The link stays up throughout, so the only thing that can end the period and write its line is
// the program's own exit.
void tst_e2e_recording::terminationDuringAPeriodWritesItsLineFirst()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    auto zvl = scenario.program(scenario.programFolder());
    E2E_VERIFY(zvl->startWithIcon());
    const QImage idle = steadyIcon(desktop, zvl->pid());

    DialUpLink link;
    QVERIFY2(link.up(zvl->pid(), QStringLiteral("west")), qPrintable(link.errorText()));
    QVERIFY(waitUntil([&] { return icon(desktop, zvl->pid()) != idle; }, 2 * TickMs + DesktopSlackMs));
    QTest::qWait(4000);
    // Taken just before the program is told to end, because there is no `link.down()` here to fix
    // the length of the period.
    const qint64 upMs = link.msSinceUp();

    QVERIFY(zvl->terminate());
    QVERIFY2(zvl->exitedCleanly(), zvl->output().constData());
    // Read once, without waiting: the process is gone, so the line must already be there.
    const LoggedLines log = readLog(zvl->logPath());
    QVERIFY2(log.ok(), qPrintable(log.problem));
    QCOMPARE(log.lines.size(), 1);
    QCOMPARE(log.lines[0].comment, QStringLiteral("DFÜ: west"));
    QVERIFY2(qAbs(log.lines[0].durationSeconds * 1000 - upMs) <= 1000 + TickMs, log.lines[0].raw.constData());
    QVERIFY(!QFile::exists(zvl->tmpPath()));
}

void tst_e2e_recording::secondStartKeepsOneIconAndOneLogger()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    const QString folder = scenario.programFolder();
    auto first = scenario.program(folder);
    E2E_VERIFY(first->startWithIcon());
    QCOMPARE(desktop.trayIconWindows().size(), 1);
    QVERIFY(desktop.shownWindowsOf(first->pid()).isEmpty());

    auto second = scenario.program(folder);
    // An empty string means the second start handed over to the first; otherwise it holds the
    // reason, which becomes the failure message.
    const QString handOver = secondStartHandsOver(desktop, *second, *first);
    QVERIFY2(handOver.isEmpty(), qPrintable(handOver));
    QCOMPARE(desktop.trayIconWindows().size(), 1);
    // Looked up by the path of the executable in this folder, so a second process that lingers
    // without an icon is found as well.
    QCOMPARE(processesRunning(folder + QStringLiteral("/zvl")), QList<qint64>{first->pid()});

    // One logger: one period, one line.
    DialUpLink link;
    QVERIFY2(link.up(first->pid(), QStringLiteral("ost")), qPrintable(link.errorText()));
    QTest::qWait(3000);
    QVERIFY(link.down());
    // `waitForLines` would return at the first line. The fixed wait leaves time for a second
    // logger's line to turn up before the log is read and counted.
    QTest::qWait(3 * TickMs);
    const LoggedLines log = readLog(first->logPath());
    QVERIFY2(log.ok(), qPrintable(log.problem));
    QCOMPARE(log.lines.size(), 1);
    QCOMPARE(log.lines[0].comment, QStringLiteral("DFÜ: ost"));
    QVERIFY(first->terminate());
}

// The windows belong to the program under test, not to this process. The icon pictures are QImage,
// which unlike QPixmap needs no GUI application.
QTEST_GUILESS_MAIN(tst_e2e_recording)
#include "tst_e2e_recording.moc"
