// The program on the desktops users have: a StatusNotifierItem panel on X11 and on Wayland, no
// notification area at all, and a panel that comes after the program. The panel is the test's
// own, on a private session bus.
#include "tests/e2e/Command.h"
#include "tests/e2e/DialUpLink.h"
#include "tests/e2e/LogCheck.h"
#include "tests/e2e/ProgramWindows.h"
#include "tests/e2e/Scenario.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/StatusNotifierHost.h"

#include <QtTest>

using namespace ProgramWindows;

namespace {

// Added to limits counted in ticks, for the time the bus, the display and the polling itself take
// on top of the program's own reaction.
constexpr int DesktopSlackMs = 1000;
// Upper bounds only: the waits end as soon as their condition holds, so a generous value costs
// time only when a test is about to fail.
constexpr int ItemWaitMs = 20000;
constexpr int WindowWaitMs = 10000;

// The one item the panel holds, once the program has registered it.
QString waitForItem(const StatusNotifierHost& panel, const Program& program)
{
    // A program that has exited ends the wait too, so a crash at start-up is reported at once and
    // not after the full 20 seconds.
    waitUntil([&] { return !program.isRunning() || !panel.items().isEmpty(); }, ItemWaitMs);
    // Exactly one item counts. Two items give the same empty string as none, so a program that
    // registered twice fails in the callers as well.
    return panel.items().size() == 1 ? panel.items().first() : QString();
}

// The item the program registers, read as the panel reads it; a failure says why not.
QString readItem(const StatusNotifierHost& panel, Program& program, PanelItem* item)
{
    // An empty name covers a program that died, one that never registered and one with several
    // items; the program's output goes into the message to tell them apart.
    const QString service = waitForItem(panel, program);
    if (service.isEmpty()) {
        return QStringLiteral("no item registered: ") + QString::fromLocal8Bit(program.output());
    }
    *item = panel.read(service);
    // A problem met while reading goes back unchanged, before the titles are compared, since the
    // fields of a failed read say nothing about the program.
    if (!item->problem.isEmpty()) {
        return item->problem;
    }
    // The spaces around the tip's title are part of the expected text, while the item's own title
    // has none. The quotes in the message below make such a difference visible.
    if (item->toolTipTitle != QLatin1String(" Zorvel ") || item->title != QLatin1String("Zorvel")) {
        return QStringLiteral("tip '%1', title '%2'").arg(item->toolTipTitle, item->title);
    }
    // Empty means success, so callers test the result with isEmpty() and print it otherwise.
    return {};
}

// Waits until exactly `count` windows of the program carry the title, so a second window of the
// same title fails a wait for 1. A wait for 0 holds at once if the window has not appeared yet;
// callers therefore first wait for 1 and then, after the action that hides it, for 0.
bool waitForShown(const Desktop& desktop, const Program& program, const QString& title, int count)
{
    return waitUntil([&] { return desktop.countShownTitled(program.pid(), title) == count; }, WindowWaitMs,
                     200);
}

// Every entry of the menu a user of the panel sees, by label.
QStringList labels(const PanelMenuEntry& menu)
{
    // Takes the top level only and does not descend into submenus. The underscore in a label marks
    // the access key, as the panel's menu protocol writes it where Qt has an ampersand: "&Beenden"
    // arrives as "_Beenden".
    QStringList found;
    for (const PanelMenuEntry& entry : menu.children) {
        found << (entry.isSeparator() ? QStringLiteral("-") : entry.label());
    }
    return found;
}

// Whether the window asks the window manager to leave it out of the taskbar.
bool keptOffTaskbar(const Desktop& desktop, WindowId window)
{
    // Asks with xprop, so it works for X11 window ids only. A failed xprop gives false, and the
    // check fails rather than passing unseen.
    const CommandResult state =
        runCommand(QStringLiteral("xprop"),
                   {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_STATE")}, 10000,
                   desktop.environment());
    return state.ok() && state.out.contains("_NET_WM_STATE_SKIP_TASKBAR");
}

} // namespace

// A macro and not a function, because QSKIP returns from the function it stands in; inside a
// helper it would leave only the helper and the test would run on without a bus. The do/while
// makes it a single statement, and `bus` is evaluated twice.
#define BUS_REQUIRE(bus)                                                                                     \
    do {                                                                                                     \
        if (!(bus).unavailableReason().isEmpty()) {                                                          \
            QSKIP(qPrintable((bus).unavailableReason()));                                                    \
        }                                                                                                    \
    } while (false)

// Each test builds its own scenario, and its own bus and panel where it needs them, so none relies
// on what another left behind. The scenario comes first in each, as it decides whether the test
// can run here at all.
class tst_e2e_desktops : public QObject
{
    Q_OBJECT

private slots:
    void statusNotifierItemOnX11();
    void waylandItemWindowAndPeriod();
    void noNotificationAreaShowsTheMainWindow_data();
    void noNotificationAreaShowsTheMainWindow();
    void panelStartingAfterTheProgramGetsTheItem();
    void trayStartingAfterTheProgramGetsTheIcon();
};

// Goes through one run of the program from the panel's side: registering, the image change,
// Activate, the menu and the end. The link is left up on purpose until "_Beenden" is clicked, so
// that there is a running period to log at the exit.
void tst_e2e_desktops::statusNotifierItemOnX11()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    // Declared before the panel and the program, and so destroyed after both: neither loses its
    // bus while it is still being taken down.
    PrivateBus bus;
    BUS_REQUIRE(bus);
    StatusNotifierHost panel(bus.address(), QStringLiteral("panel"));
    QCOMPARE(panel.start(), QString());
    const Desktop& desktop = scenario.desktop();
    const QString folder = scenario.programFolder();
    // Yesterday's period, so that the viewer has a log to show.
    const QByteArray yesterday =
        logLine(QDateTime(QDate::currentDate().addDays(-1), QTime(10, 0)), 60, QStringLiteral("manuell"));
    QVERIFY(writeBytes(folder + QStringLiteral("/zvl.log"), yesterday));
    auto zvl = scenario.program(folder);
    zvl->setSessionBus(bus.address());
    QVERIFY2(zvl->start(), zvl->output().constData());

