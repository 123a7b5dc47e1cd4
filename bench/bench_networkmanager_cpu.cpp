// CPU of the real program while it times a period through NetworkManager, measured from outside
// (/proc/<pid>/stat) as a fraction of one core: python3-dbusmock's NetworkManager template on a
// private bus holds a gsm connection up, and the program runs on the offscreen platform.
// The connection's IP interface is the loopback, which every system has: each tick reads its byte
// counters as it would a modem's wwan0, so the figure includes counting the period's volume.
// For comparison the same without NetworkManager on the bus, idle.
//
//     bench_networkmanager_cpu [seconds per run, default 60]

#include "tests/support/NetworkManagerMock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <cstdio>
#include <unistd.h>

namespace {

// utime + stime of a process, in seconds.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray line = stat.readAll();
    // The fields after the command name, which may hold blanks: state is field 3, utime 14.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) /
           double(sysconf(_SC_CLK_TCK));
}

struct Measured
{
    double core = -1; // fraction of one core
    QByteArray log;
    QByteArray volume;
};

Measured measure(const QString& systemBus, int seconds, const std::function<void()>& beforeEnd)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("zvl"));
    QFile::copy(QStringLiteral(ZVL_BINARY), program);
    QProcess zvl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBus);
    env.insert(QStringLiteral("TMPDIR"), dir.path());
    zvl.setProcessEnvironment(env);
    zvl.setProcessChannelMode(QProcess::ForwardedChannels);
    zvl.start(program, {});
    if (!zvl.waitForStarted()) {
        return {};
    }
    QThread::sleep(3); // start-up and the first ticks
    const double before = cpuSeconds(zvl.processId());
    QElapsedTimer wall;
    wall.start();
    QThread::sleep(seconds);
    const double used = cpuSeconds(zvl.processId()) - before;
    Measured m{used / (double(wall.elapsed()) / 1000.0), {}, {}};
    beforeEnd();
    QThread::sleep(2);
    zvl.terminate();
    zvl.waitForFinished(10000);
    QFile log(program + QStringLiteral(".log"));
    if (log.open(QIODevice::ReadOnly)) {
        m.log = log.readAll().trimmed();
    }
    QFile volume(program + QStringLiteral(".vol"));
    if (volume.open(QIODevice::ReadOnly)) {
        m.volume = volume.readAll().trimmed();
    }
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    PrivateBus bus;
    NetworkManagerMock nm(bus.address());
    if (!bus.unavailableReason().isEmpty() || !nm.start()) {
        std::fprintf(stderr, "no bus or mock: %s%s\n", qPrintable(bus.unavailableReason()),
                     qPrintable(nm.errorText()));
        return 1;
    }
    const QString modem =
        nm.addDevice(QStringLiteral("modem0"), QStringLiteral("cdc-wdm0"), QStringLiteral("lo"));
    const QString active = nm.activate(nm.addConnection(QStringLiteral("Telekom LTE"), QStringLiteral("gsm"),
                                                        QUuid::createUuid().toString(QUuid::WithoutBraces)),
                                       {modem});
    const Measured timing = measure(bus.address(), seconds, [&] { nm.deactivate(active, modem); });
    std::printf(
        "timing through NetworkManager, counting the volume: %.3f %% of one core over %d s; logged: %s; "
        "volume: %s\n",
        timing.core * 100, seconds, timing.log.constData(), timing.volume.constData());

    nm.stop();
    const Measured idle = measure(bus.address(), seconds, [] {});
    std::printf("idle, no NetworkManager on the bus: %.3f %% of one core over %d s\n", idle.core * 100,
                seconds);
    return timing.core < 0 || idle.core < 0 ? 1 : 0;
}
