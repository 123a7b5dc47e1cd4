// The links as the program sees them with NetworkManager beside the kernel: python3-dbusmock's
// NetworkManager template on a private bus given as the system bus, real PPP links in a network
// namespace of the test's own, and a stopwatch fed by every look, so that a period that ends too
// early or starts twice shows in its log.
#include "platform/links/LinkWatcher.h"
#include "tests/support/NetworkManagerMock.h"
#include "tests/support/StopwatchRig.h"
#include "tests/support/TunLink.h"

#include <QDBusObjectPath>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <map>
#include <sched.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Settings = QMap<QString, QVariantMap>;
constexpr uint Activating = NetworkManagerMock::Activating;
constexpr uint Activated = NetworkManagerMock::Activated;
constexpr uint Deactivating = NetworkManagerMock::Deactivating;

// Short calls and retries for a test; a grace well beyond a restart of the mock on a busy machine,
// so that a held link that should have been replaced shows by still counting.
const NmTiming Timing{500ms, 20000ms, 200ms, 1000ms};

// Puts the whole poll into one string, so that a single comparison covers all three fields and a
// failure shows them together.
QString describe(const LinkPoll& p)
{
    return u"ok=%1 count=%2 entryName=%3"_s.arg(p.ok ? u"true"_s : u"false"_s).arg(p.count).arg(p.entryName);
}

// Must keep the format of describe(), since the two strings are compared: online(2, "DSL") is
// "ok=true count=2 entryName=DSL".
QString online(int count, const QString& name)
{
    return u"ok=true count=%1 entryName=%2"_s.arg(count).arg(name);
}

const QString Offline = online(0, {});

// The object paths of a connection brought up and of its device, by which later steps change or
// end it.
struct Active
{
    QString path;
    QString device;
};

// The program's side (link sources and a stopwatch) and the system's (the mock, PPP links).
struct Rig
{
    // The bus is held by reference and must outlive the rig. The random name gives each rig a
    // connection of its own instead of one left from an earlier row.
    explicit Rig(const PrivateBus& bus)
        : bus(bus), busName(u"zvl-"_s + QUuid::createUuid().toString(QUuid::Id128)), nm(bus.address())
    {}
    ~Rig()
    {
        // The watcher goes before the connection it uses is closed by name.
        links.reset();
        QDBusConnection::disconnectFromBus(busName);
    }

    void startProgram()
    {
        // No step writes a pid file into this folder, so the kernel's links go by their interface
        // names, such as ppp0.
        links = std::make_unique<LinkWatcher>(bus.connect(busName), KernelLinks(run.path()), Timing);
    }
    // One tick of the program.
    QString tick()
    {
        // The runner ticks after each step, even if the program has not been started yet; this
        // text matches no expectation, so such a script fails instead of using a null pointer.
        if (!links) {
            return u"not started"_s;
        }
        const LinkPoll poll = links->poll();
        // The stopwatch gets the very poll that is compared, including those repeated while a
        // comparison waits, so a brief wrong look can leave its trace in the log.
        watch.tick(poll);
        return describe(poll);
    }
    // Ticks while the events of `ms` milliseconds come in.
    void tickFor(int ms)
    {
        // Five ticks for 250 ms, none for less than 50. qWait() runs the event loop, so signals
        // and replies from the bus can come in between ticks.
        for (int i = 0; i < ms / 50; ++i) {
            QTest::qWait(50);
            tick();
        }
    }
    QStringList comments() const
    {
        QStringList result;
        for (const TLogEintrag& e : watch.entries()) {
            result << e.Kommentar;
        }
        return result;
    }

    const PrivateBus& bus;
    const QString busName;
    NetworkManagerMock nm;
    QTemporaryDir run;
    std::unique_ptr<LinkWatcher> links;
    StopwatchRig::Rig watch;
    std::map<QString, std::unique_ptr<TunLink>> ppp;
    // Keyed by the connection's id. Bringing up the same id again replaces the entry, so later
    // steps reach the newer connection.
    std::map<QString, Active> active;
    std::map<QString, QString> uuids; // a connection keeps its Uuid across restarts
    std::unique_ptr<SilentService> silent;
    int devices = 0;
    QStringList refused; // NetworkManager's reasons for not ending a connection
};