    // Read before the link comes up and kept as the picture of the idle state; the image check
    // below compares against it.
    PanelItem idle;
    const QString problem = readItem(panel, *zvl, &idle);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QString item = panel.items().first();
    QCOMPARE(idle.category, QStringLiteral("ApplicationStatus"));
    // Without pixmaps in the item there would be nothing to compare once timing begins.
    QVERIFY(!idle.iconPixmaps.isEmpty());
    QVERIFY2(desktop.shownWindowsOf(zvl->pid()).isEmpty(), "a window is shown at start-up");

    DialUpLink link;
    QVERIFY2(link.up(zvl->pid(), QStringLiteral("süd-net")), qPrintable(link.errorText()));
    QVERIFY2(waitUntil([&] { return panel.read(item).iconPixmaps != idle.iconPixmaps; },
                       2 * TickMs + DesktopSlackMs),
             "the item's image does not show timing within two ticks of the link coming up");
    // The loop above reads the item again and again and would see a new image without any signal.
    // A real panel reads it again only when told to, so the signal is checked on its own.
    QVERIFY(panel.newIconSignals() >= 1);

    // Activate carries a screen position, here 600, 10. The first call shows the window and the
    // second hides it.
    QCOMPARE(panel.call(item, QStringLiteral("Activate"), 600, 10), QString());
    QVERIFY2(waitForShown(desktop, *zvl, MainTitle, 1), "Activate does not show the main window");
    scenario.keepScreenshot(QStringLiteral("sni-x11-main-window"));
    QCOMPARE(panel.call(item, QStringLiteral("Activate"), 600, 10), QString());
    QVERIFY2(waitForShown(desktop, *zvl, MainTitle, 0), "a second Activate does not hide the main window");

