/*
 * Runs python3-dbusmock's NetworkManager template in a child process and changes its objects over
 * D-Bus, so that a test can play through devices and connections coming and going. start() must
 * succeed before the other calls, since they are addressed to the name the template takes on the
 * bus. Most changes pass through callMock(), which blocks until the reply is there;
 * addConnection() uses NetworkManager's own Settings interface instead. The paths returned when
 * objects are added are what the later calls take to change or remove them. SilentService takes
 * the same name with a small script of its own, so the two cannot both own it on one bus.
 */
#include "tests/support/NetworkManagerMock.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QThread>
#include <QUuid>

#include <csignal>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

namespace {

// The bus name is also the name of the manager's own interface, and it is used as such where
// ActiveConnections is read and set.
const QString Service = u"org.freedesktop.NetworkManager"_s;
// The template's own helpers, such as AddEthernetDevice, are called on this object and not on the
// manager's.
const QString MockPath = u"/org/freedesktop"_s;
const QString ManagerPath = u"/org/freedesktop/NetworkManager"_s;
const QString ActiveInterface = u"org.freedesktop.NetworkManager.Connection.Active"_s;
const QString DeviceInterface = u"org.freedesktop.NetworkManager.Device"_s;
// Debian's Python packages are only there for its own interpreter.
const QString Python = u"/usr/bin/python3"_s;
// In milliseconds; it bounds each process start, each wait and each D-Bus call separately, not
// their sum.
constexpr int WaitMs = 15000;

using Settings = QMap<QString, QVariantMap>;

// A method of an object added to the mock, as dbusmock's AddObject takes them: (ssss).
struct MockMethod
{
    QString name, inSignature, outSignature, code;
};

// The four strings go out as one structure, and the order must be the same as in the reading
// operator below.
QDBusArgument& operator<<(QDBusArgument& arg, const MockMethod& m)
{
    arg.beginStructure();
    arg << m.name << m.inSignature << m.outSignature << m.code;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MockMethod& m)
{
    arg.beginStructure();
    arg >> m.name >> m.inSignature >> m.outSignature >> m.code;
    arg.endStructure();
    return arg;
}

// Qt can marshal these types only once they are registered. The static makes that happen on the
// first call, however many mocks are created.
void registerTypes()
{
    static const bool done = [] {
        qDBusRegisterMetaType<Settings>();
        qDBusRegisterMetaType<MockMethod>();
        qDBusRegisterMetaType<QList<MockMethod>>();
        return true;
    }();
    Q_UNUSED(done);
}

// The modifier runs in the child before the program is loaded, and the setting survives that load,
// so this must be called before start(). Linux then kills the child when the thread that started
// it ends, even if the test crashes and no destructor runs.
void dieWithTest(QProcess& process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// The condition is tested before the deadline, so it is checked at least once and one that already
// holds costs no sleep.
bool waitUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(WaitMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

// Asks the process to end, and kills it if it is still there after five seconds.
void endProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// The address given takes the place of the system bus, so the template's --system option leads to
// the test's bus and not to the machine's.
QProcessEnvironment systemBusEnvironment(const QString& address)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, address);
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    return env;
}

bool serviceRegistered(const QDBusConnection& bus)
{
    return bus.interface()->isServiceRegistered(Service).value();
}

} // namespace

Q_DECLARE_METATYPE(MockMethod)

NetworkManagerMock::NetworkManagerMock(QString busAddress)
    : m_address(std::move(busAddress)),
      m_bus(QDBusConnection::connectToBus(m_address, u"nm-mock-driver-"_s + QUuid::createUuid().toString()))
{
    registerTypes();
}

// The connection must outlast stop(), which uses it to watch the name leave the bus.
NetworkManagerMock::~NetworkManagerMock()
{
    stop();
    QDBusConnection::disconnectFromBus(m_bus.name());
}

bool NetworkManagerMock::start()
{
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(systemBusEnvironment(m_address));
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    dieWithTest(*m_process);
    m_process->start(Python, {u"-m"_s, u"dbusmock"_s, u"--system"_s, u"--template"_s, u"networkmanager"_s});
    if (!m_process->waitForStarted(WaitMs)) {
        m_error = u"python3-dbusmock: "_s + m_process->errorString();
        return false;
    }
    // The wait also ends when the process is seen to have stopped, so the name is checked once
    // more to tell success from that.
    if (!waitUntil(
            [this] { return serviceRegistered(m_bus) || m_process->state() == QProcess::NotRunning; }) ||
        !serviceRegistered(m_bus)) {
        m_error = u"python3-dbusmock did not take NetworkManager's name on the bus"_s;
        return false;
    }
    return true;
}

// Does nothing without a process, so the destructor may call it after a test already has. Waiting
// for the name to go keeps a following start() from taking the old owner for the new one.
void NetworkManagerMock::stop()
{
    if (!m_process) {
        return;
    }
    endProcess(*m_process);
    m_process.reset();
    waitUntil([this] { return !serviceRegistered(m_bus); });
}

// An error is reported as a warning and the reply is still returned; callers take their result
// from its first argument.
QDBusMessage NetworkManagerMock::callMock(const QString& path, const QString& method,
                                          const QVariantList& args)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(Service, path, u"org.freedesktop.DBus.Mock"_s, method);
    message.setArguments(args);
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, WaitMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qWarning("mock %s: %s", qPrintable(method), qPrintable(reply.errorMessage()));
    }
    return reply;
}

QString NetworkManagerMock::addDevice(const QString& name, const QString& interface,
                                      const QString& ipInterface)
{
    constexpr int DeviceActivated = 100;
    const QString path = callMock(MockPath, u"AddEthernetDevice"_s, {name, interface, DeviceActivated})
                             .arguments()
                             .value(0)
                             .toString();
    // The helper takes no IP interface, so this is set as a property once the device exists.
    setProperty(path, DeviceInterface, u"IpInterface"_s, ipInterface);
    return path;
}