using Step = std::function<void(Rig&)>;
// What happens, then what the program sees once it has settled.
struct Expectation
{
    Step step;
    QString poll;
    // The longest wait for the poll to match, not a fixed delay: the runner goes on at the first
    // match.
    std::chrono::milliseconds within = 5s;
};
using Script = QList<Expectation>;

// The steps return functions instead of acting at once, because the table is built before there is
// a rig to act on.
Step programStarts()
{
    return [](Rig& r) { r.startProgram(); };
}

Step nmStarts()
{
    // QVERIFY2 leaves just this lambda when it fails; the runner asks currentTestFailed()
    // afterwards to end the row.
    return [](Rig& r) { QVERIFY2(r.nm.start(), qPrintable(r.nm.errorText())); };
}

// The name leaves the bus; the program ticks on meanwhile.
Step nmStops()
{
    return [](Rig& r) {
        r.nm.stop();
        // Twenty ticks without the service, so that a period broken off by its going would show as
        // ended in the log.
        r.tickFor(1000);
    };
}

Step connectionUp(const QString& id, const QString& type, const QString& ipInterface, uint state = Activated,
                  const Settings& extra = {})
{
    return [=](Rig& r) {
        // The device's own interface differs from the one that carries the IP, such as eth0
        // against ppp0, so a kernel link can be matched by the latter alone.
        const QString interface = type == u"pppoe"_s ? u"eth0"_s : u"cdc-wdm0"_s;
        const QString device = r.nm.addDevice(u"dev%1"_s.arg(++r.devices), interface, ipInterface);
        // try_emplace() keeps a Uuid already stored for this id and drops the new one, so a
        // connection brought up again after a restart is the same one to the program.
        auto uuid = r.uuids.try_emplace(id, QUuid::createUuid().toString(QUuid::WithoutBraces)).first->second;
        const QString connection = r.nm.addConnection(id, type, uuid, extra);
        r.active[id] = {r.nm.activate(connection, {device}, state), device};
    };
}

Step stateOf(const QString& id, uint state)
{
    // at() throws for an id without an entry, so an earlier step must have brought the connection
    // up or entered it by hand.
    return [=](Rig& r) { r.nm.setState(r.active.at(id).path, state); };
}

// NetworkManager names the interface that carries the connection's IP, as it does once pppd is up.
Step ipInterfaceOf(const QString& id, const QString& ifname)
{
    return [=](Rig& r) {
        r.nm.setProperty(r.active.at(id).device, u"org.freedesktop.NetworkManager.Device"_s, u"IpInterface"_s,
                         ifname);
    };
}

Step connectionDown(const QString& id)
{
    return [=](Rig& r) { r.nm.deactivate(r.active.at(id).path, r.active.at(id).device); };
}

// The user chose to end the connection a period of `comment` runs on; `possible`: there is one.
Step programEnds(const QString& comment, bool possible)
{
    // The comment is that of a logged period, such as "DFÜ: Telekom LTE", not the bare name. True
    // from disconnect() does not yet mean that the connection ends: a refusal comes later through
    // the callback.
    return [=](Rig& r) {
        QCOMPARE(r.links->canDisconnect(comment), possible);
        QCOMPARE(r.links->disconnect(comment, [&r](const QString& reason) { r.refused << reason; }),
                 possible);
    };
}

// NetworkManager refuses the next deactivations.
Step nmRefusesToEnd()
{
    return [](Rig& r) {
        r.nm.refuseDeactivation(u"org.freedesktop.NetworkManager.PermissionDenied"_s, u"Not authorized"_s);
    };
}

