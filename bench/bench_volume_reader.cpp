// The reading half of bench_volumetotals, as a process of its own: reads the volume file (and the
// log, when given) as the program's first tick does, then prints what it took:
//   <ms of the first look> <peak RSS kB> <RSS kB after> <received bytes in all> <log seconds>
// With --slices (a tree whose readers read in slices), the first look is the longest time the
// thread is held until the figures are whole, as the program reads between its event loop's turns.
// The application object is made only for --slices, whose event loop needs it: reading needs none.
// It uses only what the readers' callers use, so the same source builds against an older tree:
//   g++ -O2 -std=c++20 -fPIC -I<tree> -I<tree>/build $(pkg-config --cflags Qt6Core)
//       bench/bench_volume_reader.cpp <tree>/build/core/libzvl_core.a $(pkg-config --libs Qt6Core)

#include "core/Clock.h"
#include "core/MessageDisplay.h"
#if __has_include("core/volume/VolumeTotals.h")
#include "core/log/LogTotals.h"
#include "core/volume/VolumeTotals.h"
#else
#include "core/LogTotals.h"
#include "core/VolumeTotals.h"
#endif

#include <QCoreApplication>
#include <QDate>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

class Quiet : public MessageDisplay
{
public:
    void message(const QString&) override {}
    void error(const QString&) override {}
};

long statusKb(const char* key)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    while (f && std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, std::strlen(key)) == 0) {
            kb = std::atol(line + std::strlen(key));
        }
    }
    if (f) {
        std::fclose(f);
    }
    return kb;
}

} // namespace

int main(int argc, char** argv)
{
    const bool slices = argc > 1 && std::strcmp(argv[1], "--slices") == 0;
    if (slices) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [--slices] VOLFILE [LOGFILE]\n", argv[0]);
        return 2;
    }
    std::optional<QCoreApplication> app;
    if (slices) {
        app.emplace(argc, argv);
    }
    Quiet quiet;
    SystemClock clock;
    const QString format = QStringLiteral("dd.MM.yyyy");
    VolumeTotals volume(QFile::decodeName(argv[1]), quiet, format);
    LogTotals* log = argc > 2 ? new LogTotals(QFile::decodeName(argv[2]), clock, quiet, format) : nullptr;
    const auto msOf = [](auto since) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
    };
    const std::vector<VolumeTotals::Span> spans{{QDate(1900, 1, 1), QDate(2999, 12, 31)}};
#if __has_include("core/FollowedFile.h")
    if (slices) {
        volume.readInSlices(FollowedFile::GuiSlice);
        if (log) {
            log->readInSlices(FollowedFile::GuiSlice);
        }
    }
#endif
    auto t0 = std::chrono::steady_clock::now();
    auto all = volume.amounts(spans);
    qint64 seconds = log ? toSeconds(log->sum_total()) : 0;
    double ms = msOf(t0);
    // The turns of an event loop with nothing else to do, until both are whole; the ticks would
    // look once a second, after the reading is done.
    while (slices && (all.front().received == 0 || (log && seconds == 0))) {
        double turn = 0;
        do {
            t0 = std::chrono::steady_clock::now();
            QCoreApplication::processEvents();
            turn = msOf(t0);
            ms = std::max(ms, turn);
        } while (turn > 0.5);
        all = volume.amounts(spans);
        seconds = log ? toSeconds(log->sum_total()) : 0;
    }
    std::printf("%.3f %ld %ld %lld %lld\n", ms, statusKb("VmHWM:"), statusKb("VmRSS:"),
                static_cast<long long>(all.front().received), static_cast<long long>(seconds));
    delete log;
    return 0;
}