    QString menuProblem;
    const PanelMenuEntry menu = panel.menu(item, &menuProblem);
    QVERIFY2(menuProblem.isEmpty(), qPrintable(menuProblem));
    for (const char* entry : {"_Info...", "_Logdatei-Betrachter", "_MySQL-Eigenschaften", "_Beenden"}) {
        QVERIFY2(labels(menu).contains(QLatin1String(entry)),
                 qPrintable(labels(menu).join(QLatin1Char('|'))));
    }
    // Entries are found by label but clicked by id, and the ids come from the menu read just
    // above.
    const int viewer = StatusNotifierHost::find(menu, QStringLiteral("_Logdatei-Betrachter")).id;
    QCOMPARE(panel.clickMenu(item, viewer), QString());
    QVERIFY2(waitForShown(desktop, *zvl, LogViewTitle, 1), "the menu does not open the log viewer");
    // Every window of the program stays off the taskbar; the icon is its place there.
    const QString settingsTitle = QStringLiteral("MySQL-Eigenschaften");
    QCOMPARE(panel.clickMenu(item, StatusNotifierHost::find(menu, QStringLiteral("_MySQL-Eigenschaften")).id),
             QString());
    QVERIFY2(waitForShown(desktop, *zvl, settingsTitle, 1), "the menu does not open the database settings");
    for (const QString& title : {LogViewTitle, settingsTitle}) {
        QVERIFY2(keptOffTaskbar(desktop, shownWindow(desktop, zvl->pid(), title)), qPrintable(title));
    }

    // Ending the program from the panel's menu logs the running period first.
    const qint64 upMs = link.msSinceUp();
    // The time online was taken before this click, so the time the program needs to exit does not
    // count towards it.
    QCOMPARE(panel.clickMenu(item, StatusNotifierHost::find(menu, QStringLiteral("_Beenden")).id), QString());
    QVERIFY2(zvl->waitForExit(15000), "\"&Beenden\" does not end the program");
    QVERIFY2(zvl->exitedCleanly(), zvl->output().constData());
    const LoggedLines log = readLog(zvl->logPath());
    QVERIFY2(log.ok(), qPrintable(log.problem));
    QCOMPARE(log.lines.size(), 2);
    // The earlier line must still be there byte for byte, with the new period after it.
    QCOMPARE(log.lines[0].raw, yesterday);
    QCOMPARE(log.lines[1].comment, QStringLiteral("DFÜ: süd-net"));
    // The log holds whole seconds, so up to 1000 ms may go to rounding, one tick to noticing the
    // link, and the rest is slack. With 7400 ms measured and 7 s logged the difference is 400 ms,
    // which passes.
    QVERIFY2(qAbs(log.lines[1].durationSeconds * 1000 - upMs) <= 1000 + TickMs + DesktopSlackMs,
             log.lines[1].raw.constData());
    // Polled, since the panel may hear of the program's end a little after the process has gone.
    QVERIFY(waitUntil([&] { return panel.items().isEmpty(); }, 5000));
}

