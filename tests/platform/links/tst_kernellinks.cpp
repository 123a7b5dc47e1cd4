#include "platform/links/CombinedLinks.h"
#include "platform/links/KernelLinks.h"
#include "platform/links/PppInterfaces.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TunLink.h"

#include <QNetworkInterface>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TunLink::LinkType)
Q_DECLARE_METATYPE(TunLink::State)

// The real-kernel cases run in a network namespace of the test process's own, so the host's
// links neither show up nor get disturbed.
#define REQUIRE_NAMESPACE()                                                                                  \
    do {                                                                                                     \
        if (!m_namespaceError.isEmpty()) {                                                                   \
            QSKIP(qPrintable(m_namespaceError));                                                             \
        }                                                                                                    \
    } while (false)

class TestKernelLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void pollCountsActivePppInterfacesOnly_data();
    void pollCountsActivePppInterfacesOnly();

    void pppLinksAreCountedWhileTheyAreHeld();
    void linkThatIsNoActivePppLinkIsNotCounted_data();
    void linkThatIsNoActivePppLinkIsNotCounted();
    void linkOwnedByPppdIsNamedAfterItsPeer();
    void linkNameFollowsThePidFilesThatComeAfterTheLink();
    void interfaceNamesAreReadAsUtf8();

private:
    QString m_namespaceError;
};

static bool bringLoopbackUp()
{
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        return false;
    }
    ifreq ifr{};
    std::strcpy(ifr.ifr_name, "lo");
    bool ok = ::ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags |= IFF_UP;
    ok = ok && ::ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
    ::close(s);
    return ok;
}

void TestKernelLinks::initTestCase()
{
    if (::unshare(CLONE_NEWNET) != 0) {
        m_namespaceError =
            u"no private network namespace (unshare: %1)"_s.arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // An up and running loopback shows that only PPP links count.
    if (!bringLoopbackUp()) {
        m_namespaceError = u"cannot bring up the namespace's loopback"_s;
        return;
    }
    TunLink probe(u"zvlprobe0"_s);
    if (!probe.isOpen()) {
        m_namespaceError = u"no TUN device: %1"_s.arg(probe.errorText());
    }
}

static InterfaceState iface(const char* name, bool ppp, bool up, bool running)
{
    return {QString::fromLatin1(name), ppp, up, running};
}

void TestKernelLinks::pollCountsActivePppInterfacesOnly_data()
{
    QTest::addColumn<QList<InterfaceState>>("interfaces");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("entryName");

    const InterfaceState lo = iface("lo", false, true, true);
    QTest::newRow("enumeration failed") << QList<InterfaceState>{} << false << 0 << QString();
    QTest::newRow("loopback only") << QList{lo} << true << 0 << QString();
    QTest::newRow("one active") << QList{lo, iface("ppp0", true, true, true)} << true << 1
                                << u"peer of ppp0"_s;
    QTest::newRow("up, not running") << QList{lo, iface("ppp0", true, true, false)} << true << 0 << QString();
    QTest::newRow("down") << QList{lo, iface("ppp0", true, false, false)} << true << 0 << QString();
    QTest::newRow("active beside inactive")
        << QList{iface("ppp0", true, true, false), iface("ppp1", true, true, true)} << true << 1
        << u"peer of ppp1"_s;
    // A VPN over a dial-up link makes a second PPP link: online all the same.
    QTest::newRow("two active") << QList{lo, iface("ppp0", true, true, true), iface("ppp1", true, true, true)}
                                << true << 2 << u"peer of ppp0"_s;
}

void TestKernelLinks::pollCountsActivePppInterfacesOnly()
{
    QFETCH(QList<InterfaceState>, interfaces);
    QFETCH(bool, ok);
    QFETCH(int, count);
    QFETCH(QString, entryName);

    const LinkPoll poll = combinedPoll(activePppInterfaces(interfaces), {}, {},
                                       [](const QString& ifname) { return "peer of " + ifname; });
    QCOMPARE(poll.ok, ok);
    QCOMPARE(poll.count, count);
    QCOMPARE(poll.entryName, entryName);
}

static bool upAndRunning(const QString& name)
{
    const auto flags = QNetworkInterface::interfaceFromName(name).flags();
    return flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning);
}

