// The monthly allowance: a log holding 47 minutes of this month, an allowance of one hour with the
// warning at 80 %, and a manual period of a minute brings the balloon at the icon while the period
// goes on; the Statistik window opens from the icon's menu and draws its charts.
#include "tests/e2e/Command.h"
#include "tests/e2e/LogCheck.h"
#include "tests/e2e/ProgramWindows.h"
#include "tests/e2e/Scenario.h"

#include <QtTest>

#include <functional>

using namespace ProgramWindows;

namespace {

const QString StatistikTitle = QStringLiteral("Statistik");

// Qt's balloon at an XEmbed icon is a window of the tooltip type; a message box would be a dialog.
QList<WindowId> balloonsOf(const Desktop& desktop, qint64 pid)
{
    QList<WindowId> balloons;
    for (const WindowId window : desktop.shownWindowsOf(pid)) {
        const CommandResult type = runCommand(
            QStringLiteral("xprop"),
            {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_WINDOW_TYPE")}, 10000,
            desktop.environment());
        if (type.ok() && type.out.contains("_NET_WM_WINDOW_TYPE_TOOLTIP")) {
            balloons << window;
        }
    }
    return balloons;
}

// Shown windows of the program that are neither its balloon nor one of `known`: a box, say.
QList<WindowId> otherWindowsOf(const Desktop& desktop, qint64 pid, const QList<WindowId>& known)
{
    QList<WindowId> others = desktop.shownWindowsOf(pid);
    for (const WindowId window : balloonsOf(desktop, pid) + known) {
        others.removeAll(window);
    }
    return others;
}

// A balloon is drawn in the tooltip colours; a message box would be a window-grey dialog.
bool looksLikeABalloon(const QImage& image)
{
    if (image.isNull()) {
        return false;
    }
    const QColor middle = image.pixelColor(image.width() / 2, image.height() - 6);
    return middle.blue() < middle.red() - 15 && middle.lightness() > 180;
}

// Whether some pixel of the picture is of the kind `matches` wants.
bool hasPixel(const QImage& image, const std::function<bool(const QColor&)>& matches)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (matches(image.pixelColor(x, y))) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

class tst_e2e_statistik : public QObject
{
    Q_OBJECT

private slots:
    void allowanceWarnsAtTheIconAndStatistikOpensFromTheMenu();
};

void tst_e2e_statistik::allowanceWarnsAtTheIconAndStatistikOpensFromTheMenu()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    const QString folder = scenario.programFolder();
    const QDateTime midnight(QDate::currentDate(), QTime(0, 0, 1));
    QVERIFY(writeBytes(folder + QStringLiteral("/zvl.log"),
                       logLine(midnight, 47 * 60, QStringLiteral("manuell"))));
    QVERIFY(writeBytes(folder + QStringLiteral("/zvl.ini"),
                       "[statistik]\nstat_allowance=1:00\nstat_warn_percent=80\n"));
    auto zvl = scenario.program(folder);
    E2E_VERIFY(zvl->startWithIcon());

    // 47 of 60 minutes is short of the share: nothing at start-up.
    QTest::qWait(3 * TickMs);
    QVERIFY(balloonsOf(desktop, zvl->pid()).isEmpty());

    QVERIFY(clickIcon(desktop, zvl->pid(), 1));
    WindowId mainWindow = 0;
    QVERIFY(waitUntil([&] { return (mainWindow = shownWindow(desktop, zvl->pid(), MainTitle)) != 0; }, 5000));
    QVERIFY(desktop.click(mainWindow, StartButton));
    QElapsedTimer running;
    running.start();

    QList<WindowId> balloons;
    if (!waitUntil([&] { return !(balloons = balloonsOf(desktop, zvl->pid())).isEmpty(); }, 120000)) {
        const QString shot = scenario.keepScreenshot(QStringLiteral("no-balloon"));
        QFAIL(qPrintable(
            QStringLiteral("no message at the icon after a minute's period; %1 windows shown; see %2")
                .arg(desktop.shownWindowsOf(zvl->pid()).size())
                .arg(shot)));
    }
    const qint64 warnedAfterMs = running.elapsed();
    const QString shot = scenario.keepScreenshot(QStringLiteral("allowance-balloon"));
    QVERIFY2(otherWindowsOf(desktop, zvl->pid(), {mainWindow}).isEmpty(), "a box came with the message");
    const QImage balloon = desktop.grab(balloons.first());
    qInfo("the balloon came %lld ms into the period; screenshot %s", warnedAfterMs, qPrintable(shot));
    QVERIFY2(warnedAfterMs >= 58 * 1000, "the message came before 48 minutes were reached");
    QCOMPARE(balloons.size(), 1);
    QVERIFY2(looksLikeABalloon(balloon), "the window at the icon is no balloon");
    const QRect iconPlace = desktop.geometry(desktop.trayIconOf(zvl->pid()));
    QVERIFY2(desktop.geometry(balloons.first()).adjusted(-40, -40, 40, 40).intersects(iconPlace),
             "the balloon is not at the icon");

    // Timing goes on undisturbed: Stopp ends one period of about a minute.
    QVERIFY(desktop.click(mainWindow, StoppButton));
    LoggedLines log;
    QVERIFY(waitUntil(
        [&] {
            log = readLog(zvl->logPath());
            return !log.ok() || log.lines.size() >= 2;
        },
        10000));
    QVERIFY2(log.ok(), qPrintable(log.problem));
    QCOMPARE(log.lines.size(), 2);
    QVERIFY2(log.lines[1].durationSeconds >= 60 &&
                 log.lines[1].durationSeconds * 1000 <= running.elapsed() + 2000,
             log.lines[1].raw.constData());

    QVERIFY(clickIcon(desktop, zvl->pid(), 3));
    QTest::qWait(500);
    QVERIFY(desktop.key(QStringLiteral("s")));
    WindowId statistik = 0;
    QVERIFY2(
        waitUntil([&] { return (statistik = shownWindow(desktop, zvl->pid(), StatistikTitle)) != 0; }, 10000),
        "&Statistik... does not open the Statistik window");
    QTest::qWait(1000);
    scenario.keepScreenshot(QStringLiteral("statistik"));
    const QImage window = desktop.grab(statistik);
    QVERIFY(!window.isNull());
    QVERIFY2(window.width() >= 600 && window.height() >= 500,
             "the Statistik window is too small for its charts");
    QVERIFY2(hasPixel(window, [](const QColor& c) { return c.blue() > 180 && c.red() < 90; }),
             "the Statistik window draws no bars");
    QVERIFY2(
        hasPixel(window, [](const QColor& c) { return c.red() > 150 && c.green() < 80 && c.blue() < 80; }),
        "the Statistik window draws no allowance line");
    // No second message came, and no box.
    QVERIFY(balloonsOf(desktop, zvl->pid()).size() <= 1);
    QVERIFY(otherWindowsOf(desktop, zvl->pid(), {mainWindow, statistik}).isEmpty());

    QVERIFY(zvl->terminate());
    QVERIFY(zvl->exitedCleanly());
}

QTEST_GUILESS_MAIN(tst_e2e_statistik)
#include "tst_e2e_statistik.moc"
