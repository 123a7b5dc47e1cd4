// `zvl status` and `zvl report --by month` as whole processes on a log of 2,000,000 lines with its
// volume file, against `wc -l` on the same two files. Measured and printed, never asserted.
#include "bench/BenchLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using Clocked = std::chrono::steady_clock;

// Runs the command to its end, its output to /dev/null; wall milliseconds.
double runMs(std::vector<QByteArray> args)
{
    // The pointers lead into the byte arrays of args, which is a copy owned by this call and lives
    // until the process has ended. The closing null marks the end of the list for the spawned
    // program.
    std::vector<char*> argv;
    for (QByteArray& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only descriptor 1 is redirected; error output still reaches the terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Taken before the spawn and read again after waitpid(), so creating, loading and ending the
    // process all count.
    const auto t0 = Clocked::now();
    pid_t pid = 0;
    // A name without a slash, such as wc, is looked up in PATH, while the program is given by its
    // full path. Passing environ hands on the variables main sets.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        qFatal("cannot start %s", argv[0]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = std::chrono::duration<double, std::milli>(Clocked::now() - t0).count();
    posix_spawn_file_actions_destroy(&actions);
    // A command that fails or is ended by a signal stops the benchmark, as its time would
    // otherwise pass for a fast run.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        qFatal("%s failed", argv[0]);
    }
    return ms;
}

// Runs must be at least 1. Five runs take index 2 of the sorted times, three runs index 1.
double medianMs(int runs, const std::vector<QByteArray>& args)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        ms.push_back(runMs(args));
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// The file is closed on return, so the processes started later read it whole.
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qint64 lines = 2'000'000;
    const QStringList args = QCoreApplication::arguments();
    // Without a value after it, --lines is ignored and the two million stay.
    if (const qsizetype at = args.indexOf(QStringLiteral("--lines")); at >= 0 && at + 1 < args.size()) {
        lines = args[at + 1].toLongLong();
    }
    QTemporaryDir dir;
    // The program is copied into the folder of its files because the commands below name none of
    // them.
    const QString program = dir.filePath(QStringLiteral("zvl"));
    if (!QFile::copy(QStringLiteral(ZVL_BINARY), program)) {
        qFatal("cannot copy the program");
    }
    const QDate today = QDate::currentDate();
    write(dir.filePath(QStringLiteral("zvl.log")), logLines(lines, today));
    write(dir.filePath(QStringLiteral("zvl.vol")), volumeLines(lines, today));
    write(dir.filePath(QStringLiteral("zvl.ini")),
          "[statistik]\nstat_allowance=60:00\nstat_price_cent=1.9\n");
    // No running program is asked: the status comes from the files.
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            "unix:path=" + QFile::encodeName(dir.filePath(QStringLiteral("no-bus"))));
    // Set in this process, and before the first runMs(), since the children inherit its
    // environment.
    qputenv("LC_ALL", "C.UTF-8");

    const QByteArray zvl = QFile::encodeName(program);
    const QByteArray log = QFile::encodeName(dir.filePath(QStringLiteral("zvl.log")));
    const QByteArray vol = QFile::encodeName(dir.filePath(QStringLiteral("zvl.vol")));
    const int runs = 5;
    // Once each first, so every run finds the files in the page cache.
    runMs({"wc", "-l", log, vol});
    runMs({zvl, "status", "--format", "json"});
    // This is the yardstick for every ratio printed below: a status of 30 ms beside 20 ms here
    // shows as 1.50x.
    const double wcMs = medianMs(runs, {"wc", "-l", log, vol});
    const double statusMs = medianMs(runs, {zvl, "status", "--format", "json"});
    const double reportMs = medianMs(runs, {zvl, "report", "--by", "month"});
    // Three runs instead of five, still an odd number with a true middle.
    const double csvMs = medianMs(3, {zvl, "report"});

    std::printf("%lld log lines (%.1f MB) and as many volume lines (%.1f MB); medians of whole processes,\n"
                "files in the page cache.\n\n",
                static_cast<long long>(lines), QFileInfo(dir.filePath("zvl.log")).size() / 1e6,
                QFileInfo(dir.filePath("zvl.vol")).size() / 1e6);
    std::printf("  %-34s %9.1f ms\n", "wc -l zvl.log zvl.vol", wcMs);
    std::printf("  %-34s %9.1f ms  %6.2fx wc -l\n", "zvl status --format json", statusMs, statusMs / wcMs);
    std::printf("  %-34s %9.1f ms  %6.2fx wc -l\n", "zvl report --by month", reportMs, reportMs / wcMs);
    std::printf("  %-34s %9.1f ms  %6.2fx wc -l\n", "zvl report (every period, CSV)", csvMs, csvMs / wcMs);
    return 0;
}