// What the watcher makes of the kernel's view alone (no NetworkManager).
static LinkPoll pollOf(KernelLinks& kernel)
{
    return combinedPoll(kernel.activePpp(), {}, {},
                        [&kernel](const QString& ifname) { return kernel.entryName(ifname); });
}

static QString describe(const LinkPoll& p)
{
    return u"ok=%1 count=%2 entryName=%3"_s.arg(p.ok ? u"true"_s : u"false"_s).arg(p.count).arg(p.entryName);
}

// A started process shows its own command line a moment after QProcess says it started: the kernel
// closes the descriptors that tell of the exec before it sets up the new arguments. pppd writes its
// pid file long after that; a test that stands in for it waits for it.
static bool showsItsArguments(const QProcess& process, const QByteArray& last)
{
    QFile cmdline(u"/proc/%1/cmdline"_s.arg(process.processId()));
    return cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().endsWith('\0' + last + '\0');
}

// The link state settles asynchronously in the kernel, so each expectation is awaited; on a
// loaded machine that can take longer than QTRY's five seconds.
constexpr int SettleMs = 20000;
#define TRY_POLL(links, expected) QTRY_COMPARE_WITH_TIMEOUT(describe(pollOf(links)), expected, SettleMs)

void TestKernelLinks::pppLinksAreCountedWhileTheyAreHeld()
{
    REQUIRE_NAMESPACE();
    QTemporaryDir run;
    KernelLinks links(run.path());
    QCOMPARE(describe(pollOf(links)), u"ok=true count=0 entryName="_s);

    auto ppp0 = std::make_unique<TunLink>(u"ppp0"_s);
    QVERIFY2(ppp0->isOpen(), qPrintable(ppp0->errorText()));
    TRY_POLL(links, u"ok=true count=1 entryName=ppp0"_s);

    auto ppp1 = std::make_unique<TunLink>(u"ppp1"_s);
    QVERIFY2(ppp1->isOpen(), qPrintable(ppp1->errorText()));
    TRY_POLL(links, u"ok=true count=2 entryName=ppp0"_s);

    ppp0.reset();
    TRY_POLL(links, u"ok=true count=1 entryName=ppp1"_s);
    ppp1.reset();
    TRY_POLL(links, u"ok=true count=0 entryName="_s);
}

void TestKernelLinks::interfaceNamesAreReadAsUtf8()
{
    REQUIRE_NAMESPACE();
    QTemporaryDir run;
    KernelLinks links(run.path());
    TunLink umlaut(u"ppp-ä"_s);
    QVERIFY2(umlaut.isOpen(), qPrintable(umlaut.errorText()));
    TRY_POLL(links, u"ok=true count=1 entryName=ppp-ä"_s);
}

void TestKernelLinks::linkThatIsNoActivePppLinkIsNotCounted_data()
{
    QTest::addColumn<TunLink::LinkType>("type");
    QTest::addColumn<TunLink::State>("state");
    QTest::newRow("plain TUN device, up") << TunLink::LinkType::None << TunLink::State::Up;
    QTest::newRow("PPP link, down") << TunLink::LinkType::Ppp << TunLink::State::Down;
}

void TestKernelLinks::linkThatIsNoActivePppLinkIsNotCounted()
{
    REQUIRE_NAMESPACE();
    QFETCH(TunLink::LinkType, type);
    QFETCH(TunLink::State, state);

    TunLink other(u"zvltest0"_s, type, state);
    QVERIFY2(other.isOpen(), qPrintable(other.errorText()));
    QVERIFY(QNetworkInterface::interfaceFromName(other.name()).isValid());
    if (state == TunLink::State::Up) {
        QTRY_VERIFY_WITH_TIMEOUT(upAndRunning(other.name()), SettleMs);
    }
    QTemporaryDir run;
    KernelLinks links(run.path());
    QCOMPARE(describe(pollOf(links)), u"ok=true count=0 entryName="_s);

    // Beside a dial-up link it does not make two.
    TunLink ppp0(u"ppp0"_s);
    QVERIFY2(ppp0.isOpen(), qPrintable(ppp0.errorText()));
    TRY_POLL(links, u"ok=true count=1 entryName=ppp0"_s);
}

