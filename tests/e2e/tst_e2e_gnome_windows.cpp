// A stock GNOME session has no notification area (the AppIndicator extension is off): GNOME Shell
// headless, the extension switched off, and every window of the program still within reach, by
// the main window's right-click menu, by `zvl --show` and by the desktop entry's action.
#include "tests/e2e/BusRecorder.h"
#include "tests/e2e/Command.h"
#include "tests/e2e/GnomeDesktop.h"
#include "tests/e2e/LaterStart.h"
#include "tests/e2e/PanelScenario.h"
#include "tests/e2e/ProgramWindows.h"
#include "tests/e2e/Scenario.h"
#include "tests/e2e/ScreenRegions.h"
#include "tests/support/PrivateBus.h"

#include <QtTest>

#include <linux/input-event-codes.h>

using namespace PanelScenario;
using namespace ProgramWindows;
using namespace LaterStart;

namespace {

const QRect TopBar(0, 0, GnomeDesktop::Width, GnomeDesktop::TopBarHeight);

bool waitForShown(const GnomeDesktop& gnome, const QString& title, int count)
{
    return waitUntil([&] { return gnome.countShownTitled(title) == count; }, WindowWaitMs, 200);
}

// A point of the main window that nothing covers: inside `main`, where the screen still shows
// what it showed with the main window alone, a few pixels around too.
QPoint uncoveredPoint(const QImage& alone, const QImage& now, const QRect& main)
{
    constexpr int Margin = 6;
    for (int y = main.top() + 40; y < main.bottom() - Margin; y += 4) {
        for (int x = main.left() + Margin; x < main.right() - Margin; x += 4) {
            bool same = true;
            for (int dy = -Margin; dy <= Margin && same; ++dy) {
                for (int dx = -Margin; dx <= Margin && same; ++dx) {
                    same = alone.pixel(x + dx, y + dy) == now.pixel(x + dx, y + dy);
                }
            }
            if (same) {
                return {x, y};
            }
        }
    }
    return {};
}

} // namespace

class tst_e2e_gnome_windows : public QObject
{
    Q_OBJECT

private slots:
    void everyWindowWithinReachWithoutTheExtension();
};

void tst_e2e_gnome_windows::everyWindowWithinReachWithoutTheExtension()
{
    PANEL_BUS(bus, recorder);
    GnomeDesktop gnome(bus);
    if (const QString reason = gnome.start(); !reason.isEmpty()) {
        QSKIP(qPrintable(reason));
    }
    QCOMPARE(gnome.switchPanel(false), QString());
    Scenario scenario(gnome.desktop());
    E2E_REQUIRE(scenario);
    const QString folder = allowanceFolder(scenario);
    QVERIFY(!folder.isEmpty());
    QTest::qWait(1000);
    const QImage empty = gnome.screenshot();
    QVERIFY2(!empty.isNull(), "the shell takes no screenshot");

    auto zvl = scenario.program(folder);
    zvl->setSessionBus(bus.address());
    QVERIFY2(zvl->start(), zvl->output().constData());
    QVERIFY2(waitForShown(gnome, MainTitle, 1), "the main window is not shown without a notification area");
    // Mapped is not drawn yet: a loaded shell may show the window a while later.
    QImage alone;
    QRect main;
    QVERIFY2(waitUntil(
                 [&] {
                     QTest::qWait(1000);
                     alone = gnome.screenshot();
                     main = ScreenRegions::changed(empty, alone, TopBar);
                     return main.width() >= 300 && main.height() >= 150;
                 },
                 WindowWaitMs, 200),
             "the main window is not to be seen");

    // Each entry of the right-click menu, chosen with the pointer, opens its window.
    const QList<std::pair<MenuRow, QString>> entries{{InfoRow, QStringLiteral("Info")},
                                                     {MySqlRow, QStringLiteral("MySQL-Eigenschaften")}};
    for (const auto& [row, title] : entries) {
        QRect menu;
        QList<QRect> rows;
        QString seen;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const QImage before = gnome.screenshot();
            const QPoint at = uncoveredPoint(alone, before, main);
            QVERIFY2(!at.isNull(), qPrintable(QStringLiteral("the main window is covered before ") + title));
            QVERIFY(gnome.move(at));
            QTest::qWait(300);
            const QImage still = gnome.screenshot();
            QVERIFY(gnome.click(at, BTN_RIGHT));
            QTest::qWait(1000);
            const QImage opened = gnome.screenshot();
            const QString shot = shotPath(QStringLiteral("gnome-windows-menu-%1.png").arg(int(row)));
            opened.save(shot);
            menu = ScreenRegions::openedNear(still, opened, at);
            rows = ScreenRegions::entryRows(opened, menu);
            seen = menuProblem(menu, rows, shot);
            if (seen.isEmpty()) {
                break;
            }
            // Something else changed on the screen meanwhile (the shell's clock, a banner), so the
            // menu was not told apart: close it with a click on the empty desktop and look again.
            QVERIFY(gnome.click(QPoint(before.width() - 40, before.height() - 40), BTN_LEFT));
            QTest::qWait(500);
        }
        QVERIFY2(seen.isEmpty(), qPrintable(seen));
        QVERIFY(gnome.click(QPoint(menu.center().x(), rows[row].center().y()), BTN_LEFT));
        QVERIFY2(waitForShown(gnome, title, 1),
                 qPrintable(title + QStringLiteral(" does not open from the menu")));
        QTest::qWait(500);
    }

    // The desktop entry's action for the viewer, its Exec line as the dash runs it.
    QCOMPARE(gnome.countShownTitled(LogViewTitle), 0);
    const QString action = laterStart(
        scenario, bus.address(), actionCommand(QStringLiteral("logview"), folder + QStringLiteral("/zvl")));
    QVERIFY2(action.isEmpty(), qPrintable(action));
    QVERIFY2(waitForShown(gnome, LogViewTitle, 1), "the desktop action does not open the viewer");

    // `zvl --show statistik` in the running program; exactly one program goes on running.
    QCOMPARE(gnome.countShownTitled(StatistikTitle), 0);
    const QString shown =
        laterStart(scenario, bus.address(), {folder + QStringLiteral("/zvl"), "--show", "statistik"});
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    QVERIFY2(waitForShown(gnome, StatistikTitle, 1),
             "zvl --show statistik does not open the Statistik window");
    QCOMPARE(processesRunning(folder + QStringLiteral("/zvl")).size(), 1);
    gnome.screenshot().save(shotPath(QStringLiteral("gnome-windows.png")));

    QVERIFY(zvl->terminate());
    QVERIFY2(zvl->exitedCleanly(), zvl->output().constData());
}

QTEST_GUILESS_MAIN(tst_e2e_gnome_windows)
#include "tst_e2e_gnome_windows.moc"