QString NetworkManagerMock::addConnection(const QString& id, const QString& type, const QString& uuid,
                                          const Settings& extra)
{
    Settings settings = extra;
    // The "connection" section is built here and replaces one in `extra`; the other sections are
    // kept.
    settings[u"connection"_s] = QVariantMap{{u"id"_s, id}, {u"type"_s, type}, {u"uuid"_s, uuid}};
    QDBusMessage message =
        QDBusMessage::createMethodCall(Service, u"/org/freedesktop/NetworkManager/Settings"_s,
                                       u"org.freedesktop.NetworkManager.Settings"_s, u"AddConnection"_s);
    // The nested map travels as a single argument of its registered type, which is why
    // registerTypes() must have run.
    message.setArguments({QVariant::fromValue(settings)});
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, WaitMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qWarning("mock AddConnection: %s", qPrintable(reply.errorMessage()));
        return {};
    }
    return reply.arguments().value(0).value<QDBusObjectPath>().path();
}

QString NetworkManagerMock::activate(const QString& connection, const QStringList& devices, uint state)
{
    // Counts over all mocks in the process, so each active connection gets a new name: "1", "2"
    // and so on.
    static int serial = 0;
    const QString name = QString::number(++serial);
    return callMock(MockPath, u"AddActiveConnection"_s, {devices, connection, u"/"_s, name, state})
        .arguments()
        .value(0)
        .toString();
}

// Both strings are pasted into a line of Python between single quotes, so they must contain
// neither a single quote nor a backslash. The replacement lasts as long as the mock's process.
void NetworkManagerMock::refuseDeactivation(const QString& name, const QString& text)
{
    // The template's method replaced by one that raises.
    callMock(ManagerPath, u"AddMethod"_s,
             {u"org.freedesktop.NetworkManager"_s, u"DeactivateConnection"_s, u"o"_s, QString(),
              u"raise dbus.exceptions.DBusException('%1', name='%2')"_s.arg(text, name)});
}

void NetworkManagerMock::setState(const QString& active, uint state)
{
    // The property is set before the signal is sent, so a listener that reads State on
    // StateChanged finds the new value. The second number of the signal is the reason, sent as 0;
    // it is unsigned to match the signature "uu".
    setProperty(active, ActiveInterface, u"State"_s, state);
    emitSignal(active, ActiveInterface, u"StateChanged"_s, u"uu"_s, {state, 0u});
}

void NetworkManagerMock::deactivate(const QString& active, const QString& device)
{
    // The helper takes the device first, the reverse of this method's own order.
    callMock(MockPath, u"RemoveActiveConnection"_s, {device, active});
}

// AddObject creates the object but does not enter it in the manager's list, so the list is read,
// extended and written back. Writing just the new path would drop the connections already there.
QString NetworkManagerMock::addRawActiveConnection(const QString& name, const QVariantMap& properties)
{
    const QString path = u"/org/freedesktop/NetworkManager/ActiveConnection/"_s + name;
    callMock(MockPath, u"AddObject"_s,
             {path, ActiveInterface, properties, QVariant::fromValue(QList<MockMethod>{})});
    QDBusMessage get =
        QDBusMessage::createMethodCall(Service, ManagerPath, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get.setArguments({Service, u"ActiveConnections"_s});
    QList<QDBusObjectPath> list;
    // The reply wraps the list twice: a D-Bus variant holds a still unread array of object paths,
    // which the last operator reads into the list.
    m_bus.call(get, QDBus::Block, WaitMs)
            .arguments()
            .value(0)
            .value<QDBusVariant>()
            .variant()
            .value<QDBusArgument>() >>
        list;
    list.append(QDBusObjectPath(path));
    setProperty(ManagerPath, Service, u"ActiveConnections"_s, QVariant::fromValue(list));
    return path;
}

void NetworkManagerMock::setProperty(const QString& path, const QString& interface, const QString& name,
                                     const QVariant& value)
{
    // The wrapper makes the value arrive as a D-Bus variant; without it, it would be sent as its
    // bare type, such as a number or a string.
    callMock(MockPath, u"SetProperty"_s, {path, interface, name, QVariant::fromValue(QDBusVariant(value))});
}

void NetworkManagerMock::emitSignal(const QString& path, const QString& interface, const QString& name,
                                    const QString& signature, const QVariantList& args)
{
    // Called on the object itself, so that the signal comes from its path.
    callMock(path, u"EmitSignal"_s, {interface, name, signature, args});
}

// The script prints "ready" after it has requested the name, so a constructor that saw this line
// returns with the name taken. It then blocks reading its standard input, which keeps it on the
// bus until that input closes.
SilentService::SilentService(const QString& busAddress)
{
    // Without a main loop the calls that reach it are read by nobody.
    const QString script = u"import sys, dbus\n"
                           u"bus = dbus.bus.BusConnection(sys.argv[1])\n"
                           u"bus.request_name('org.freedesktop.NetworkManager')\n"
                           u"print('ready', flush=True)\n"
                           u"sys.stdin.read()\n"_s;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    dieWithTest(m_process);
    m_process.start(Python, {u"-c"_s, script, busAddress});
    m_running = m_process.waitForStarted(WaitMs) && m_process.waitForReadyRead(WaitMs) &&
                m_process.readLine().trimmed() == "ready";
    if (!m_running) {
        m_error = u"the silent service did not start: "_s + m_process.errorString();
    }
}

SilentService::~SilentService()
{
    // Closing the input ends the script's read, and with it the script. endProcess() is for one
    // that has not ended after five seconds.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        endProcess(m_process);
    }
}