void TestKernelLinks::linkOwnedByPppdIsNamedAfterItsPeer()
{
    REQUIRE_NAMESPACE();
    // A stand-in for pppd whose command line reads "... call myisp"; it lives until stdin closes.
    QProcess pppd;
    pppd.start(u"/bin/sh"_s, {u"-c"_s, u"read line"_s, u"sh"_s, u"call"_s, u"myisp"_s});
    QVERIFY2(pppd.waitForStarted(), qPrintable(pppd.errorString()));
    QTRY_VERIFY(showsItsArguments(pppd, "myisp"));
    const auto stopPppd = qScopeGuard([&pppd] {
        pppd.closeWriteChannel();
        pppd.waitForFinished();
    });

    QTemporaryDir run;
    writeFile(run.filePath(u"ppp0.pid"_s), QByteArray::number(pppd.processId()) + '\n');
    KernelLinks links(run.path());

    TunLink ppp0(u"ppp0"_s);
    QVERIFY2(ppp0.isOpen(), qPrintable(ppp0.errorText()));
    TRY_POLL(links, u"ok=true count=1 entryName=myisp"_s);

    pppd.closeWriteChannel();
    QVERIFY(pppd.waitForFinished());
    // Its pid file is left behind, but the process is gone: the interface name it is.
    QCOMPARE(describe(pollOf(links)), u"ok=true count=1 entryName=ppp0"_s);
}

// The name is not worked out anew every second, yet a pppd that writes its pid files after the
// link is up, a link pid file renamed, and a pppd that ends are each seen at the next look.
void TestKernelLinks::linkNameFollowsThePidFilesThatComeAfterTheLink()
{
    REQUIRE_NAMESPACE();
    QProcess pppd;
    pppd.start(u"/bin/sh"_s, {u"-c"_s, u"read line"_s, u"sh"_s, u"linkname"_s, u"first"_s});
    QVERIFY2(pppd.waitForStarted(), qPrintable(pppd.errorString()));
    QTRY_VERIFY(showsItsArguments(pppd, "first"));
    const auto stopPppd = qScopeGuard([&pppd] {
        pppd.closeWriteChannel();
        pppd.waitForFinished();
    });
    QTemporaryDir run;
    KernelLinks links(run.path());
    TunLink ppp0(u"ppp0"_s);
    QVERIFY2(ppp0.isOpen(), qPrintable(ppp0.errorText()));
    TRY_POLL(links, u"ok=true count=1 entryName=ppp0"_s);

    const QByteArray pid = QByteArray::number(pppd.processId());
    writeFile(run.filePath(u"ppp-first.pid"_s), pid + "\nppp0\n");
    QCOMPARE(describe(pollOf(links)), u"ok=true count=1 entryName=first"_s);
    QVERIFY(QFile::rename(run.filePath(u"ppp-first.pid"_s), run.filePath(u"ppp-other.pid"_s)));
    QCOMPARE(describe(pollOf(links)), u"ok=true count=1 entryName=first"_s);

    QProcess second;
    second.start(u"/bin/sh"_s, {u"-c"_s, u"read line"_s, u"sh"_s, u"call"_s, u"second"_s});
    QVERIFY2(second.waitForStarted(), qPrintable(second.errorString()));
    QTRY_VERIFY(showsItsArguments(second, "second"));
    const auto stopSecond = qScopeGuard([&second] {
        second.closeWriteChannel();
        second.waitForFinished();
    });
    writeFile(run.filePath(u"ppp0.pid"_s), QByteArray::number(second.processId()) + '\n');
    QCOMPARE(describe(pollOf(links)), u"ok=true count=1 entryName=second"_s);

    second.closeWriteChannel();
    QVERIFY(second.waitForFinished());
    QCOMPARE(describe(pollOf(links)), u"ok=true count=1 entryName=first"_s);
    pppd.closeWriteChannel();
    QVERIFY(pppd.waitForFinished());
    QCOMPARE(describe(pollOf(links)), u"ok=true count=1 entryName=ppp0"_s);
}

QTEST_GUILESS_MAIN(TestKernelLinks)
#include "tst_kernellinks.moc"