// NetworkManager's reason reached the program, which told it; taken, so that the script may go on.
Step refusalTold(const QString& reason)
{
    return [=](Rig& r) {
        // The refusal comes over the bus, so it is awaited. One told again later would stay in the
        // list and fail the runner's last comparison.
        QTRY_COMPARE(r.refused, QStringList{reason});
        r.refused.clear();
    };
}

Step pppUp(const QString& ifname)
{
    return [=](Rig& r) {
        // The map owns the link, which lasts until pppDown() erases it or the rig goes.
        auto& link = r.ppp[ifname] = std::make_unique<TunLink>(ifname);
        QVERIFY2(link->isOpen(), qPrintable(link->errorText()));
    };
}

Step pppDown(const QString& ifname)
{
    return [=](Rig& r) { r.ppp.erase(ifname); };
}

Step then(std::initializer_list<Step> steps)
{
    // The program gets no tick between these steps unless one of them ticks itself; the
    // expectation applies to what they lead to together.
    return [all = QList<Step>(steps)](Rig& r) {
        for (const Step& s : all) {
            s(r);
        }
    };
}

} // namespace

// Has to stand at global scope, outside the unnamed namespace, because it specialises a template
// of Qt's.
Q_DECLARE_METATYPE(Script)

class TestNetworkManagerLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void linksAsTheProgramSeesThem_data();
    void linksAsTheProgramSeesThem();

private:
    // Empty if PPP links can be made here; otherwise the reason with which the rows are skipped.
    QString m_namespaceError;
    std::unique_ptr<PrivateBus> m_bus;
};

