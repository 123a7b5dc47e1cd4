// The program on GNOME Shell with the AppIndicator extension, headless on Wayland, with GNOME's
// own notification service. What a single and a double left click do is found and printed; every
// dbusmenu call the extension makes is recorded and printed.
#include "tests/e2e/BusRecorder.h"
#include "tests/e2e/Command.h"
#include "tests/e2e/DialUpLink.h"
#include "tests/e2e/GnomeDesktop.h"
#include "tests/e2e/LogCheck.h"
#include "tests/e2e/PanelScenario.h"
#include "tests/e2e/ProgramWindows.h"
#include "tests/e2e/Scenario.h"
#include "tests/e2e/ScreenRegions.h"
#include "tests/support/PrivateBus.h"

#include <QScopeGuard>
#include <QtTest>

#include <linux/input-event-codes.h>

using namespace PanelScenario;
using namespace ProgramWindows;

namespace {

// The clock in the middle of the top bar changes by itself.
const QRect TopBarSides[] = {
    QRect(0, 0, GnomeDesktop::Width / 3, GnomeDesktop::TopBarHeight),
    QRect(2 * GnomeDesktop::Width / 3, 0, GnomeDesktop::Width / 3, GnomeDesktop::TopBarHeight)};

// What came on the top bar, away from the clock, since `before`.
QRect newOnTopBar(const QImage& before, const QImage& now)
{
    QRect found;
    for (const QRect& side : TopBarSides) {
        const QImage a = before.copy(side);
        const QImage b = now.copy(side);
        const QRect changed = ScreenRegions::changed(a, b);
        if (!changed.isEmpty()) {
            found |= changed.translated(side.topLeft());
        }
    }
    return found;
}

bool waitForShown(const GnomeDesktop& gnome, const QString& title, int count)
{
    return waitUntil([&] { return gnome.countShownTitled(title) == count; }, WindowWaitMs, 200);
}

// What a click at `at` opened on the screen, the pointer's own place left out.
QRect openedBy(GnomeDesktop& gnome, QPoint at, int button, int count, const QString& shot)
{
    gnome.move(at);
    QTest::qWait(300);
    const QImage before = gnome.screenshot();
    gnome.click(at, button, count);
    QTest::qWait(1000);
    const QImage after = gnome.screenshot();
    after.save(shotPath(shot));
    return ScreenRegions::openedNear(before, after, QPoint(at.x(), GnomeDesktop::TopBarHeight + 10));
}

// Closes an open menu by a click beside it, where nothing of the program is.
void closeMenu(GnomeDesktop& gnome)
{
    gnome.click(QPoint(GnomeDesktop::Width / 2, GnomeDesktop::Height - 40), BTN_LEFT);
    QTest::qWait(500);
}

} // namespace

class tst_e2e_panel_gnome : public QObject
{
    Q_OBJECT

private slots:
    void iconClicksMenuAndMessage();
    void panelComingLateAndRestarting();
};

// Skips unless the program's namespaces, a bus and the shell can be had; then `gnome`, `bus`
// and `recorder` run.
#define GNOME_DESKTOP(bus, recorder, gnome)                                                                  \
    PANEL_BUS(bus, recorder);                                                                                \
    GnomeDesktop gnome(bus);                                                                                 \
    if (const QString reason_ = (gnome).start(); !reason_.isEmpty()) {                                       \
        QSKIP(qPrintable(reason_));                                                                          \
    }

