// The program on the X11 panels Debian ships, started as at login: the program first, then the
// panel; each on a private display and session bus, clicked with the pointer where the panel
// draws the icon. xfce4-panel and lxqt-panel host StatusNotifierItems and draw the menu the
// program exports; tint2 is an X11 tray only, where the program opens its own menu.
#include "tests/e2e/Command.h"
#include "tests/e2e/DialUpLink.h"
#include "tests/e2e/LogCheck.h"
#include "tests/e2e/ProgramWindows.h"
#include "tests/e2e/RealPanel.h"
#include "tests/e2e/Scenario.h"
#include "tests/support/PrivateBus.h"

#include <QtTest>

using namespace ProgramWindows;

Q_DECLARE_METATYPE(RealPanel::Kind)

namespace {

constexpr int WindowWaitMs = 10000;
constexpr int DoubleClickPauseMs = 800;
const QString StatistikTitle = QStringLiteral("Statistik");

bool waitForShown(const Desktop& desktop, const Program& program, const QString& title, int count)
{
    return waitUntil([&] { return desktop.countShownTitled(program.pid(), title) == count; }, WindowWaitMs,
                     200);
}

// The pointer to `at`, and a press and release of `button` there.
bool clickAt(const RealPanel& panel, QPoint at, int button)
{
    return runCommand("xdotool",
                      {"mousemove", QString::number(at.x()), QString::number(at.y()), "click",
                       QString::number(button)},
                      5000, panel.environment())
        .ok();
}

// Opens the icon's menu and chooses the entry by its mnemonic key, as a user with the keyboard.
bool chooseFromMenu(const RealPanel& panel, const Desktop& desktop, const QString& key)
{
    if (!clickAt(panel, panel.firstIcon(), 3)) {
        return false;
    }
    QTest::qWait(800);
    return desktop.key(key);
}

// A loaded panel may open its menu after the key was typed: then the menu is closed and opened
// again. Each entry used here does the same when chosen twice.
bool chooseFromMenuUntil(const RealPanel& panel, const Desktop& desktop, const QString& key,
                         const std::function<bool()>& done)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (chooseFromMenu(panel, desktop, key) && waitUntil(done, WindowWaitMs, 100)) {
            return true;
        }
        desktop.key(QStringLiteral("Escape"));
    }
    return false;
}

// Left clicks until the main window is there: the panel draws a new icon a moment after it came.
bool showMainWindowFromTheIcon(const RealPanel& panel, const Desktop& desktop, const Program& program)
{
    return waitUntil(
        [&] {
            return clickAt(panel, panel.firstIcon(), 1) &&
                   waitUntil([&] { return desktop.countShownTitled(program.pid(), MainTitle) == 1; },
                             DoubleClickPauseMs + 700, 100);
        },
        WindowWaitMs, 100);
}

} // namespace

class tst_e2e_panels_x11 : public QObject
{
    Q_OBJECT

private slots:
    void programOnTheRealPanel_data();
    void programOnTheRealPanel();
};

void tst_e2e_panels_x11::programOnTheRealPanel_data()
{
    QTest::addColumn<RealPanel::Kind>("kind");
    QTest::addColumn<bool>("withDunst");
    QTest::newRow("xfce4") << RealPanel::Kind::Xfce4 << true;
    QTest::newRow("lxqt") << RealPanel::Kind::LxQt << true;
    // An X11 tray alone, and no notification service: the tray's balloon.
    QTest::newRow("tint2") << RealPanel::Kind::Tint2 << false;
    // Plasma's shell is the notification service too: the warning waits for it.
    QTest::newRow("plasma") << RealPanel::Kind::Plasma << false;
}

