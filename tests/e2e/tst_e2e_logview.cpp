// The log viewer on a log of 100,000 lines, opened from the icon's menu while a period runs: it
// shows, "alles" sums it, and the main window's clock keeps counting meanwhile.
#include "tests/e2e/Command.h"
#include "tests/e2e/DialUpLink.h"
#include "tests/e2e/LogCheck.h"
#include "tests/e2e/ProgramWindows.h"
#include "tests/e2e/Scenario.h"

#include <QtTest>

#include <atomic>
#include <thread>

using namespace ProgramWindows;

namespace {

// Sets both the size of the seeded log and the count checked at the end, where the period timed by
// the test must make it one line more.
constexpr int Lines = 100000;
// pJetzt in the main window's client area.
constexpr QRect NowClock(0, 70, 342, 33);

// 100,000 periods of 36 seconds each: 1000 hours in all.
QByteArray bigLog()
{
    QByteArray log;
    // An estimate of 48 bytes a line, to avoid repeated regrowth; longer lines would still be
    // appended correctly.
    log.reserve(Lines * 48);
    const QDateTime first(QDate(2012, 1, 2), QTime(6, 0, 0));
    for (int i = 0; i < Lines; ++i) {
        // Starts lie 20 minutes apart and last 36 seconds, so no two periods overlap; the last one
        // starts in October 2015.
        log += logLine(first.addSecs(qint64(i) * 1200), 36, QStringLiteral("DFÜ: viel"));
    }
    return log;
}

// Watches a part of a window on its own thread and keeps the longest time it stayed unchanged.
class StallWatch
{
public:
    // The thread keeps a reference to the desktop, which must therefore outlive this object.
    StallWatch(const Desktop& desktop, WindowId window, QRect part)
        : m_thread([this, &desktop, window, part] { watch(desktop, window, part); })
    {}
    // A failed check returns from the test early; joining here matters because destroying a
    // joinable std::thread ends the process.
    ~StallWatch() { stop(); }
    void stop()
    {
        // May be called twice, as the test does before the destructor: after the first join the
        // thread is no longer joinable.
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    qint64 longestStallMs() const { return m_longest; }
    int changes() const { return m_changes; }

private:
    void watch(const Desktop& desktop, WindowId window, QRect part)
    {
        QElapsedTimer sinceChange;
        sinceChange.start();
        QImage last;
        while (!m_stop) {
            const QImage now = desktop.grab(window).copy(part);
            // The first image grabbed counts as a change, since `last` starts out null. A null
            // grab is no change, so the stall time runs on through it.
            if (!now.isNull() && now != last) {
                last = now;
                ++m_changes;
                sinceChange.restart();
            }
            // Updated on every look, not just on a change, so a stall still going on at stop()
            // counts too. Looks come 100 ms plus one grab apart, which limits the precision.
            m_longest = std::max<qint64>(m_longest, sinceChange.elapsed());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_longest{0};
    std::atomic<int> m_changes{0};
    // Declared last on purpose: members are initialised in this order, and the thread reads the
    // atomics as soon as it starts.
    std::thread m_thread;
};

// Takes the left half of the strip at the viewer's bottom edge, where the test looks for the sums
// to appear.
QImage summaryPanel(const Desktop& desktop, WindowId viewer)
{
    const QRect place = desktop.geometry(viewer);
    return desktop.grab(viewer).copy(0, place.height() - LogViewPanelHeight, place.width() / 2,
                                     LogViewPanelHeight);
}

} // namespace

class tst_e2e_logview : public QObject
{
    Q_OBJECT

private slots:
    void viewerSumsABigLogWhileTheClockKeepsCounting();
};

void tst_e2e_logview::viewerSumsABigLogWhileTheClockKeepsCounting()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    const QString folder = scenario.programFolder();
    const QByteArray seed = bigLog();
    QVERIFY(writeBytes(folder + QStringLiteral("/zvl.log"), seed));
    auto zvl = scenario.program(folder);
    E2E_VERIFY(zvl->startWithIcon());

    DialUpLink link;
    QVERIFY2(link.up(zvl->pid(), QStringLiteral("lesen")), qPrintable(link.errorText()));
    QVERIFY(clickIcon(desktop, zvl->pid(), 1));
    WindowId mainWindow = 0;
    QVERIFY(waitUntil([&] { return (mainWindow = shownWindow(desktop, zvl->pid(), MainTitle)) != 0; }, 5000));
    // Lets the clock get going before its changes are timed.
    QTest::qWait(2 * TickMs);

    StallWatch clock(desktop, mainWindow, NowClock);
    QElapsedTimer work;
    work.start();
    QVERIFY(clickIcon(desktop, zvl->pid(), 3));
    QTest::qWait(500);
    // The main window and one menu: the X11 tray opens none of its own.
    QCOMPARE(desktop.shownWindowsOf(zvl->pid()).size(), 2);
    QVERIFY(desktop.key(QStringLiteral("l")));
    WindowId viewer = 0;
    QVERIFY2(waitUntil([&] { return (viewer = shownWindow(desktop, zvl->pid(), LogViewTitle)) != 0; }, 30000),
             "&Logdatei-Betrachter does not open the viewer");
    const qint64 openedMs = work.elapsed();
    const QRect clockOnScreen = NowClock.translated(desktop.geometry(mainWindow).topLeft());
    QVERIFY2(!desktop.geometry(viewer).intersects(clockOnScreen),
             "the viewer covers the clock being watched");
    QTest::qWait(1000);
    // Taken only after a second's wait, so that late drawing of the viewer is not mistaken for the
    // result of the click.
    const QImage unselected = summaryPanel(desktop, viewer);

    const QRect place = desktop.geometry(viewer);
    work.restart();
    // The button's position is relative to the panel, so the panel's top edge within the window is
    // added to y.
    QVERIFY(desktop.click(viewer, QPoint(AllesButtonInPanel.x(),
                                         place.height() - LogViewPanelHeight + AllesButtonInPanel.y())));
    QVERIFY2(waitUntil([&] { return summaryPanel(desktop, viewer) != unselected; }, 30000),
             "\"alles\" changes nothing in the summary");
    const qint64 summedMs = work.elapsed();
    QTest::qWait(3 * TickMs);
    // Joins the thread first, so the figures below are final.
    clock.stop();
    scenario.keepScreenshot(QStringLiteral("logview-alles"));
    qInfo("viewer open after %lld ms, \"alles\" summed after %lld ms; the clock changed %d times, at most "
          "%lld ms apart",
          openedMs, summedMs, clock.changes(), clock.longestStallMs());
    // A tick is 990 ms; three without a change means the loop stood still.
    QVERIFY2(clock.longestStallMs() < 3 * TickMs,
             "the main window's clock stood still while the viewer worked");

    QVERIFY(link.down());
    LoggedLines log;
    QVERIFY(waitUntil(
        [&] {
            log = readLog(zvl->logPath());
            // An unreadable log ends the wait at once, leaving the check below to report the
            // problem.
            return !log.ok() || log.lines.size() > Lines;
        },
        10000));
    QVERIFY2(log.ok(), qPrintable(log.problem));
    QCOMPARE(log.lines.size(), Lines + 1);
    QCOMPARE(log.lines.last().comment, QStringLiteral("DFÜ: lesen"));
    // Allows a second for whole-second durations plus one tick, 1990 ms in all: a link up for 12.4
    // s may be logged as 11 to 14 s.
    QVERIFY2(qAbs(log.lines.last().durationSeconds * 1000 - link.upForMs()) <= 1000 + TickMs,
             log.lines.last().raw.constData());
    QVERIFY(zvl->terminate());
}

QTEST_GUILESS_MAIN(tst_e2e_logview)
#include "tst_e2e_logview.moc"
