// From start to the tray icon, and the resident memory once idle: the program beside a bare Qt
// program that shows one tray icon (bare_tray, built with the benchmarks), both under Xvfb with a
// StatusNotifierItem panel on a private bus, one after the other in each round; medians of the
// rounds. An icon is there when the panel's watcher has its registration.
//
//     bench_start [rounds, default 7] [another zvl to compare]

#include "tests/support/PrivateBus.h"
#include "tests/support/StatusNotifierHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

// Takes its list by value, so the sorting stays in here. With an even count it gives the upper of
// the two middle values: of 4, 1, 3, 2 it sorts to 1, 2, 3, 4 and returns v[2], which is 3.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? -1 : v[v.size() / 2];
}

// Megabytes of 1024 kB, or -1 when the process has no status file to open or the file has no VmRSS
// line.
double rssMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            // The prefix is six characters long: "VmRSS:   20480 kB" leaves "20480 kB" after
            // trimming, its first field is 20480, and 20480 / 1024 gives 20.0.
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return -1;
}

// -1 stands for a figure that was not obtained; startMs keeps it when no icon came within ten
// seconds.
struct Figures
{
    double startMs = -1;
    double rss = -1;
};

Figures measure(const QString& binary, const QString& bus, const QString& display, StatusNotifierHost& panel)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("prog"));
    // Copied into a fresh folder before the clock starts, so each run begins without files of an
    // earlier one and the copying is not counted.
    QFile::copy(binary, program);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    // Both buses lead to the private one, so the icon registers with the panel given here and not
    // with the desktop's.
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    env.insert(QStringLiteral("TMPDIR"), dir.path());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The icon is known only by the count growing past this one. An item left from the previous
    // run would be counted in here, and its leaving could hide the new arrival.
    const int before = int(panel.items().size());
    QElapsedTimer clock;
    // Started ahead of the process, so that creating and loading it are part of the figure.
    clock.start();
    p.start(program, {});
    Figures f;
    while (clock.elapsed() < 10000) {
        if (panel.items().size() > before) {
            f.startMs = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
        // The pause limits how late an icon is noticed to roughly 0.2 ms.
        QThread::usleep(200);
    }
    // Time to settle, so the memory is that of the idle program. It has to be read before the
    // program is stopped, since its /proc entry goes with it.
    QThread::sleep(3);
    f.rss = rssMb(p.processId());
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
    }
    QThread::msleep(300); // the item leaves the panel
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is no number, so "abc" and "-3" both mean one round.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const QString other = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // Displays :90 to :98, by process id, so two benchmarks at once seldom want the same one: id
    // 1234 leaves 1 and takes :91.
    const QString display = QStringLiteral(":%1").arg(90 + int(QCoreApplication::applicationPid() % 9));
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"), {display, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!xvfb.waitForStarted()) {
        std::fprintf(stderr, "no Xvfb\n");
        return 1;
    }
    // Having started says only that the process exists; the second lets it open its display.
    QThread::sleep(1);
    PrivateBus bus;
    StatusNotifierHost panel(bus.address(), QStringLiteral("bench-panel"));
    if (!bus.unavailableReason().isEmpty() || !panel.start().isEmpty()) {
        std::fprintf(stderr, "no bus or panel\n");
        return 1;
    }
    QList<double> bareMs, bareRss, zvlMs, zvlRss, olderMs, olderRss, msRatio, rssRatio, olderMsRatio,
        olderRssRatio;
    for (int r = 0; r < rounds; ++r) {
        const Figures bare = measure(QStringLiteral(BARE_TRAY), bus.address(), display, panel);
        const Figures mine = measure(QStringLiteral(ZVL_BINARY), bus.address(), display, panel);
        bareMs << bare.startMs;
        bareRss << bare.rss;
        zvlMs << mine.startMs;
        zvlRss << mine.rss;
        // Each ratio is taken within its round, where both programs met the same machine load.
        // Their median can differ from the ratio of the medians: bare 100, 200, 300 and zvl 150,
        // 220, 600 give 1.5, 1.1, 2.0, so 1.5, while 220 / 200 is 1.1.
        msRatio << mine.startMs / bare.startMs;
        rssRatio << mine.rss / bare.rss;
        std::printf("round %d: bare %.1f ms %.1f MB; zvl %.1f ms (%.2fx) %.1f MB (%.2fx)", r + 1,
                    bare.startMs, bare.rss, mine.startMs, msRatio.last(), mine.rss, rssRatio.last());
        if (!other.isEmpty()) {
            const Figures older = measure(other, bus.address(), display, panel);
            olderMs << older.startMs;
            olderRss << older.rss;
            olderMsRatio << older.startMs / bare.startMs;
            olderRssRatio << older.rss / bare.rss;
            std::printf("; older zvl %.1f ms (%.2fx) %.1f MB (%.2fx)", older.startMs, olderMsRatio.last(),
                        older.rss, olderRssRatio.last());
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("median over %d rounds: bare tray %.1f ms, %.1f MB; zvl %.1f ms (%.2fx), %.1f MB (%.2fx)",
                rounds, median(bareMs), median(bareRss), median(zvlMs), median(msRatio), median(zvlRss),
                median(rssRatio));
    if (!other.isEmpty()) {
        std::printf("; older zvl %.1f ms (%.2fx), %.1f MB (%.2fx)", median(olderMs), median(olderMsRatio),
                    median(olderRss), median(olderRssRatio));
    }
    std::printf("\n");
    xvfb.terminate();
    xvfb.waitForFinished();
    return 0;
}
