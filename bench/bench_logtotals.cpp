// Log totals: a full read against `wc -l` on the same file, and a display refresh of an unchanged
// log against reading the whole log three times, once per total.

#include "bench/BenchLog.h"
#include "core/Clock.h"
#include "core/TextCodec.h"
#include "core/TextConversions.h"
#include "core/log/LogLine.h"
#include "core/log/LogTotals.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

// POSIX leaves it to the program to declare this; runWc passes it on, so that wc gets this
// process's environment.
extern char** environ;

namespace {

using Clocked = std::chrono::steady_clock;

// The format logLines() writes. LogTotals and naiveSum must both read with it, or their sums could
// not agree.
const QString& Format = BenchDateFormat;

double msSince(Clocked::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clocked::now() - t0).count();
}

// Works on a copy and needs at least one value. The run counts used here (101, 21 and 11, a
// quarter of them but at least 3, and 21 appends) are all odd, so the result is a real run.
double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

double timedMs(const std::function<void()>& run)
{
    const auto t0 = Clocked::now();
    run();
    return msSince(t0);
}

// The whole `wc -l` process, started and waited for, output to /dev/null.
void runWc(const QByteArray& path)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opens /dev/null as descriptor 1 in the child only; this program's own output stays where it
    // is.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // argv takes pointers to non-const char, hence the copy of the path here and the arrays for
    // the two words.
    QByteArray file = path;
    char wc[] = "wc", dashL[] = "-l";
    char* argv[] = {wc, dashL, file.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, not -1, so anything but 0 is a failure.
    if (posix_spawnp(&pid, "wc", &actions, nullptr, argv, environ) != 0) {
        qFatal("cannot start wc");
    }
    int status = 0;
    // Makes the measured time reach to the end of wc, and clears away the ended child before the
    // next run.
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
}

// The approach LogTotals replaces: every total reads the whole log, line by line, by the reading
// rule and the text conversions; a line that does not convert is skipped.
enum class Which { Today, Month, Total };

// Walks the fields in the order weekday, date, start, stop, duration, each takeField() moving
// `rest` on by one. A file that cannot be opened gives 0, and so does an empty one, whose single
// pass reads an empty line.
qint64 naiveSum(const QString& path, Which which, const QDate& today)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QString todayText = dateText(today, Format);
    qint64 sum = 0;
    do {
        QByteArray raw = f.readLine();
        // The lines end in CR LF, so the line feed must go first for the carriage return to be
        // seen at the end.
        if (raw.endsWith('\n')) {
            raw.chop(1);
        }
        if (raw.endsWith('\r')) {
            raw.chop(1);
        }
        const QString line = decodeLine(raw);
        QStringView rest = line;
        takeField(rest);
        const QStringView datum = takeField(rest);
        // For the total the date is not looked at. Today compares the text alone, while the month
        // needs the date parsed, and one that does not parse does not count.
        bool counts = which == Which::Total;
        if (which == Which::Today) {
            counts = datum == todayText;
        } else if (which == Which::Month) {
            const auto date = tryParseDate(datum, Format);
            counts = date && date->year() == today.year() && date->month() == today.month();
        }
        if (counts) {
            // Skips start and stop, so that the next field is the duration; one that does not
            // parse adds 0.
            takeField(rest);
            takeField(rest);
            sum += tryParseSeconds(takeField(rest)).value_or(0);
        }
    } while (!f.atEnd());
    return sum;
}

struct Row
{
    qint64 lines = 0;
    qint64 bytes = 0;
    // Milliseconds for the first three, microseconds for the two refreshes, which are too short
    // for the other unit.
    double wcMs = 0, fullMs = 0, naiveMs = 0, refreshUs = 0, appendUs = 0;
    // Whether LogTotals and naiveSum came to the same three sums without any message being shown.
    bool agree = false;
};