void TestNetworkManagerLinks::initTestCase()
{
    m_bus = std::make_unique<PrivateBus>();
    // Without the bus the whole test fails here, while a missing namespace or TUN device is just
    // noted and leads to skipped rows.
    QVERIFY2(m_bus->unavailableReason().isEmpty(), qPrintable(m_bus->unavailableReason()));
    if (::unshare(CLONE_NEWNET) != 0) {
        m_namespaceError =
            u"no private network namespace (unshare: %1)"_s.arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // A namespace alone does not prove that TUN devices can be made, so one is tried; it is gone
    // again before the first row.
    TunLink probe(u"zvlprobe0"_s);
    if (!probe.isOpen()) {
        m_namespaceError = u"no TUN device: %1"_s.arg(probe.errorText());
    }
}

void TestNetworkManagerLinks::linksAsTheProgramSeesThem_data()
{
    QTest::addColumn<Script>("script");
    // The comments of the periods expected by the end of the script. A period keeps the name it
    // began with, even if the poll's entryName changes while it runs.
    QTest::addColumn<QStringList>("log");

    const QString lte = u"Telekom LTE"_s;
    const QString dsl = u"DSL"_s;
    const Step running = then({nmStarts(), programStarts()});

    // No PPP link is made in this row: the connection counts by its type, and wwan0 is merely the
    // name it reports.
    QTest::newRow("gsm on wwan0 without a PPP link")
        << Script{{running, Offline},
                  {connectionUp(lte, u"gsm"_s, u"wwan0"_s), online(1, lte)},
                  {connectionDown(lte), Offline}}
        << QStringList{u"DFÜ: Telekom LTE"_s};
    QTest::newRow("cdma") << Script{{running, Offline},
                                    {connectionUp(u"EVDO"_s, u"cdma"_s, u"ppp0"_s), online(1, u"EVDO"_s)},
                                    {connectionDown(u"EVDO"_s), Offline}}
                          << QStringList{u"DFÜ: EVDO"_s};
    QTest::newRow("pppoe on a PPP link of the kernel, counted once by its name")
        << Script{{running, Offline},
                  {connectionUp(dsl, u"pppoe"_s, QString(), Activating), Offline},
                  // pppd's link is up before NetworkManager names it, and while the connection is
                  // activating it is not yet usable: no link of its own either way.
                  {pppUp(u"ppp0"_s), Offline},
                  {ipInterfaceOf(dsl, u"ppp0"_s), Offline},
                  {stateOf(dsl, Activated), online(1, dsl)},
                  // Ended while the kernel still shows its link for a moment.
                  {connectionDown(dsl), Offline},
                  {pppDown(u"ppp0"_s), Offline}}
        << QStringList{u"DFÜ: DSL"_s};
    // ppp1 belongs to no connection of NetworkManager's, so one that is activating must not hide
    // it. Then 1 + 1 makes 2, and the name turns to Telekom LTE, but the log keeps ppp1.
    QTest::newRow("a PPP link of its own goes on counting while NetworkManager brings one up")
        << Script{{running, Offline},
                  {pppUp(u"ppp1"_s), online(1, u"ppp1"_s)},
                  {connectionUp(lte, u"gsm"_s, u"wwan0"_s, Activating), online(1, u"ppp1"_s)},
                  {stateOf(lte, Activated), online(2, lte)},
                  {connectionDown(lte), online(1, u"ppp1"_s)},
                  {pppDown(u"ppp1"_s), Offline}}
        << QStringList{u"DFÜ: ppp1"_s};
    // The type is "bluetooth" here and in the next row; the connection's own settings tell them
    // apart, as "dun" is dial-up and "panu" is not.
    QTest::newRow("Bluetooth dial-up")
        << Script{{running, Offline},
                  {connectionUp(u"Handy"_s, u"bluetooth"_s, u"ppp0"_s, Activated,
                                {{u"bluetooth"_s, {{u"type"_s, u"dun"_s}}}}),
                   online(1, u"Handy"_s)},
                  {connectionDown(u"Handy"_s), Offline}}
        << QStringList{u"DFÜ: Handy"_s};
    QTest::newRow("Bluetooth network, Wi-Fi and Ethernet are no dial-up; a PPP link beside them is")
        << Script{{running, Offline},
                  {then({connectionUp(u"Handy-PAN"_s, u"bluetooth"_s, u"bnep0"_s, Activated,
                                      {{u"bluetooth"_s, {{u"type"_s, u"panu"_s}}}}),
                         connectionUp(u"Heim-WLAN"_s, u"802-11-wireless"_s, u"wlan0"_s),
                         connectionUp(u"Kabel"_s, u"802-3-ethernet"_s, u"eth1"_s)}),
                   Offline},
                  {pppUp(u"ppp0"_s), online(1, u"ppp0"_s)},
                  {pppDown(u"ppp0"_s), Offline}}
        << QStringList{u"DFÜ: ppp0"_s};
    QTest::newRow("activating, activated, deactivating")
        << Script{{running, Offline},
                  {connectionUp(lte, u"gsm"_s, u"wwan0"_s, Activating), Offline},
                  {stateOf(lte, Activated), online(1, lte)},
                  {stateOf(lte, Deactivating), Offline},
                  {connectionDown(lte), Offline}}
        << QStringList{u"DFÜ: Telekom LTE"_s};
    // The count goes 1, 2, 1 and reaches 0 at the end, so a single period spans both connections.
    // ppp0 and the DSL connection on it add one, not two.
    QTest::newRow("two dial-up connections, one period")
        << Script{{running, Offline},
                  {connectionUp(lte, u"gsm"_s, u"wwan0"_s), online(1, lte)},
                  {then({pppUp(u"ppp0"_s), connectionUp(dsl, u"pppoe"_s, u"ppp0"_s)}), online(2, lte)},
                  {connectionDown(lte), online(1, dsl)},
                  {then({connectionDown(dsl), pppDown(u"ppp0"_s)}), Offline}}
        << QStringList{u"DFÜ: Telekom LTE"_s};
    // No connectionDown() follows, so going offline has to come from the program's own request.
    QTest::newRow("the program ends the connection its period runs on")
        << Script{{running, Offline},
                  {connectionUp(lte, u"gsm"_s, u"wwan0"_s), online(1, lte)},
                  {programEnds(u"DFÜ: Telekom LTE"_s, true), Offline}}
        << QStringList{u"DFÜ: Telekom LTE"_s};
    QTest::newRow("NetworkManager refuses to end the connection")
        << Script{{then({running, nmRefusesToEnd()}), Offline},
                  {connectionUp(lte, u"gsm"_s, u"wwan0"_s), online(1, lte)},
                  {then({programEnds(u"DFÜ: Telekom LTE"_s, true), refusalTold(u"Not authorized"_s)}),
                   online(1, lte)},
                  {connectionDown(lte), Offline}}
        << QStringList{u"DFÜ: Telekom LTE"_s};
    // Three comments with nothing to end: a link known from the kernel, a connection that is not
    // up, and a period without a link's name.
    QTest::newRow("a link of the kernel's, or of no connection, is not ended")
        << Script{{running, Offline},
                  {pppUp(u"ppp0"_s), online(1, u"ppp0"_s)},
                  {then({programEnds(u"DFÜ: ppp0"_s, false), programEnds(u"DFÜ: Telekom LTE"_s, false),
                         programEnds(u"manuell"_s, false)}),
                   online(1, u"ppp0"_s)},
                  {pppDown(u"ppp0"_s), Offline}}
        << QStringList{u"DFÜ: ppp0"_s};
    QTest::newRow("without NetworkManager the kernel alone")
        << Script{{programStarts(), Offline},
                  {pppUp(u"ppp0"_s), online(1, u"ppp0"_s)},
                  {pppDown(u"ppp0"_s), Offline}}
        << QStringList{u"DFÜ: ppp0"_s};
    // The connection is there before the watcher, so it must be found by reading the present
    // state, not by waiting for a signal.
    QTest::newRow("connection up before the program starts")
        << Script{{then({nmStarts(), connectionUp(lte, u"gsm"_s, u"wwan0"_s), programStarts()}),
                   online(1, lte)},
                  {connectionDown(lte), Offline}}
        << QStringList{u"DFÜ: Telekom LTE"_s};
    // The count stays 1 while the name turns from ppp0 to DSL, since both sides show the same
    // interface; the running period must not start anew.
    QTest::newRow("NetworkManager appears during a period of the kernel's link")
        << Script{{programStarts(), Offline},
                  {pppUp(u"ppp0"_s), online(1, u"ppp0"_s)},
                  {then({nmStarts(), connectionUp(dsl, u"pppoe"_s, u"ppp0"_s)}), online(1, dsl)},
                  {then({connectionDown(dsl), pppDown(u"ppp0"_s)}), Offline}}
        << QStringList{u"DFÜ: ppp0"_s};
    // The connection is held while the service is away. If its return did not replace the held
    // one, the last step would go on counting 1 beyond its five seconds, as the grace is 20
    // seconds.
    QTest::newRow("NetworkManager restarts during a period")
        << Script{{running, Offline},
                  {connectionUp(lte, u"gsm"_s, u"wwan0"_s), online(1, lte)},
                  {nmStops(), online(1, lte)},
                  {then({nmStarts(), connectionUp(lte, u"gsm"_s, u"wwan0"_s),
                         [](Rig& r) { r.tickFor(1000); }}),
                   online(1, lte)},
                  // The connection it shows again has taken the place of the one held meanwhile.
                  {connectionDown(lte), Offline}}
        << QStringList{u"DFÜ: Telekom LTE"_s};
    QTest::newRow("NetworkManager gone for good during a period")
        << Script{{running, Offline},
                  {connectionUp(lte, u"gsm"_s, u"wwan0"_s), online(1, lte)},
                  {nmStops(), online(1, lte)},
                  {[](Rig&) {}, Offline, 30s}}
        << QStringList{u"DFÜ: Telekom LTE"_s};
    QTest::newRow("malformed: a list of connections that is none")
        << Script{{then({running, pppUp(u"ppp0"_s)}), online(1, u"ppp0"_s)},
                  {[](Rig& r) {
                       // A single string in place of a list of object paths; the kernel's ppp0
                       // must go on counting regardless.
                       r.nm.setProperty(u"/org/freedesktop/NetworkManager"_s,
                                        u"org.freedesktop.NetworkManager"_s, u"ActiveConnections"_s,
                                        u"/org/freedesktop/NetworkManager/ActiveConnection/1"_s);
                       r.tickFor(500);
                   },
                   online(1, u"ppp0"_s)},
                  // Read anew once it makes sense again.
                  {[](Rig& r) {
                       r.nm.setProperty(u"/org/freedesktop/NetworkManager"_s,
                                        u"org.freedesktop.NetworkManager"_s, u"ActiveConnections"_s,
                                        QVariant::fromValue(QList<QDBusObjectPath>{}));
                   },
                   online(1, u"ppp0"_s)},
                  {connectionUp(lte, u"gsm"_s, u"wwan0"_s), online(2, lte)},
                  {then({connectionDown(lte), pppDown(u"ppp0"_s)}), Offline}}
        << QStringList{u"DFÜ: ppp0"_s};
    QTest::newRow("malformed: properties of the wrong types")
        << Script{{running, Offline},
                  {[](Rig& r) {
                       // State, Id and Devices have types other than NetworkManager's. The text
                       // "activated" must not count as the state, so the poll stays offline until
                       // the next step sets the number.
                       r.active[u"raw"_s].path =
                           r.nm.addRawActiveConnection(u"raw"_s, {{u"Type"_s, u"gsm"_s},
                                                                  {u"State"_s, u"activated"_s},
                                                                  {u"Id"_s, 42},
                                                                  {u"Devices"_s, u"wwan0"_s}});
                       r.tickFor(500);
                   },
                   Offline},
                  // A well-formed state counts; with no name to go by it is called after its kind.
                  {stateOf(u"raw"_s, Activated), online(1, u"gsm"_s)},
                  {stateOf(u"raw"_s, Deactivating), Offline}}
        << QStringList{u"DFÜ: gsm"_s};
    QTest::newRow("a service that never answers")
        << Script{{[](Rig& r) {
                       r.silent = std::make_unique<SilentService>(r.bus.address());
                       QVERIFY2(r.silent->isRunning(), qPrintable(r.silent->errorText()));
                       // Started after the silent service, so the program's first calls already
                       // meet it; the kernel's links must still be polled while the answers fail
                       // to come.
                       r.startProgram();
                       r.tickFor(1500); // its calls time out and are retried meanwhile
                   },
                   Offline},
                  {pppUp(u"ppp0"_s), online(1, u"ppp0"_s)},
                  {pppDown(u"ppp0"_s), Offline}}
        << QStringList{u"DFÜ: ppp0"_s};
}

void TestNetworkManagerLinks::linksAsTheProgramSeesThem()
{
    QFETCH(Script, script);
    QFETCH(QStringList, log);
    if (!m_namespaceError.isEmpty()) {
        QSKIP(qPrintable(m_namespaceError));
    }

    // A new rig for each row, so that no link, mock or log entry carries over from the row before.
    Rig rig(*m_bus);
    for (qsizetype i = 0; i < script.size(); ++i) {
        script[i].step(rig);
        // A failed check inside a step returned from that step alone; going on would compare polls
        // of a half-made situation.
        if (QTest::currentTestFailed()) {
            return;
        }
        // The signals of the change and the reads they cause come in meanwhile.
        rig.tickFor(250);
        // Each attempt calls tick() anew, so the stopwatch is also fed while the comparison waits.
        QTRY_COMPARE_WITH_TIMEOUT(rig.tick(), script[i].poll, int(script[i].within.count()));
    }
    QCOMPARE(rig.comments(), log);
    // What is left here is a refusal that no refusalTold() step expected and took.
    QCOMPARE(rig.refused, QStringList());
}

QTEST_GUILESS_MAIN(TestNetworkManagerLinks)
#include "tst_networkmanagerlinks.moc"
