// The program on a real Wayland panel: waybar's tray module on a headless sway, run as a user
// would, with mako as the notification service and a pointer of the tests' own for the clicks.
// Every dbusmenu call waybar makes is recorded and printed.
#include "tests/e2e/BusRecorder.h"
#include "tests/e2e/Command.h"
#include "tests/e2e/DialUpLink.h"
#include "tests/e2e/LogCheck.h"
#include "tests/e2e/PanelScenario.h"
#include "tests/e2e/ProgramWindows.h"
#include "tests/e2e/Scenario.h"
#include "tests/e2e/ScreenRegions.h"
#include "tests/e2e/SwayDesktop.h"
#include "tests/support/PrivateBus.h"

#include <QScopeGuard>
#include <QtTest>

using namespace PanelScenario;
using namespace ProgramWindows;

namespace {

// What the allowance below brings two seconds into a period.
const QString AllowanceText = QStringLiteral("Online-Kontingent zu 80 % verbraucht");

// The program's icon on the bar, once it is drawn there.
QRect waitForIcon(const SwayDesktop& sway)
{
    QRect icon;
    waitUntil(
        [&] {
            icon = ScreenRegions::drawnOn(sway.screenshot(),
                                          QRect(0, 0, SwayDesktop::Width, SwayDesktop::BarHeight),
                                          SwayDesktop::BarColour);
            return !icon.isEmpty();
        },
        IconWaitMs, 200);
    return icon;
}

bool waitForShown(const SwayDesktop& sway, const Program& program, const QString& title, int count)
{
    return waitUntil([&] { return sway.countShownTitled(program.pid(), title) == count; }, WindowWaitMs, 200);
}

// The allowance message as mako shows it and as it was sent; empty, or what is wrong with it.
QString allowanceMessageArrives(const SwayDesktop& sway, BusRecorder& recorder)
{
    QList<ShownMessage> shown;
    const bool arrived = waitUntil(
        [&] {
            for (const ShownMessage& m : sway.messages()) {
                if (m.appName == QLatin1String("Zorvel") && (m.summary + m.body).contains(AllowanceText)) {
                    shown = {m};
                }
            }
            return !shown.isEmpty();
        },
        10 * TickMs, 200);
    if (!arrived) {
        return QStringLiteral("mako shows no allowance message; Notify calls: %1")
            .arg(QString::fromUtf8(recorder.notifyCalls().join("\n")));
    }
    const QList<QByteArray> calls = recorder.notifyCalls(5000);
    if (calls.size() != 1) {
        return QStringLiteral("%1 Notify calls instead of one").arg(calls.size());
    }
    const QByteArray& call = calls.first();
    if (!call.contains("string \"image-data\"") && shown.first().appIcon.isEmpty()) {
        return QStringLiteral("the message carries no icon: ") + QString::fromUtf8(call);
    }
    if (!call.contains("string \"desktop-entry\"") || !call.contains("string \"org.example.zorvel\"")) {
        return QStringLiteral("the message names no desktop entry: ") + QString::fromUtf8(call);
    }
    return {};
}

} // namespace

// Skips unless the program's namespaces, a bus and the desktop can be had; then `sway`, `bus`
// and `recorder` run.
#define WAYBAR_DESKTOP(bus, recorder, sway)                                                                  \
    PANEL_BUS(bus, recorder);                                                                                \
    SwayDesktop sway((bus).address());                                                                       \
    if (const QString reason_ = (sway).start(); !reason_.isEmpty()) {                                        \
        QSKIP(qPrintable(reason_));                                                                          \
    }                                                                                                        \
    if (const QString reason_ = (sway).startNotifications(); !reason_.isEmpty()) {                           \
        QSKIP(qPrintable(reason_));                                                                          \
    }

class tst_e2e_panel_waybar : public QObject
{
    Q_OBJECT

private slots:
    void iconClicksMenuAndMessage();
    void panelComingLateAndRestarting();
};