// The same path on Wayland, where windows are counted through the compositor. Here the link goes
// down while the program runs, so the period is logged by the running program and not at its exit.
void tst_e2e_desktops::waylandItemWindowAndPeriod()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    QVERIFY2(desktop.isWayland(), "the scenario needs a Wayland desktop");
    PrivateBus bus;
    BUS_REQUIRE(bus);
    StatusNotifierHost panel(bus.address(), QStringLiteral("panel"));
    QCOMPARE(panel.start(), QString());
    auto zvl = scenario.program(scenario.programFolder());
    zvl->setSessionBus(bus.address());
    QVERIFY2(zvl->start(), zvl->output().constData());

    PanelItem idle;
    const QString problem = readItem(panel, *zvl, &idle);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QString item = panel.items().first();
    QCOMPARE(desktop.countShownTitled(zvl->pid(), MainTitle), 0);

    QCOMPARE(panel.call(item, QStringLiteral("Activate"), 600, 10), QString());
    QVERIFY2(waitForShown(desktop, *zvl, MainTitle, 1), "the compositor does not list the main window");
    QTest::qWait(500);
    scenario.keepScreenshot(QStringLiteral("wayland-main-window"));

    DialUpLink link;
    QVERIFY2(link.up(zvl->pid(), QStringLiteral("nord")), qPrintable(link.errorText()));
    QVERIFY2(waitUntil([&] { return panel.read(item).iconPixmaps != idle.iconPixmaps; },
                       2 * TickMs + DesktopSlackMs),
             "the item's image does not show timing");
    // The image has already changed, so timing had begun before this pause; that is why the logged
    // line can be required to hold at least 3 seconds.
    QTest::qWait(3000);
    QVERIFY(link.down());
    // Waits for the line before the log is read again for the checks, so that lines[0] exists when
    // it is used.
    QVERIFY(
        waitUntil([&] { return readLog(zvl->logPath()).lines.size() == 1; }, 2 * TickMs + DesktopSlackMs));
    const LoggedLines log = readLog(zvl->logPath());
    QVERIFY2(log.ok(), qPrintable(log.problem));
    QCOMPARE(log.lines[0].comment, QStringLiteral("DFÜ: nord"));
    QVERIFY(log.lines[0].durationSeconds >= 3);

    QCOMPARE(panel.call(item, QStringLiteral("Activate"), 600, 10), QString());
    QVERIFY2(waitForShown(desktop, *zvl, MainTitle, 0), "a second Activate does not hide the main window");
    QString menuProblem;
    const PanelMenuEntry menu = panel.menu(item, &menuProblem);
    QVERIFY2(menuProblem.isEmpty(), qPrintable(menuProblem));
    QCOMPARE(panel.clickMenu(item, StatusNotifierHost::find(menu, QStringLiteral("_Logdatei-Betrachter")).id),
             QString());
    QVERIFY2(waitForShown(desktop, *zvl, LogViewTitle, 1), "the menu does not open the log viewer");
    // A panel that draws no menu of its own asks the program for it; Wayland places it.
    QCOMPARE(panel.call(item, QStringLiteral("ContextMenu"), 600, 10), QString());
    // The main window was hidden above, so the two windows are the log viewer and the menu.
    QVERIFY2(waitUntil([&] { return desktop.waylandWindows().size() == 2; }, WindowWaitMs, 200),
             "ContextMenu does not open the menu");

    QVERIFY(zvl->terminate());
    QVERIFY2(zvl->exitedCleanly(), zvl->output().constData());
    // No period was running at the end, so the exit must not add a second line.
    QCOMPARE(readLog(zvl->logPath()).lines.size(), 1);
    // What X11 alone offers (a place on the screen, no taskbar entry) is left out without a word:
    // the program says nothing at all.
    const QByteArray output = zvl->output();
    QVERIFY2(output.isEmpty(), output.constData());
}

void tst_e2e_desktops::noNotificationAreaShowsTheMainWindow_data()
{
    QTest::addColumn<bool>("watcher");
    // Both rows expect the same outcome: a watcher on the bus does not make a notification area as
    // long as no panel stands behind it.
    QTest::newRow("no watcher on the bus") << false;
    QTest::newRow("a watcher without a panel") << true;
}

// Runs on X11 and on Wayland alike; only the name of the screenshot differs.
void tst_e2e_desktops::noNotificationAreaShowsTheMainWindow()
{
    QFETCH(bool, watcher);
    Scenario scenario;
    E2E_REQUIRE(scenario);
    PrivateBus bus;
    BUS_REQUIRE(bus);
    // Always constructed but started only for the second row, so that items() can be asked in
    // both.
    StatusNotifierHost panel(bus.address(), QStringLiteral("panel"));
    if (watcher) {
        QCOMPARE(panel.start(false), QString());
    }
    const Desktop& desktop = scenario.desktop();
    auto zvl = scenario.program(scenario.programFolder());
    zvl->setSessionBus(bus.address());
    QVERIFY2(zvl->start(), zvl->output().constData());
    QVERIFY2(waitForShown(desktop, *zvl, MainTitle, 1), "the main window is not shown at start");
    // Counts in the row with a watcher: the program could have registered there and must not have
    // done so.
    QVERIFY(panel.items().isEmpty());
    scenario.keepScreenshot(QStringLiteral("no-notification-area-") +
                            (desktop.isWayland() ? QStringLiteral("wayland") : QStringLiteral("x11")));
    QVERIFY(zvl->terminate());
    QVERIFY2(zvl->exitedCleanly(), zvl->output().constData());
}