// Measures the untouched file first and appends to it last, because `bytes` and the sums being
// compared belong to the log as it was written.
Row measure(const QString& path, qint64 lines, const QDate& today)
{
    const SystemClock clock;
    CountingMessages messages;
    Row row;
    row.lines = lines;
    row.bytes = QFileInfo(path).size();
    // Fewer runs for larger logs, to keep the whole benchmark short while small files get enough
    // samples.
    const int runs = lines >= 1'000'000 ? 11 : lines >= 100'000 ? 21 : 101;
    const QByteArray native = QFile::encodeName(path);
    runWc(native); // into the page cache
    // Taken in turns, so that both see the same load on the machine.
    std::vector<double> wcMs, fullMs;
    LogTotals::Sums sums;
    for (int i = 0; i < runs; ++i) {
        wcMs.push_back(timedMs([&] { runWc(native); }));
        // A new LogTotals each time, so that no run can profit from what an earlier one had read.
        fullMs.push_back(timedMs([&] { sums = LogTotals(path, clock, messages, Format).sums(); }));
    }
    row.wcMs = median(wcMs);
    row.fullMs = median(fullMs);
    qint64 naive[3] = {};
    std::vector<double> naiveMs;
    // A quarter of the runs, as each reads the file three times: 11 / 4 = 2 is raised to 3, 21
    // gives 5 and 101 gives 25.
    for (int i = 0; i < std::max(3, runs / 4); ++i) {
        naiveMs.push_back(timedMs([&] {
            naive[0] = naiveSum(path, Which::Today, today);
            naive[1] = naiveSum(path, Which::Month, today);
            naive[2] = naiveSum(path, Which::Total, today);
        }));
    }
    row.naiveMs = median(naiveMs);
    row.agree = toSeconds(sums.today) == naive[0] && toSeconds(sums.month) == naive[1] &&
                toSeconds(sums.total) == naive[2] && messages.count == 0;

    LogTotals display(path, clock, messages, Format);
    // The file was written only just before. Without the wait its stamp could be too fresh, and
    // the loop below would time full reads instead of unchanged refreshes.
    letStampAge(path);
    // The first call reads the log; only the calls after it are refreshes of an unchanged file.
    display.sums();
    // Half a second of refreshes, however long one takes.
    int refreshes = 0;
    const auto t0 = Clocked::now();
    while (msSince(t0) < 500) {
        // The clock is asked once per thousand refreshes, so that its own cost hardly shows. It
        // also means `refreshes` is at least 1000 in the division below.
        for (int i = 0; i < 1000; ++i, ++refreshes) {
            sums = display.sums();
        }
    }
    row.refreshUs = msSince(t0) * 1000 / refreshes;

    // A period ends: one line more, then the next refresh.
    const QByteArray oneLine = logLines(1, today);
    std::vector<double> appendUs;
    for (int i = 0; i < 21; ++i) {
        // Each pass adds one line of today, 60 seconds long, so the log grows by 21 lines in all.
        QFile f(path);
        if (!f.open(QIODevice::Append) || f.write(oneLine) != oneLine.size()) {
            qFatal("cannot append");
        }
        // Closing writes the buffered line out. It has to happen before the clock starts, so that
        // the refresh finds the longer file.
        f.close();
        const auto t1 = Clocked::now();
        display.sums();
        appendUs.push_back(msSince(t1) * 1000);
    }
    row.appendUs = median(appendUs);
    return row;
}

} // namespace

int main()
{
#ifndef NDEBUG
    std::printf("warning: not an optimised build; the figures are not representative\n");
#endif
    QTemporaryDir dir;
    const QDate today = QDate::currentDate();
    std::vector<Row> rows;
    // In rising order, because the targets below pick 100,000 lines as rows[1] and 1,000,000 as
    // rows[2].
    for (const qint64 lines : {1'000LL, 100'000LL, 1'000'000LL}) {
        const QString path = dir.filePath(QStringLiteral("zvl-%1.log").arg(lines));
        QFile f(path);
        const QByteArray bytes = logLines(lines, today);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            qFatal("cannot write %s", qPrintable(path));
        }
        f.close();
        rows.push_back(measure(path, lines, today));
    }

    // The days are rounded up: 1,000,002 / 3 = 333,334, the last day holding the line left over.
    std::printf(
        "\nLog totals: logs of three periods a day, the last ones today (a million lines are %lld days)\n",
        (1'000'000LL + 2) / 3);
    std::printf("Files in the page cache; medians; wc -l includes starting the process.\n\n");
    std::printf("%10s %9s %10s %11s %8s %15s %15s %15s %6s\n", "lines", "size", "wc -l", "full read",
                "/ wc -l", "3 naive reads", "refresh, same", "refresh, +1", "agree");
    std::printf("%10s %9s %10s %11s %8s %15s %15s %15s %6s\n", "", "", "", "(3 totals)", "", "(per refresh)",
                "file", "line", "");
    for (const Row& r : rows) {
        std::printf("%10lld %7.1f M %7.2f ms %8.2f ms %7.2fx %12.2f ms %12.3f us %12.1f us %6s\n", r.lines,
                    r.bytes / 1e6, r.wcMs, r.fullMs, r.fullMs / r.wcMs, r.naiveMs, r.refreshUs, r.appendUs,
                    r.agree ? "yes" : "NO");
    }
    const Row& million = rows[2];
    const Row& hundredK = rows[1];
    const double fullRatio = million.fullMs / million.wcMs;
    // Milliseconds times 1000 over microseconds: 200 ms against 0.5 us would be 400,000x.
    const double refreshRatio = hundredK.naiveMs * 1000 / hundredK.refreshUs;
    // The harder comparison: one full read of LogTotals already yields all three sums, so three of
    // them stand for one read per total.
    const double refreshRatioOwn = 3 * hundredK.fullMs * 1000 / hundredK.refreshUs;
    std::printf("\nTargets\n");
    std::printf("  full read of 1,000,000 lines within 5x wc -l:               %8.2fx   %s\n", fullRatio,
                fullRatio <= 5 ? "met" : "MISSED");
    std::printf("  unchanged refresh vs three full reads of 100,000 lines:    %8.0fx   %s (>= 1,000x)\n",
                refreshRatio, refreshRatio >= 1000 ? "met" : "MISSED");
    std::printf("    (against three of LogTotals' own full reads instead:      %8.0fx)\n", refreshRatioOwn);
    // A missed target is only printed; the exit code stays 0.
    return 0;
}