void tst_e2e_panel_gnome::iconClicksMenuAndMessage()
{
    GNOME_DESKTOP(bus, recorder, gnome)
    const auto report = qScopeGuard([&] {
        qInfo("the AppIndicator extension's dbusmenu calls: %s", qPrintable(recorder.menuCallsSummary()));
        writeBytes(shotPath(QStringLiteral("panel-gnome-dbus.txt")), recorder.text());
    });
    Scenario scenario(gnome.desktop());
    E2E_REQUIRE(scenario);
    const QString folder = allowanceFolder(scenario);
    QVERIFY(!folder.isEmpty());
    const QByteArray seed = readBytes(folder + QStringLiteral("/zvl.log"));
    // The shell adds its own indicators (the remote-desktop one) a moment after it starts.
    QImage empty = gnome.screenshot();
    QVERIFY2(!empty.isNull(), "the shell takes no screenshot");
    QVERIFY2(waitUntil(
                 [&] {
                     QTest::qWait(1000);
                     const QImage now = gnome.screenshot();
                     const bool steady = newOnTopBar(empty, now).isEmpty();
                     empty = now;
                     return steady;
                 },
                 IconWaitMs),
             "the top bar does not settle");
    auto zvl = scenario.program(folder);
    zvl->setSessionBus(bus.address());
    QVERIFY2(zvl->start(), zvl->output().constData());

    QRect icon;
    QVERIFY2(waitUntil([&] { return !(icon = newOnTopBar(empty, gnome.screenshot())).isEmpty(); }, IconWaitMs,
                       300),
             "no icon on the top bar");
    gnome.screenshot().save(shotPath(QStringLiteral("panel-gnome-icon.png")));
    QCOMPARE(gnome.countShownTitled(MainTitle), 0);

    // A single left click opens the menu here (the extension waits out the double-click time).
    const QString leftShot = QStringLiteral("panel-gnome-left-click.png");
    const QRect single = openedBy(gnome, icon.center(), BTN_LEFT, 1, leftShot);
    const QString singleSeen =
        menuProblem(single, ScreenRegions::entryRows(QImage(shotPath(leftShot)), single), shotPath(leftShot));
    QVERIFY2(singleSeen.isEmpty(), qPrintable(QStringLiteral("a single left click: ") + singleSeen));
    QCOMPARE(gnome.countShownTitled(MainTitle), 0);
    closeMenu(gnome);

    // A double click toggles the main window.
    QTest::qWait(PastDoubleClickMs);
    QVERIFY(gnome.click(icon.center(), BTN_LEFT, 2));
    QVERIFY2(waitForShown(gnome, MainTitle, 1), "a double click does not show the main window");
    gnome.screenshot().save(shotPath(QStringLiteral("panel-gnome-main-window.png")));
    QTest::qWait(PastDoubleClickMs);
    QVERIFY(gnome.click(icon.center(), BTN_LEFT, 2));
    QVERIFY2(waitForShown(gnome, MainTitle, 0), "a second double click does not hide the main window");

    DialUpLink link;
    QVERIFY2(link.up(zvl->pid(), QStringLiteral("süd-net")), qPrintable(link.errorText()));
    const QList<QByteArray> notified = recorder.notifyCalls(10 * TickMs);
    QVERIFY2(notified.size() == 1,
             qPrintable(QStringLiteral("%1 allowance messages sent to GNOME's notification service")
                            .arg(notified.size())));
    // The service hands it to the shell, which shows it.
    QVERIFY2(waitUntil([&] { return !recorder.forwardedNotifyCalls().isEmpty(); }, 5000),
             "GNOME's notification service does not pass the message on to the shell");
    QTest::qWait(500);
    gnome.screenshot().save(shotPath(QStringLiteral("panel-gnome-message.png")));
    QVERIFY2(notified.first().contains("Online-Kontingent zu 80 % verbraucht"), notified.first().constData());
    QVERIFY2(notified.first().contains("string \"image-data\""), "the message carries no icon");
    QVERIFY2(notified.first().contains("string \"org.example.zorvel\""),
             "the message names no desktop entry");

    QTest::qWait(PastDoubleClickMs);
    const QRect menu = openedBy(gnome, icon.center(), BTN_RIGHT, 1, QStringLiteral("panel-gnome-menu.png"));
    const QImage opened(shotPath(QStringLiteral("panel-gnome-menu.png")));
    const QList<QRect> rows = ScreenRegions::entryRows(opened, menu);
    const QString menuSeen = menuProblem(menu, rows, shotPath(QStringLiteral("panel-gnome-menu.png")));
    QVERIFY2(menuSeen.isEmpty(), qPrintable(menuSeen));
    const auto choose = [&](MenuRow row) {
        QTest::qWait(PastDoubleClickMs);
        return gnome.click(icon.center(), BTN_RIGHT) && (QTest::qWait(700), true) &&
               gnome.click(QPoint(menu.center().x(), rows[row].center().y()), BTN_LEFT);
    };
    QVERIFY(gnome.click(QPoint(menu.center().x(), rows[LogViewRow].center().y()), BTN_LEFT));
    QVERIFY2(waitForShown(gnome, LogViewTitle, 1), "\"&Logdatei-Betrachter\" does not open the log viewer");
    QVERIFY(choose(StatistikRow));
    QVERIFY2(waitForShown(gnome, StatistikTitle, 1), "\"&Statistik...\" does not open the Statistik window");
    gnome.screenshot().save(shotPath(QStringLiteral("panel-gnome-windows.png")));

    const qint64 upMs = link.msSinceUp();
    QVERIFY(choose(BeendenRow));
    const QString ended = beendenLoggedThePeriod(*zvl, seed, QStringLiteral("süd-net"), upMs);
    QVERIFY2(ended.isEmpty(), qPrintable(ended));
}