void tst_e2e_panel_waybar::iconClicksMenuAndMessage()
{
    WAYBAR_DESKTOP(bus, recorder, sway)
    const auto report = qScopeGuard([&] {
        qInfo("waybar's dbusmenu calls: %s", qPrintable(recorder.menuCallsSummary()));
        writeBytes(shotPath(QStringLiteral("panel-waybar-dbus.txt")), recorder.text());
    });
    if (const QString reason = sway.startPanel(); !reason.isEmpty()) {
        QSKIP(qPrintable(reason));
    }
    Scenario scenario(sway.desktop());
    E2E_REQUIRE(scenario);
    const QString folder = allowanceFolder(scenario);
    QVERIFY(!folder.isEmpty());
    const QByteArray seed = readBytes(folder + QStringLiteral("/zvl.log"));
    auto zvl = scenario.program(folder);
    zvl->setSessionBus(bus.address());
    QVERIFY2(zvl->start(), zvl->output().constData());

    const QRect icon = waitForIcon(sway);
    QVERIFY2(!icon.isEmpty(), qPrintable(QStringLiteral("no icon on the bar; ") + sway.logs()));
    sway.screenshot().save(shotPath(QStringLiteral("panel-waybar-icon.png")));
    QVERIFY2(sway.countShownTitled(zvl->pid(), MainTitle) == 0, "a window is shown at start-up");

    // A left click shows the main window, the next one hides it.
    QVERIFY(sway.click(icon.center()));
    QVERIFY2(waitForShown(sway, *zvl, MainTitle, 1), "a left click does not show the main window");
    QTest::qWait(PastDoubleClickMs);
    QVERIFY(sway.click(icon.center()));
    QVERIFY2(waitForShown(sway, *zvl, MainTitle, 0), "a second left click does not hide the main window");

    DialUpLink link;
    QVERIFY2(link.up(zvl->pid(), QStringLiteral("süd-net")), qPrintable(link.errorText()));
    const QString message = allowanceMessageArrives(sway, recorder);
    QVERIFY2(message.isEmpty(), qPrintable(message));

    // The right click opens the panel's own drawing of the program's menu.
    QTest::qWait(PastDoubleClickMs);
    QVERIFY(sway.move(icon.center()));
    QTest::qWait(300);
    const QImage before = sway.screenshot();
    QVERIFY(sway.click(icon.center(), QStringLiteral("right")));
    QTest::qWait(1000);
    const QImage opened = sway.screenshot();
    opened.save(shotPath(QStringLiteral("panel-waybar-menu.png")));
    const QRect menu =
        ScreenRegions::openedNear(before, opened, QPoint(icon.center().x(), icon.bottom() + 16));
    const QList<QRect> rows = ScreenRegions::entryRows(opened, menu);
    const QString menuSeen = menuProblem(menu, rows, shotPath(QStringLiteral("panel-waybar-menu.png")));
    QVERIFY2(menuSeen.isEmpty(), qPrintable(menuSeen));
    const auto choose = [&](MenuRow row) {
        QTest::qWait(PastDoubleClickMs);
        return sway.click(icon.center(), QStringLiteral("right")) && (QTest::qWait(700), true) &&
               sway.click(QPoint(menu.center().x(), rows[row].center().y()));
    };
    QVERIFY(sway.click(QPoint(menu.center().x(), rows[LogViewRow].center().y())));
    QVERIFY2(waitForShown(sway, *zvl, LogViewTitle, 1),
             "\"&Logdatei-Betrachter\" does not open the log viewer");
    QVERIFY(choose(StatistikRow));
    QVERIFY2(waitForShown(sway, *zvl, StatistikTitle, 1),
             "\"&Statistik...\" does not open the Statistik window");
    sway.screenshot().save(shotPath(QStringLiteral("panel-waybar-windows.png")));

    // "&Beenden" logs the running period first.
    const qint64 upMs = link.msSinceUp();
    QVERIFY(choose(BeendenRow));
    const QString ended = beendenLoggedThePeriod(*zvl, seed, QStringLiteral("süd-net"), upMs);
    QVERIFY2(ended.isEmpty(), qPrintable(ended));
}

void tst_e2e_panel_waybar::panelComingLateAndRestarting()
{
    WAYBAR_DESKTOP(bus, recorder, sway)
    const auto report = qScopeGuard([&] {
        qInfo("waybar's dbusmenu calls: %s", qPrintable(recorder.menuCallsSummary()));
        writeBytes(shotPath(QStringLiteral("panel-waybar-late-dbus.txt")), recorder.text());
    });
    Scenario scenario(sway.desktop());
    E2E_REQUIRE(scenario);
    const QString folder = allowanceFolder(scenario);
    QVERIFY(!folder.isEmpty());
    auto zvl = scenario.program(folder);
    zvl->setSessionBus(bus.address());
    QVERIFY2(zvl->start(), zvl->output().constData());
    // No panel yet: the main window stands in for the icon.
    QVERIFY2(waitForShown(sway, *zvl, MainTitle, 1), "the main window is not shown without a panel");

    // The message goes to the notification service also while no panel holds the icon.
    DialUpLink link;
    QVERIFY2(link.up(zvl->pid(), QStringLiteral("nord")), qPrintable(link.errorText()));
    const QString message = allowanceMessageArrives(sway, recorder);
    QVERIFY2(message.isEmpty(), qPrintable(message));

    // The panel of a login comes after the program: the icon goes there, the window goes back.
    QCOMPARE(sway.startPanel(), QString());
    QVERIFY2(!waitForIcon(sway).isEmpty(), "the icon does not come to a panel that starts later");
    QVERIFY2(waitForShown(sway, *zvl, MainTitle, 0), "the main window stays when the panel comes");
    sway.screenshot().save(shotPath(QStringLiteral("panel-waybar-late.png")));

    // The panel crashes: the window is the way to the program again, until it is back.
    sway.killPanel();
    QVERIFY2(waitForShown(sway, *zvl, MainTitle, 1), "the main window is not shown when the panel dies");
    QCOMPARE(sway.startPanel(), QString());
    const QRect icon = waitForIcon(sway);
    QVERIFY2(!icon.isEmpty(), "the icon does not come back to the restarted panel");
    QVERIFY2(waitForShown(sway, *zvl, MainTitle, 0), "the main window stays when the panel is back");
    QVERIFY(sway.click(icon.center()));
    QVERIFY2(waitForShown(sway, *zvl, MainTitle, 1),
             "a left click on the icon does not show the main window");

    QVERIFY(zvl->terminate());
    QVERIFY2(zvl->exitedCleanly(), zvl->output().constData());
    QCOMPARE(readLog(zvl->logPath()).lines.size(), 2);
}

QTEST_GUILESS_MAIN(tst_e2e_panel_waybar)
#include "tst_e2e_panel_waybar.moc"
