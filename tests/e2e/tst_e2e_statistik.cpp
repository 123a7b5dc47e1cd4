// The monthly allowance: a log holding 47 minutes of this month, an allowance of one hour with the
// warning at 80 %, and a manual period of a minute brings the balloon at the icon while the period
// goes on; the Statistik window opens from the icon's menu and draws its charts.
#include "Command.h"
#include "LogCheck.h"
#include "ProgramWindows.h"
#include "Scenario.h"

#include <QtTest>

using namespace ProgramWindows;

namespace {

constexpr int TickMs = 990;
const QString StatistikTitle = QStringLiteral("Statistik");

// The program's other windows titled like its balloon: the icon itself and its message boxes.
QList<WindowId> balloonsOf(const Desktop& desktop, qint64 pid)
{
    QList<WindowId> windows = desktop.shownWindowsTitled(pid, BoxTitle);
    windows.removeAll(desktop.trayIconOf(pid));
    return windows;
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

// Distinct colours in a picture: a chart has bars, grid and labels, an empty window next to none.
int colourCount(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            colours.insert(image.pixel(x, y));
        }
    }
    return colours.size();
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
    QVERIFY2(zvl->start(), zvl->output().constData());
    QVERIFY2(zvl->waitForIcon(), zvl->output().constData());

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
    QVERIFY2(waitUntil([&] { return !(balloons = balloonsOf(desktop, zvl->pid())).isEmpty(); }, 120000),
             "no message at the icon after a minute's period");
    const qint64 warnedAfterMs = running.elapsed();
    const QString shot = scenario.keepScreenshot(QStringLiteral("14-allowance-balloon"));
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
    scenario.keepScreenshot(QStringLiteral("14-statistik"));
    const QImage window = desktop.grab(statistik);
    QVERIFY(!window.isNull());
    QVERIFY2(window.width() >= 600 && window.height() >= 500,
             "the Statistik window is too small for its charts");
    QVERIFY2(colourCount(window) > 20, "the Statistik window shows nothing");
    // The running total reached the share once; no second message came, and no box.
    QVERIFY(balloonsOf(desktop, zvl->pid()).size() <= 1);

    QVERIFY(zvl->terminate());
    QVERIFY(zvl->exitedCleanly());
}

QTEST_GUILESS_MAIN(tst_e2e_statistik)
#include "tst_e2e_statistik.moc"
