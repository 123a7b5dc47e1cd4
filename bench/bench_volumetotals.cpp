// The volume file's reader, as whole processes: reading a 2M-line volume file against `wc -l` on
// it (and 200k lines, to see it grow linearly), and with a 2M-line log beside it the reader's
// peak memory against its RSS once read, and how long the first look (the first tick) takes.
// Each round runs every command once, in turns, so all see the same load; medians of the rounds.
//   bench_volumetotals [--reference OLD_READER] [--rounds N]
// OLD_READER: bench_volume_reader.cpp built against an older tree (see that file), measured in
// the same rounds.

#include "bench/BenchLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// posix_spawnp takes the child's environment as an argument, and POSIX leaves declaring this
// variable to the program.
extern char** environ;

namespace {

using Clocked = std::chrono::steady_clock;

// What one child process gave: the time from just before its start until it was reaped, and its
// standard output.
struct Ran
{
    double ms = 0;
    QByteArray out;
};

// The whole process, from its start until it was waited for.
Ran run(const QList<QByteArray>& args)
{
    // The child's standard output goes into fds[1] and is read back here from fds[0]; its standard
    // error stays the one of this process.
    int fds[2];
    if (pipe(fds) != 0) {
        qFatal("pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // argv needs writable, null-terminated strings, so the pointers are taken from copies of the
    // arguments, which must stay alive and unchanged as long as argv is used.
    std::vector<QByteArray> copies(args.begin(), args.end());
    std::vector<char*> argv;
    for (QByteArray& a : copies) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const auto t0 = Clocked::now();
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        qFatal("cannot start %s", argv[0]);
    }
    // The parent has to drop its own writing end: while that stays open, the read loop below never
    // sees the end of the output.
    close(fds[1]);
    Ran ran;
    char buffer[4096];
    // The output is drained before the wait, because a child that fills the pipe would block in
    // its write and never exit.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        ran.out.append(buffer, n);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Taken after waitpid, so the child's teardown is part of the figure.
    ran.ms = std::chrono::duration<double, std::milli>(Clocked::now() - t0).count();
    close(fds[0]);
    posix_spawn_file_actions_destroy(&actions);
    // A child killed by a signal or ending with a non-zero status ends the whole benchmark, so no
    // failed run enters the medians.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        qFatal("%s failed", argv[0]);
    }
    return ran;
}

// Sorts its own copy and takes the element at size / 2: of 7 values the fourth smallest, of 6 also
// the fourth, the upper of the middle two. The list must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A short write counts as a failure too. The file is closed on return, before main starts a reader
// on it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

// What one reader printed: first look ms, peak kB, RSS kB, received bytes, log seconds.
struct Report
{
    double lookMs = 0;
    double peakKb = 0;
    double rssKb = 0;
    // The last two fields stay text, so two readers are compared digit by digit, without rounding
    // through double.
    QByteArray sums;
};

// Needs exactly five fields parted by single spaces; split keeps empty parts, so a doubled space
// is refused as well.
Report reportOf(const QByteArray& out)
{
    const QList<QByteArray> f = out.trimmed().split(' ');
    if (f.size() != 5) {
        qFatal("unexpected reader output: %s", out.constData());
    }
    return {f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3] + ' ' + f[4]};
}

