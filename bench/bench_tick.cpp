// What a second of the real program costs while it times a kernel PPP link, and while idle.
// Needs root: it makes a network namespace of its own with a TUN link of PPP link type (as the
// tests do), gives every program a private D-Bus daemon for both buses, and runs them on the
// offscreen platform with a notification area on that bus (so the main window stays hidden).
//
//   cpu:          the program(s) and vnstatd (2 s updates, its own database) side by side in the
//                 namespace, each round measured over the same seconds from /proc/<pid>/schedstat;
//                 prints each one's share of a core and its ratio to vnstatd, medians of the rounds.
//   instructions: the program under callgrind, counting from the third second on; instructions per
//                 second are those of one tick and all the event loop did in that second. Once with
//                 the link up (timing), once without (idle), each round anew.
//
//   followed:     as instructions, with a status bar's `zvl status --follow --format waybar` of the
//                 same build following the program all the while.
//
//     bench_tick cpu|instructions|followed [seconds per round] [rounds] [another zvl to compare]
//
// The last argument names an older build to measure in the same rounds (interleaved: in the cpu
// mode they run at once, in the instructions mode one after the other within each round).

#include "tests/support/PrivateBus.h"
#include "tests/support/StatusNotifierHost.h"
#include "tests/support/TunLink.h"
#include "tests/support/TunTraffic.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? -1 : v[v.size() / 2];
}

// Nanoseconds a process has run on a CPU, all its threads.
double runNs(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/schedstat").arg(pid));
    double total = 0;
    QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& t : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile s(tasks.filePath(t) + QStringLiteral("/schedstat"));
        if (s.open(QIODevice::ReadOnly)) {
            total += s.readAll().split(' ').value(0).toDouble();
        }
    }
    return total;
}

bool bringLoopbackUp()
{
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq ifr{};
    std::strcpy(ifr.ifr_name, "lo");
    bool ok = s >= 0 && ::ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags |= IFF_UP;
    ok = ok && ::ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
    ::close(s);
    return ok;
}

// One program in a folder of its own, with its files beside it.
struct Zvl
{
    Zvl(const QString& binary, const QString& bus, const QStringList& wrapper = {}, bool followed = false)
    {
        program = dir.filePath(QStringLiteral("zvl"));
        QFile::copy(binary, program);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        env.insert(QStringLiteral("TMPDIR"), dir.path());
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (wrapper.isEmpty()) {
            process.start(program, {});
        } else {
            process.start(wrapper.first(), wrapper.mid(1) + QStringList{program});
        }
        process.waitForStarted();
        if (followed) {
            follower.setProcessEnvironment(env);
            follower.setWorkingDirectory(dir.path());
            follower.setStandardOutputFile(QProcess::nullDevice());
            follower.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            follower.start(program, {QStringLiteral("status"), QStringLiteral("--follow"),
                                     QStringLiteral("--format"), QStringLiteral("waybar")});
            follower.waitForStarted();
        }
    }
    ~Zvl()
    {
        if (follower.state() != QProcess::NotRunning) {
            follower.terminate();
            follower.waitForFinished(20000);
        }
        process.terminate();
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished();
        }
    }
    QTemporaryDir dir;
    QString program;
    QProcess follower;
    QProcess process;
};

struct Vnstatd
{
    explicit Vnstatd()
    {
        const QString config = dir.filePath(QStringLiteral("vnstat.conf"));
        QFile f(config);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("DatabaseDir \"%1\"\nPidFile \"%1/vnstatd.pid\"\nUpdateInterval 2\n"
                               "PollInterval 2\nSaveInterval 1\nAlwaysAddNewInterfaces 1\n"
                               "UseLogging 0\n")
                    .arg(dir.path())
                    .toUtf8());
        f.close();
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("vnstatd"), {QStringLiteral("-n"), QStringLiteral("--config"), config});
        process.waitForStarted();
    }
    ~Vnstatd()
    {
        process.terminate();
        process.waitForFinished(10000);
    }
    QTemporaryDir dir;
    QProcess process;
};

