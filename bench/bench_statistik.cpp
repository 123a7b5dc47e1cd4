// The Statistik window on a log of 100,000 lines and a volume file of as many: opening it (the
// first reading of the files, or on the caches the clocks and the allowance already filled), on the
// time charts and on the volume charts, and each of its refreshes, drawing and painting included.

#include "bench/BenchLog.h"
#include "core/Clock.h"
#include "core/log/LogTotals.h"
#include "core/recording/Recorder.h"
#include "core/tariff/PlanTotals.h"
#include "core/volume/VolumeTotals.h"
#include "settings/LiveSettings.h"
#include "ui/statistik/uStatistik.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clocked = std::chrono::steady_clock;
constexpr qint64 Lines = 100'000;
// Odd, so the median is a real middle value: index 10 of 0 to 20.
constexpr int Runs = 21;

// The wall clock, and a monotonic one the benchmark moves on to pass the minute.
class SteppedClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    // Stands still until advanceMinute() is called, however long the runs take, so a minute passes
    // only where the benchmark wants one.
    qint64 monotonicMs() const override { return m_ms; }
    void advanceMinute() { m_ms += 60'000; }

private:
    qint64 m_ms = 0;
};

// Times only what is inside the callable; callers keep preparation, such as appending to the
// files, outside it.
double timedMs(const std::function<void()>& run)
{
    const auto t0 = Clocked::now();
    run();
    return std::chrono::duration<double, std::milli>(Clocked::now() - t0).count();
}

struct Figures
{
    double median = 0;
    double worst = 0;
};

// Needs at least one value, since back() and the middle index have no meaning on an empty list;
// Runs sees to that here. Sorting works on the copy passed in.
Figures figuresOf(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

// Until what the window drew is on the screen.
void paint(TStatistik& window)
{
    // repaint() draws at once where update() would only queue it; processEvents() then handles
    // what showing and drawing left in the event queue, so that this is timed too.
    window.repaint();
    QApplication::processEvents();
}

// The file is closed on return, so the bytes have left QFile's buffer before the next refresh
// looks at the file. A short write ends the benchmark.
void append(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::Append) || f.write(bytes) != bytes.size()) {
        qFatal("cannot append");
    }
}

// The window on its files as the program makes it, before it is shown.
struct Opened
{
    // The volumes and plans are handed over before FormCreate(), and the tick comes last, so the
    // running period is already known when the window is first shown.
    Opened(const QString& log, const QString& vol, const Clock& clock, MessageDisplay& messages,
           LiveSettings& config, const RecorderTick& tick)
        : totals(log, clock, messages, BenchDateFormat), volumes(vol, messages, BenchDateFormat),
          byPlan(log, vol, BenchDateFormat), window(totals, clock, messages, config, BenchDateFormat)
    {
        window.showVolume(volumes);
        window.showPlans(byPlan);
        window.FormCreate();
        window.followTick(tick);
    }
    // The order of the members matters: the window is given references to the totals, so it is
    // built after them and, as members are destroyed in reverse, goes before them.
    LogTotals totals;
    VolumeTotals volumes;
    PlanTotals byPlan;
    TStatistik window;
};

} // namespace