void tst_e2e_panels_x11::programOnTheRealPanel()
{
    QFETCH(RealPanel::Kind, kind);
    QFETCH(bool, withDunst);
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    PrivateBus bus;
    if (!bus.unavailableReason().isEmpty()) {
        QSKIP(qPrintable(bus.unavailableReason()));
    }
    RealPanel panel(kind, desktop, bus.address(), scenario.workDir());
    if (!panel.unavailableReason().isEmpty()) {
        QSKIP(qPrintable(panel.unavailableReason()));
    }
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    BusClient monitor(panel.environment(), "dbus-monitor",
                      {"--address", bus.address(), "interface='com.canonical.dbusmenu'",
                       "interface='org.freedesktop.Notifications'", "type='method_return'"});
    QCOMPARE(monitor.start(), QString());
    BusClient dunst(panel.environment(), "dunst", {});
    if (withDunst) {
        const QString problem = dunst.start();
        if (!problem.isEmpty()) {
            QSKIP(qPrintable(problem));
        }
        QVERIFY2(
            waitUntil([&] { return runCommand("dunstctl", {"is-paused"}, 5000, panel.environment()).ok(); },
                      10000, 200),
            "dunst did not come on the bus");
    }

    // This month already past an allowance of one minute: the warning is due at start.
    const QString folder = scenario.programFolder();
    const QByteArray earlier =
        logLine(QDateTime(QDate::currentDate(), QTime(0, 0)), 120, QStringLiteral("manuell"));
    QVERIFY(writeBytes(folder + "/zvl.log", earlier));
    QVERIFY(writeBytes(folder + "/zvl.ini", "[statistik]\nstat_allowance=00:01\n"));
    auto zvl = scenario.program(folder);
    zvl->setSessionBus(bus.address());
    QVERIFY2(zvl->start(), zvl->output().constData());
    QVERIFY2(waitForShown(desktop, *zvl, MainTitle, 1), "without a panel the main window does not stand in");

    if (withDunst) {
        // At the notification service before any panel is there.
        QVERIFY2(waitUntil(
                     [&] {
                         return runCommand("dunstctl", {"count", "displayed"}, 5000, panel.environment())
                                    .out.trimmed() == "1";
                     },
                     10000, 200),
                 "dunst shows no message");
        QTest::qWait(500);
        qInfo("the message: %s",
              qPrintable(scenario.keepScreenshot(QStringLiteral("panel-%1-message").arg(tag))));
        QList<DunstMessage> shown;
        QVERIFY2(
            waitUntil([&] { return !(shown = dunstHistory(panel.environment())).isEmpty(); }, 10000, 200),
            "no message reached dunst");
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().appName, QStringLiteral("Zorvel"));
        QCOMPARE(shown.first().summary, QStringLiteral("Monatliches Kontingent"));
        QCOMPARE(shown.first().body, QStringLiteral("Online-Kontingent aufgebraucht: 00:02:00 von 00:01:00"));
    }

    const QString started = panel.start();
    if (!started.isEmpty()) {
        QSKIP(qPrintable(started));
    }
    QVERIFY2(waitForShown(desktop, *zvl, MainTitle, 0),
             "the stand-in main window does not go back to the icon");
    if (kind == RealPanel::Kind::Plasma) {
        // Offered again every second since the start, the message goes to the shell's
        // notification service once it is there. The program does not wait for an answer, but
        // the service numbers its messages from 1: a message of the test's own after it gets 2.
        QVERIFY2(waitUntil([&] { return notifySent(monitor.output()); }, 30000, 200),
                 "the kept message is not sent to Plasma's notifications");
        QCOMPARE(notifyProbe(panel.environment()), 2u);
        qInfo("the message: %s",
              qPrintable(scenario.keepScreenshot(QStringLiteral("panel-%1-message").arg(tag))));
    }
    QVERIFY2(showMainWindowFromTheIcon(panel, desktop, *zvl),
             "a left click on the icon shows no main window");
    // Past the double-click time: two quick clicks are a double click to Qt's X11 tray icon.
    QTest::qWait(DoubleClickPauseMs);
    QVERIFY(clickAt(panel, panel.firstIcon(), 1));
    QVERIFY2(waitForShown(desktop, *zvl, MainTitle, 0), "a second left click does not hide the main window");

    QVERIFY(clickAt(panel, panel.firstIcon(), 3));
    QTest::qWait(1000);
    const QString shot = scenario.keepScreenshot(QStringLiteral("panel-%1-menu").arg(tag));
    qInfo("the open menu: %s", qPrintable(shot));
    QVERIFY(desktop.key("l"));
    QVERIFY2(waitForShown(desktop, *zvl, LogViewTitle, 1) ||
                 chooseFromMenuUntil(panel, desktop, "l",
                                     [&] { return desktop.countShownTitled(zvl->pid(), LogViewTitle) == 1; }),
             "\"&Logdatei-Betrachter\" opens no viewer");
    QVERIFY2(chooseFromMenuUntil(panel, desktop, "s",
                                 [&] { return desktop.countShownTitled(zvl->pid(), StatistikTitle) == 1; }),
             "\"&Statistik...\" opens no window");

    // The panel crashes and comes back: the icon goes there again.
    panel.kill();
    // Plasma's watcher lives in kded5 and still answers that a host is registered after
    // plasmashell went, so the program cannot know the icon is unseen; the restarted shell
    // takes the item from the watcher.
    if (kind != RealPanel::Kind::Plasma) {
        QVERIFY2(waitForShown(desktop, *zvl, MainTitle, 1),
                 "with the panel gone the main window does not stand in");
    }
    QCOMPARE(panel.start(), QString());
    QVERIFY2(waitForShown(desktop, *zvl, MainTitle, 0), "the restarted panel does not get the icon");
    QVERIFY2(showMainWindowFromTheIcon(panel, desktop, *zvl),
             "the restarted panel's icon shows no main window");
    QTest::qWait(DoubleClickPauseMs);
    QVERIFY(clickAt(panel, panel.firstIcon(), 1));
    QVERIFY(waitForShown(desktop, *zvl, MainTitle, 0));

    DialUpLink link;
    QVERIFY2(link.up(zvl->pid(), QStringLiteral("süd-net")), qPrintable(link.errorText()));
    QTest::qWait(3 * TickMs);
    QVERIFY2(chooseFromMenuUntil(panel, desktop, "b", [&] { return zvl->waitForExit(100); }),
             "\"&Beenden\" does not end the program");
    QVERIFY2(zvl->exitedCleanly(), zvl->output().constData());
    const LoggedLines log = readLog(zvl->logPath());
    QVERIFY2(log.ok(), qPrintable(log.problem));
    QCOMPARE(log.lines.size(), 2);
    QCOMPARE(log.lines[1].comment, QStringLiteral("DFÜ: süd-net"));

    QTest::qWait(300);
    QStringList calls;
    const QMap<QString, int> counted = menuCalls(monitor.output());
    for (auto it = counted.cbegin(); it != counted.cend(); ++it) {
        calls << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
    }
    qInfo("%s called on the menu: %s", qPrintable(tag), qPrintable(calls.join(", ")));
    if (panel.isStatusNotifierHost()) {
        QVERIFY2(counted.contains("GetLayout"), "the panel never read the menu");
        QVERIFY2(counted.contains("Event") || counted.contains("EventGroup"), "no click reached the menu");
    }
}

QTEST_GUILESS_MAIN(tst_e2e_panels_x11)
#include "tst_e2e_panels_x11.moc"