void tst_e2e_desktops::panelStartingAfterTheProgramGetsTheItem()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    PrivateBus bus;
    BUS_REQUIRE(bus);
    const Desktop& desktop = scenario.desktop();
    auto zvl = scenario.program(scenario.programFolder());
    zvl->setSessionBus(bus.address());
    QVERIFY2(zvl->start(), zvl->output().constData());
    // No notification area yet: the window is the way to the program.
    QVERIFY2(waitForShown(desktop, *zvl, MainTitle, 1), "the main window is not shown at start");

    // The panel of a login session comes up a little after the autostarted program.
    QTest::qWait(2000);
    // Held by pointer so that the panel can be taken away in the middle of the test while the bus
    // and the program stay.
    auto panel = std::make_unique<StatusNotifierHost>(bus.address(), QStringLiteral("panel"));
    QCOMPARE(panel->start(), QString());
    PanelItem read;
    const QString problem = readItem(*panel, *zvl, &read);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The window stood in for the icon and goes back to it.
    QVERIFY2(waitForShown(desktop, *zvl, MainTitle, 0), "the main window stays when the panel comes");
    const QString item = panel->items().first();
    // Toggling the window once each way shows that the late item works like one registered at
    // start-up, and leaves the window hidden for the last step.
    QCOMPARE(panel->call(item, QStringLiteral("Activate"), 600, 10), QString());
    QVERIFY2(waitForShown(desktop, *zvl, MainTitle, 1), "Activate does not show the main window");
    QCOMPARE(panel->call(item, QStringLiteral("Activate"), 600, 10), QString());
    QVERIFY2(waitForShown(desktop, *zvl, MainTitle, 0), "Activate does not hide the main window");

    // The panel goes, and nothing else shows the icon: the window comes back.
    panel.reset();
    // The window was hidden just before, so it can only be back because the program noticed that
    // the panel had gone.
    QVERIFY2(waitForShown(desktop, *zvl, MainTitle, 1), "the main window is not shown when the panel goes");
    QVERIFY(zvl->terminate());
    QVERIFY2(zvl->exitedCleanly(), zvl->output().constData());
}

// The counterpart with an X11 tray in place of a panel on the bus: no private bus is set up, and
// the icon is clicked on the screen.
void tst_e2e_desktops::trayStartingAfterTheProgramGetsTheIcon()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    auto zvl = scenario.program(scenario.programFolder());
    QVERIFY2(zvl->start(), zvl->output().constData());
    QVERIFY2(waitForShown(desktop, *zvl, MainTitle, 1), "the main window is not shown at start");

    // An X11 panel with a tray comes up late, and later goes again.
    QTest::qWait(2000);
    QProcess tray;
    // The tray has to come up on the same display as the program, so it gets the scenario's
    // environment.
    tray.setProcessEnvironment(desktop.environment());
    dieWithTest(tray);
    tray.start(QStringLiteral("trayer"),
               {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                QStringLiteral("--height"), QStringLiteral("24")});
    // Only says that the process runs; whether its tray takes icons is settled by the wait for the
    // icon that follows.
    QVERIFY2(tray.waitForStarted(), "trayer does not start");
    QVERIFY2(zvl->waitForIcon(), "the icon does not go into a tray that comes later");
    QVERIFY2(waitForShown(desktop, *zvl, MainTitle, 0), "the main window stays when the tray comes");
    QVERIFY(clickIcon(desktop, zvl->pid(), 1));
    QVERIFY2(waitForShown(desktop, *zvl, MainTitle, 1),
             "a left click on the icon does not show the main window");
    // Past the double-click time, so the second click is a click of its own.
    QTest::qWait(1000);
    QVERIFY(clickIcon(desktop, zvl->pid(), 1));
    QVERIFY2(waitForShown(desktop, *zvl, MainTitle, 0),
             "a left click on the icon does not hide the main window");

    tray.terminate();
    // The tray must really be gone before the wait for the window begins, so that its time to exit
    // is not taken from that limit.
    QVERIFY(tray.waitForFinished());
    QVERIFY2(waitForShown(desktop, *zvl, MainTitle, 1), "the main window is not shown when the tray goes");
    QVERIFY(zvl->terminate());
    QVERIFY2(zvl->exitedCleanly(), zvl->output().constData());
}

// The test process needs no display of its own, as it only drives the program and the desktop from
// outside.
QTEST_GUILESS_MAIN(tst_e2e_desktops)
#include "tst_e2e_desktops.moc"