int main(int argc, char** argv)
{
#ifndef NDEBUG
    std::printf("warning: not an optimised build; the figures are not representative\n");
#endif
    // Has to be set before QApplication is made, which picks its platform then. A value from the
    // caller is kept, so the benchmark can also be run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("zvl.log"));
    const QString ini = dir.filePath(QStringLiteral("zvl.ini"));
    const QString vol = dir.filePath(QStringLiteral("zvl.vol"));
    const QDate today = QDate::currentDate();
    {
        // The block closes the file at its end, so the whole log is written before anything reads
        // it.
        QFile f(log);
        const QByteArray bytes = logLines(Lines, today);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            qFatal("cannot write the log");
        }
    }
    {
        QFile f(vol);
        const QByteArray bytes = volumeLines(Lines, today);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            qFatal("cannot write the volume file");
        }
    }
    QFile settings(ini);
    settings.open(QIODevice::WriteOnly);
    settings.write("[statistik]\nstat_allowance=60:00\nstat_price_cent=1.9\n");
    // Three plans of their own (--plans): two that claim the log's two comments, one that claims none.
    const bool withPlans = QCoreApplication::arguments().contains(QStringLiteral("--plans"));
    if (withPlans) {
        settings.write(
            "[tarif Provider]\ntarif_match=DFÜ: Provider\nstat_volume_mb=10000\nstat_cycle_day=15\n"
            "[tarif Hand]\ntarif_match=manuell\nstat_allowance=30:00\n"
            "[tarif LTE]\ntarif_match=DFÜ: Telekom LTE\nstat_allowance=10:00\nstat_cycle_day=28\n");
    }
    // Closed before LiveSettings is built on the file, so that it finds the complete text.
    settings.close();
    letStampAge(log);
    letStampAge(vol);

    SteppedClock clock;
    CountingMessages messages;
    LiveSettings config(ini, messages);
    // A period of 1234 seconds begun today, as each tick announces it.
    RecorderTick tick;
    tick.state.Running = true;
    tick.state.StartTime = toDateTime(QDateTime(today, QTime(0, 0)));
    tick.state.Elapsed = fromSeconds(1234);
    tick.volume = RunningVolume{today, {123'456'789, 1'234'567}};
    // Cold is the first showing of a new window, warm the second showing of the same one, each
    // kept apart by which charts are chosen.
    std::vector<double> cold, warm, coldVolume, warmVolume;
    for (int i = 0; i < Runs; ++i) {
        for (const bool onVolume : {false, true}) {
            // Made anew in each pass, with totals of its own, so no cache is carried over from the
            // pass before. Making it is outside the timed part.
            Opened opened(log, vol, clock, messages, config, tick);
            TStatistik& window = opened.window;
            // Chosen while the window is still hidden, so the first drawing is already of these
            // charts and no switch between them is timed.
            window.findChild<QRadioButton*>(QStringLiteral("radioDatenvolumen"))->setChecked(onVolume);
            (onVolume ? coldVolume : cold).push_back(timedMs([&] {
                window.show();
                paint(window);
            }));
            // Hiding keeps the window and its totals alive, so the next showing measures an
            // opening on filled caches.
            window.hide();
            (onVolume ? warmVolume : warm).push_back(timedMs([&] {
                window.show();
                paint(window);
            }));
        }
    }

    // One window serves all refreshes. It is shown and painted once untimed, or the first refresh
    // would carry the cost of the opening.
    Opened opened(log, vol, clock, messages, config, tick);
    TStatistik& window = opened.window;
    window.show();
    paint(window);
    std::vector<double> unchanged, appended, minute;
    const QByteArray oneLine = logLines(1, today);
    const QByteArray oneVolume = volumeLines(1, today);
    for (int i = 0; i < Runs; ++i) {
        // The three cases build on each other. This one comes first in a round because the last
        // refresh of the round before has already seen every appended line and the moved clock.
        unchanged.push_back(timedMs([&] {
            window.followTick(tick);
            paint(window);
        }));
        // Both files grow, so the refresh has a new log line and a new volume line to take in. The
        // growth stays in place, one append per round.
        append(log, oneLine);
        append(vol, oneVolume);
        appended.push_back(timedMs([&] {
            window.followTick(tick);
            paint(window);
        }));
        // The files are as the last refresh left them and the tick is the same, so the step of the
        // clock is the one thing the benchmark changes here.
        clock.advanceMinute();
        minute.push_back(timedMs([&] {
            window.followTick(tick);
            paint(window);
        }));
    }

    // The verdict goes by the worst run, not the median: a median of 40 ms with a worst of 120 ms
    // prints OVER.
    const auto row = [](const char* what, const std::vector<double>& ms) {
        const Figures f = figuresOf(ms);
        std::printf("  %-52s %8.2f ms %8.2f ms   %s\n", what, f.median, f.worst,
                    f.worst < 100 ? "ok" : "OVER");
    };
    // The sizes are read at the end and so include the lines appended during the refreshes.
    std::printf("\nStatistik window on a log of %lld lines (%.1f MB) and a volume file of as many (%.1f MB), "
                "offscreen; %d runs each%s\n",
                Lines, QFileInfo(log).size() / 1e6, QFileInfo(vol).size() / 1e6, Runs,
                withPlans ? "; three plans of their own, the general plan shown" : "");
    std::printf("  %-52s %11s %11s   target: under 100 ms\n", "", "median", "worst");
    row("opening, first reading of the log", cold);
    row("opening on the volume charts, first reading of both", coldVolume);
    row("opening, log already read for the clocks", warm);
    row("opening on the volume charts, both already read", warmVolume);
    row("refresh, log unchanged (the look each second)", unchanged);
    row("refresh, one line appended (redrawn)", appended);
    row("refresh, a minute on (running period redrawn)", minute);
    // A message from the window or its totals means the runs were not the plain case; the figures
    // are still printed, but the exit status is 1.
    if (messages.count != 0) {
        std::printf("unexpected: %d messages\n", messages.count);
        return 1;
    }
    return 0;
}
