// Each period's volume from the kernel's own counters: TUN links of PPP link type in a network
// namespace of the test's own, with a sysfs of that namespace mounted for the counters, IP packets
// of known sizes received and sent through them, and the stopwatch with the volume recorder fed
// by each look, as in the program.
#include "core/volume/VolumeFiles.h"
#include "core/volume/VolumeRecorder.h"
#include "platform/links/InterfaceCounters.h"
#include "platform/links/LinkWatcher.h"
#include "tests/support/NetworkManagerMock.h"
#include "tests/support/StopwatchRig.h"
#include "tests/support/TunTraffic.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <map>
#include <sched.h>
#include <sys/mount.h>

using namespace Qt::StringLiterals;

namespace {

void writeSysctl(const char* path, const char* value)
{
    QFile file{QString::fromLatin1(path)};
    if (file.open(QIODevice::WriteOnly)) {
        file.write(value);
    }
}

// The program's side (link source, counters, stopwatch with the volume recorder) and the
// system's (the links and their traffic).
struct Rig
{
    Rig(const QString& sysDir, LinkSource& source) : counters(sysDir), links(source)
    {
        watch.watch.setVolume(&recorder);
    }

    void run(const QString& step)
    {
        const QStringList words = step.split(u' ', Qt::SkipEmptyParts);
        const QString& what = words[0];
        QString error;
        if (what == u"tick") {
            watch.tick(links.poll());
        } else if (what == u"start") {
            watch.watch.start();
        } else if (what == u"stop") {
            watch.watch.stop();
        } else if (what == u"up" || what == u"anew") {
            up(words[1]);
        } else if (what == u"down") {
            tuns.erase(words[1]);
        } else if (what == u"rx") {
            QVERIFY2(TunTraffic::receive(*tuns.at(words[1]), words[2].toInt(), &error), qPrintable(error));
        } else if (what == u"tx") {
            QVERIFY2(TunTraffic::send(*tuns.at(words[1]), subnet(words[1]), words[2].toInt(), &error),
                     qPrintable(error));
        } else {
            QFAIL(qPrintable(u"no such step: "_s + step));
        }
    }
    void up(const QString& name, TunLink::LinkType type = TunLink::LinkType::Ppp)
    {
        tuns.erase(name);
        auto& link = tuns[name] = std::make_unique<TunLink>(name, type);
        QVERIFY2(link->isOpen(), qPrintable(link->errorText()));
        QString error;
        QVERIFY2(TunTraffic::setAddress(*link, subnet(name), &error), qPrintable(error));
    }
    static int subnet(const QString& name) { return int(qHash(name) % 200) + 1; }
    // "received/sent" of each line of the volume file.
    QStringList volumes() const
    {
        QStringList result;
        for (const QByteArray& line : readFile(files.vol_file()).split('\n')) {
            if (const auto v = VolumeLine::fromLine(QString::fromUtf8(line.trimmed()))) {
                result << u"%1/%2"_s.arg(v->volume.received).arg(v->volume.sent);
            }
        }
        return result;
    }

    StopwatchRig::Rig watch;
    InterfaceCounters counters;
    LinkSource& links;
    VolumeFiles files{FileLocations::beside(watch.dir.programPath)};
    VolumeRecorder recorder{counters, files, watch.messages};
    std::map<QString, std::unique_ptr<TunLink>> tuns;
};

} // namespace

class TestVolumeCounting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void periodsVolumeIsWhatItsLinksMoved_data();
    void periodsVolumeIsWhatItsLinksMoved();
    void networkManagerConnectionOnARawIpInterface();

private:
    QString m_unavailable;
    QTemporaryDir m_sys;
};