// Measurements gathered by key, with the median worked out at each lookup. Look up only keys that
// were added: an unknown one would be created empty and handed to median.
struct Series
{
    std::map<QByteArray, std::vector<double>> values;
    void add(const QByteArray& key, double v) { values[key].push_back(v); }
    double operator[](const QByteArray& key) { return median(values[key]); }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
#ifndef NDEBUG
    std::printf("warning: not an optimised build; the figures are not representative\n");
#endif
    QByteArray reference;
    int rounds = 7;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--reference")) {
            reference = QFile::encodeName(args[++i]);
        } else if (args[i] == QLatin1String("--rounds")) {
            // Never fewer than five rounds: "--rounds 3" gives 5, and so does text that is no
            // number, for which toInt returns 0.
            rounds = std::max(5, args[++i].toInt());
        }
    }
    const QByteArray reader =
        QFile::encodeName(QDir(app.applicationDirPath()).filePath("bench_volume_reader"));
    QTemporaryDir dir;
    const QDate today = QDate::currentDate();
    const QString big = dir.filePath("zvl-2m.vol"), small = dir.filePath("zvl-200k.vol"),
                  log = dir.filePath("zvl.log");
    writeFile(big, volumeLines(2'000'000, today));
    writeFile(small, volumeLines(200'000, today));
    writeFile(log, logLines(2'000'000, today));
    letStampAge(log);
    const QByteArray bigPath = QFile::encodeName(big), smallPath = QFile::encodeName(small),
                     logPath = QFile::encodeName(log);

    QList<QByteArray> readers{reader};
    if (!reference.isEmpty()) {
        readers << reference;
    }
    Series s;
    // One slot for each possible reader: this tree's at 0, the reference at 1.
    QByteArray sums[2];
    run({"wc", "-l", bigPath}); // into the page cache
    for (int r = 0; r < rounds; ++r) {
        s.add("wc 2m", run({"wc", "-l", bigPath}).ms);
        s.add("wc 200k", run({"wc", "-l", smallPath}).ms);
        for (int i = 0; i < readers.size(); ++i) {
            // The reader's index starts its keys, such as "0 2m" or "1 peak"; the table below has
            // to build the same strings.
            const QByteArray k = QByteArray::number(i);
            s.add(k + " 2m", run({readers[i], bigPath}).ms);
            s.add(k + " 200k", run({readers[i], smallPath}).ms);
            const Report both = reportOf(run({readers[i], bigPath, logPath}).out);
            // Only this tree's reader is asked for slices, as an older one may not know the
            // option.
            if (i == 0) {
                s.add("sliced look", reportOf(run({readers[i], "--slices", bigPath, logPath}).out).lookMs);
            }
            s.add(k + " peak", both.peakKb);
            s.add(k + " rss", both.rssKb);
            s.add(k + " look", both.lookMs);
            // Overwritten in each round, so the agreement shown at the end is that of the last
            // round.
            sums[i] = both.sums;
        }
    }

    std::printf(
        "\nThe volume file's reader, whole processes; files in the page cache; medians of %d rounds\n",
        rounds);
    // File sizes are in millions of bytes, while the memory columns below divide kB by 1024.
    std::printf("(2M volume lines: %.1f MB; 2M log lines beside them: %.1f MB)\n\n",
                QFileInfo(big).size() / 1e6, QFileInfo(log).size() / 1e6);
    std::printf("%-10s %10s %9s %12s %9s %10s %10s %10s %8s %12s\n", "reader", "2M lines", "/ wc -l",
                "200k lines", "x per 10x", "peak MB", "after MB", "peak/after", "1st look", "agree");
    for (int i = 0; i < readers.size(); ++i) {
        const QByteArray k = QByteArray::number(i);
        // The ratios are taken between medians. With 120 ms for 2M lines and 12 ms for 200k, "x
        // per 10x" shows 10.00x, which is linear growth.
        std::printf("%-10s %7.1f ms %8.2fx %9.1f ms %8.2fx %10.1f %10.1f %9.2fx %5.0f ms %12s\n",
                    i == 0 ? "this" : "reference", s[k + " 2m"], s[k + " 2m"] / s["wc 2m"], s[k + " 200k"],
                    s[k + " 2m"] / s[k + " 200k"], s[k + " peak"] / 1024, s[k + " rss"] / 1024,
                    s[k + " peak"] / s[k + " rss"], s[k + " look"],
                    i == 0 || sums[i] == sums[0] ? "yes" : "NO");
    }
    std::printf("%-10s %7.1f ms %9s %9.1f ms %8.2fx\n", "wc -l", s["wc 2m"], "", s["wc 200k"],
                s["wc 2m"] / s["wc 200k"]);
    std::printf("\nThe longest hold of the thread when read in slices between event-loop turns, as the\n"
                "program does: %.1f ms\n",
                s["sliced look"]);
    std::printf("\nTargets: 2M lines within 3x wc -l, linear (about 10x per 10x lines); peak within 1.2x of\n"
                "the RSS after reading; the first look (log and volume file) under 50 ms.\n");
    return 0;
}
