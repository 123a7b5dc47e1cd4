// The reading half of bench_volumetotals, as a process of its own: reads the volume file (and the
// log, when given) as the program's first tick does, then prints what it took:
//   <ms of the first look> <peak RSS kB> <RSS kB after> <received bytes in all> <log seconds>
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

#include <QDate>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstring>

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
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s VOLFILE [LOGFILE]\n", argv[0]);
        return 2;
    }
    Quiet quiet;
    SystemClock clock;
    const QString format = QStringLiteral("dd.MM.yyyy");
    VolumeTotals volume(QFile::decodeName(argv[1]), quiet, format);
    LogTotals* log = argc > 2 ? new LogTotals(QFile::decodeName(argv[2]), clock, quiet, format) : nullptr;
    const auto t0 = std::chrono::steady_clock::now();
    const auto all = volume.amounts({{QDate(1900, 1, 1), QDate(2999, 12, 31)}});
    const qint64 seconds = log ? toSeconds(log->sum_total()) : 0;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%.3f %ld %ld %lld %lld\n", ms, statusKb("VmHWM:"), statusKb("VmRSS:"),
                static_cast<long long>(all.front().received), static_cast<long long>(seconds));
    delete log;
    return 0;
}