void tst_e2e_panel_gnome::panelComingLateAndRestarting()
{
    GNOME_DESKTOP(bus, recorder, gnome)
    const auto report = qScopeGuard([&] {
        qInfo("the AppIndicator extension's dbusmenu calls: %s", qPrintable(recorder.menuCallsSummary()));
        writeBytes(shotPath(QStringLiteral("panel-gnome-late-dbus.txt")), recorder.text());
    });
    // The notification area of GNOME is the extension: off until the program runs.
    QCOMPARE(gnome.switchPanel(false), QString());
    Scenario scenario(gnome.desktop());
    E2E_REQUIRE(scenario);
    const QString folder = allowanceFolder(scenario);
    QVERIFY(!folder.isEmpty());
    auto zvl = scenario.program(folder);
    zvl->setSessionBus(bus.address());
    QVERIFY2(zvl->start(), zvl->output().constData());
    QVERIFY2(waitForShown(gnome, MainTitle, 1), "the main window is not shown without a notification area");

    // The message goes to GNOME's notification service also while nothing holds the icon.
    DialUpLink link;
    QVERIFY2(link.up(zvl->pid(), QStringLiteral("nord")), qPrintable(link.errorText()));
    const QList<QByteArray> notified = recorder.notifyCalls(10 * TickMs);
    QVERIFY2(
        notified.size() == 1,
        qPrintable(
            QStringLiteral("%1 allowance messages sent without a notification area").arg(notified.size())));
    QVERIFY2(notified.first().contains("string \"image-data\""), "the message carries no icon");

    // The extension comes: the icon goes there, the window that stood in for it goes back.
    QCOMPARE(gnome.switchPanel(true), QString());
    QVERIFY2(waitForShown(gnome, MainTitle, 0), "the main window stays when the notification area comes");
    gnome.screenshot().save(shotPath(QStringLiteral("panel-gnome-late.png")));
    QVERIFY2(waitUntil([&] { return recorder.menuCalls().contains(QStringLiteral("GetLayout")); }, 10000),
             "the extension does not read the program's menu");

    // It goes and comes back, as after a restart of the shell's extensions.
    QCOMPARE(gnome.switchPanel(false), QString());
    QVERIFY2(waitForShown(gnome, MainTitle, 1),
             "the main window is not shown when the notification area goes");
    const int layoutReads = int(recorder.menuCalls().count(QStringLiteral("GetLayout")));
    QCOMPARE(gnome.switchPanel(true), QString());
    QVERIFY2(waitForShown(gnome, MainTitle, 0), "the main window stays when the notification area is back");
    QVERIFY2(waitUntil([&] { return recorder.menuCalls().count(QStringLiteral("GetLayout")) > layoutReads; },
                       10000),
             "the extension back does not read the program's menu");

    QVERIFY(zvl->terminate());
    QVERIFY2(zvl->exitedCleanly(), zvl->output().constData());
    QCOMPARE(readLog(zvl->logPath()).lines.size(), 2);
}

QTEST_GUILESS_MAIN(tst_e2e_panel_gnome)
#include "tst_e2e_panel_gnome.moc"