int cpu(int seconds, int rounds, const QString& own, const QString& other, const QString& bus)
{
    Vnstatd vnstatd;
    Zvl mine(own, bus);
    std::unique_ptr<Zvl> older = other.isEmpty() ? nullptr : std::make_unique<Zvl>(other, bus);
    QThread::sleep(4);
    QList<double> mineCore, olderCore, vnCore, mineRatio, olderRatio;
    for (int r = 0; r < rounds; ++r) {
        const double v0 = runNs(vnstatd.process.processId());
        const double m0 = runNs(mine.process.processId());
        const double o0 = older ? runNs(older->process.processId()) : 0;
        QElapsedTimer wall;
        wall.start();
        QThread::sleep(seconds);
        const double ns = double(wall.nsecsElapsed());
        const double v = (runNs(vnstatd.process.processId()) - v0) / ns;
        const double m = (runNs(mine.process.processId()) - m0) / ns;
        const double o = older ? (runNs(older->process.processId()) - o0) / ns : 0;
        vnCore << v;
        mineCore << m;
        mineRatio << m / v;
        olderCore << o;
        olderRatio << o / v;
        std::printf("round %d: vnstatd %.4f %%, zvl %.4f %% (%.2fx)", r + 1, v * 100, m * 100, m / v);
        if (older) {
            std::printf(", older zvl %.4f %% (%.2fx)", o * 100, o / v);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("median over %d rounds of %d s: vnstatd %.4f %% of a core; zvl %.4f %%, %.2fx vnstatd",
                rounds, seconds, median(vnCore) * 100, median(mineCore) * 100, median(mineRatio));
    if (older) {
        std::printf("; older zvl %.4f %%, %.2fx vnstatd", median(olderCore) * 100, median(olderRatio));
    }
    std::printf("\n");
    return 0;
}

// Instructions per second of one program under callgrind, from its third second for `seconds`.
double instructionsPerSecond(const QString& binary, const QString& bus, int seconds, bool followed)
{
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("callgrind.out"));
    Zvl z(binary, bus,
          {QStringLiteral("valgrind"), QStringLiteral("--tool=callgrind"),
           QStringLiteral("--callgrind-out-file=") + file},
          followed);
    QThread::sleep(8); // valgrind's start is slow
    const QString pid = QString::number(z.process.processId());
    // valgrind's gdb server is looked for in the program's TMPDIR.
    const auto control = [&z, &pid](const char* what) {
        QProcess c;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), z.dir.path());
        c.setProcessEnvironment(env);
        c.start(QStringLiteral("callgrind_control"), {QString::fromLatin1(what), pid});
        c.waitForFinished(30000);
    };
    // Counted from here: what start-up cost is not a tick's.
    control("-z");
    QElapsedTimer wall;
    wall.start();
    QThread::sleep(seconds);
    control("-d");
    const double elapsed = double(wall.elapsed()) / 1000.0;
    QThread::msleep(500);
    // The dump that -d wrote: the file with the highest part number.
    double total = 0;
    QStringList parts = QDir(out.path()).entryList({QStringLiteral("callgrind.out.*")}, QDir::Files);
    std::sort(parts.begin(), parts.end());
    for (const QString& name : parts.mid(parts.size() - 1)) {
        QFile f(out.filePath(name));
        f.open(QIODevice::ReadOnly);
        const QByteArray text = f.readAll();
        // ZVL_BENCH_CALLGRIND_DIR keeps the profiles, for callgrind_annotate.
        if (const QString keep = qEnvironmentVariable("ZVL_BENCH_CALLGRIND_DIR"); !keep.isEmpty()) {
            static int n = 0;
            QFile::copy(out.filePath(name), QStringLiteral("%1/callgrind.%2").arg(keep).arg(++n));
        }
        static const QRegularExpression totals(QStringLiteral("^totals: (\\d+)"),
                                               QRegularExpression::MultilineOption);
        const auto match = totals.match(QString::fromLatin1(text));
        if (match.hasMatch()) {
            total += match.captured(1).toDouble();
        }
    }
    return total / elapsed;
}

int instructions(int seconds, int rounds, const QString& own, const QString& other, const QString& bus,
                 std::unique_ptr<TunLink>& link, bool followed)
{
    QList<double> timing, idle, olderTiming, olderIdle;
    for (int r = 0; r < rounds; ++r) {
        link.reset(); // the name must be free for the new one
        link = std::make_unique<TunLink>(QStringLiteral("ppp0"));
        timing << instructionsPerSecond(own, bus, seconds, followed);
        if (!other.isEmpty()) {
            olderTiming << instructionsPerSecond(other, bus, seconds, followed);
        }
        link.reset();
        idle << instructionsPerSecond(own, bus, seconds, followed);
        if (!other.isEmpty()) {
            olderIdle << instructionsPerSecond(other, bus, seconds, followed);
        }
        std::printf("round %d: zvl timing %.0f, idle %.0f instructions a second", r + 1, timing.last(),
                    idle.last());
        if (!other.isEmpty()) {
            std::printf("; older zvl timing %.0f, idle %.0f", olderTiming.last(), olderIdle.last());
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("median over %d rounds of %d s: zvl %.0f timing / %.0f idle instructions per tick", rounds,
                seconds, median(timing), median(idle));
    if (!other.isEmpty()) {
        std::printf("; older zvl %.0f / %.0f (ratio new/old %.3f / %.3f)", median(olderTiming),
                    median(olderIdle), median(timing) / median(olderTiming),
                    median(idle) / median(olderIdle));
    }
    std::printf("\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("cpu");
    const int seconds = argc > 2 ? std::max(1, atoi(argv[2])) : (mode == u"cpu" ? 60 : 20);
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 5;
    const QString other = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    // sysfs mounted anew in a mount namespace of its own, or /sys/class/net would show the
    // machine's links and the program's counter reads would fail instead of reading the TUN link's.
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("sysfs", "/sys", "sysfs", 0, nullptr) != 0 || !bringLoopbackUp()) {
        std::fprintf(stderr, "needs root for a network namespace of its own: %s\n", std::strerror(errno));
        return 1;
    }
    PrivateBus bus;
    if (!bus.unavailableReason().isEmpty()) {
        std::fprintf(stderr, "no private bus: %s\n", qPrintable(bus.unavailableReason()));
        return 1;
    }
    // A notification area on the bus: the main window stays hidden, as on a desktop.
    StatusNotifierHost panel(bus.address(), QStringLiteral("bench-panel"));
    const QString panelError = panel.start();
    if (!panelError.isEmpty()) {
        std::fprintf(stderr, "no notification area: %s\n", qPrintable(panelError));
        return 1;
    }
    std::unique_ptr<TunLink> link = std::make_unique<TunLink>(QStringLiteral("ppp0"));
    if (!link->isOpen()) {
        std::fprintf(stderr, "no TUN link: %s\n", qPrintable(link->errorText()));
        return 1;
    }
    QString error;
    TunTraffic::setAddress(*link, 7, &error);
    const QString own = QStringLiteral(ZVL_BINARY);
    if (mode == u"instructions" || mode == u"followed") {
        return instructions(seconds, rounds, own, other, bus.address(), link, mode == u"followed");
    }
    return cpu(seconds, rounds, own, other, bus.address());
}