// sysfs shows the namespace it is mounted in: a mount of its own, in a mount namespace of its own.
void TestVolumeCounting::initTestCase()
{
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("sysfs", QFile::encodeName(m_sys.path()).constData(), "sysfs", 0, nullptr) != 0) {
        m_unavailable =
            u"no private network and mount namespace with a sysfs of its own (needs root): %1"_s.arg(
                QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // IPv6 would send router solicitations of its own through a plain TUN device.
    writeSysctl("/proc/sys/net/ipv6/conf/default/disable_ipv6", "1");
    writeSysctl("/proc/sys/net/ipv6/conf/all/disable_ipv6", "1");
    TunLink probe(u"zvlprobe0"_s);
    if (!probe.isOpen()) {
        m_unavailable = u"no TUN device: %1"_s.arg(probe.errorText());
    }
}

void TestVolumeCounting::cleanupTestCase()
{
    if (m_unavailable.isEmpty()) {
        ::umount(QFile::encodeName(m_sys.path()).constData());
    }
}

void TestVolumeCounting::periodsVolumeIsWhatItsLinksMoved_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("volumes");

    QTest::newRow("one link") << QStringList{"up ppp0",      "tick", "rx ppp0 1000", "tx ppp0 228", "tick",
                                             "rx ppp0 1400", "tick", "down ppp0",    "tick"}
                              << QStringList{"2400/228"};
    // The second link was made during the period: all its counters hold is the period's.
    QTest::newRow("two links in one period")
        << QStringList{"up ppp0", "tick",         "rx ppp0 1000", "up ppp1", "rx ppp1 64",
                       "tick",    "rx ppp1 3000", "tx ppp1 128",  "tick",    "rx ppp0 500",
                       "tick",    "down ppp0",    "down ppp1",    "tick"}
        << QStringList{"4564/128"};
    QTest::newRow("a link that goes and comes back")
        << QStringList{"up ppp0", "up ppp1",   "tick",        "rx ppp1 1000", "tick",        "down ppp1",
                       "tick",    "up ppp1",   "rx ppp1 700", "tick",         "rx ppp1 300", "tx ppp1 100",
                       "tick",    "down ppp0", "down ppp1",   "tick"}
        << QStringList{"2000/100"};
    QTest::newRow("an interface made anew between two looks")
        << QStringList{"up ppp0",     "tick", "rx ppp0 5000", "tx ppp0 1028", "tick",      "anew ppp0",
                       "rx ppp0 800", "tick", "rx ppp0 200",  "tick",         "down ppp0", "tick"}
        << QStringList{"6000/1028"};
    // Made anew with more than the one before it had: no counter went back to tell it.
    QTest::newRow("an interface made anew that outgrows the one before")
        << QStringList{"up ppp0",   "tick",         "rx ppp0 1000", "tick",      "rx ppp0 200",
                       "anew ppp0", "rx ppp0 5000", "tick",         "down ppp0", "tick"}
        << QStringList{"6200/0"};
    // Right after the link came up, before any look, and right before it went, after the last.
    QTest::newRow("bytes at the edges of a period")
        << QStringList{"up ppp0", "rx ppp0 1000", "tx ppp0 300", "tick",      "rx ppp0 500",
                       "tick",    "rx ppp0 700",  "tx ppp0 60",  "down ppp0", "tick"}
        << QStringList{"2200/360"};
    QTest::newRow("bytes at the edges of one of two links")
        << QStringList{"up ppp0",     "tick",      "up ppp1", "rx ppp1 900", "tick", "rx ppp0 40",
                       "rx ppp1 333", "down ppp1", "tick",    "down ppp0",   "tick"}
        << QStringList{"1273/0"};
    QTest::newRow("a manual period with a link up")
        << QStringList{"up ppp0", "tick", "stop", "start", "rx ppp0 900", "tick", "tx ppp0 40", "stop"}
        << QStringList{"0/0", "900/40"};
    QTest::newRow("a manual period without a link")
        << QStringList{"start", "tick", "tick", "stop"} << QStringList{};
}

void TestVolumeCounting::periodsVolumeIsWhatItsLinksMoved()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, volumes);
    if (!m_unavailable.isEmpty()) {
        QSKIP(qPrintable(m_unavailable));
    }
    // The system bus the tests are given has no one on it: the kernel's links alone.
    LinkWatcher watcher(QDBusConnection::systemBus());
    Rig r(m_sys.path(), watcher);
    for (const QString& step : steps) {
        r.run(step);
        if (QTest::currentTestFailed()) {
            QFAIL(qPrintable(u"at the step: "_s + step));
        }
    }
    QCOMPARE(r.volumes(), volumes);
    QCOMPARE(r.watch.messages.errors, QStringList());
}

// A modem that gives a raw-IP interface: no PPP link, only NetworkManager names wwan0 as the
// connection's IP interface.
void TestVolumeCounting::networkManagerConnectionOnARawIpInterface()
{
    if (!m_unavailable.isEmpty()) {
        QSKIP(qPrintable(m_unavailable));
    }
    PrivateBus bus;
    QVERIFY2(bus.unavailableReason().isEmpty(), qPrintable(bus.unavailableReason()));
    NetworkManagerMock nm(bus.address());
    QVERIFY2(nm.start(), qPrintable(nm.errorText()));
    const QString busName = u"zvl-volume"_s;
    {
        LinkWatcher links(bus.connect(busName));
        Rig r(m_sys.path(), links);
        r.up(u"wwan0"_s, TunLink::LinkType::None);
        const QString device = nm.addDevice(u"dev1"_s, u"cdc-wdm0"_s, u"wwan0"_s);
        const QString active =
            nm.activate(nm.addConnection(u"Telekom LTE"_s, u"gsm"_s, u"uuid-lte"_s), {device});
        QTRY_VERIFY(links.poll().count == 1);
        r.run(u"tick"_s);
        r.run(u"rx wwan0 52428"_s);
        r.run(u"tx wwan0 1345"_s);
        r.run(u"tick"_s);
        nm.deactivate(active, device);
        QTRY_VERIFY(links.poll().count == 0);
        r.run(u"tick"_s);
        QCOMPARE(r.watch.entries().size(), 1);
        QCOMPARE(r.watch.entries()[0].Kommentar, u"DFÜ: Telekom LTE"_s);
        QCOMPARE(r.volumes(), QStringList{u"52428/1345"_s});
    }
    QDBusConnection::disconnectFromBus(busName);
}

QTEST_GUILESS_MAIN(TestVolumeCounting)
#include "tst_volumecounting.moc"
