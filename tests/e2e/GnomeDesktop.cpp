/*
 * Brings up a headless GNOME Shell session and drives it over D-Bus. start() checks the tools,
 * prepares the dconf database, then starts the settings service, the shell and the notification
 * service in that order, and returns the first failure as text. On the way startShell() opens the
 * remote session whose path is kept in m_session, so move() and click() work only after it. The
 * programs run as m_user with m_env, while the test's own calls go through m_connection on the
 * same private bus.
 */
#include "tests/e2e/GnomeDesktop.h"

#include "tests/e2e/Command.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <linux/input-event-codes.h>

namespace {

constexpr int StartMs = 30000;
// Qt keeps connections process-wide under their names. The destructor disconnects by this name, so
// that a later GnomeDesktop connects to its own bus and is not given the old connection.
const QString ConnectionName = QStringLiteral("gnome-desktop");
const QString RemoteDesktop = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString Extension = QStringLiteral("ubuntu-appindicators@ubuntu.com");
const QString NotificationService = QStringLiteral("/usr/share/gnome-shell/org.gnome.Shell.Notifications");

// The extension on, no welcome tour, and the shell's window list open to the test.
const QByteArray Settings = "[org/gnome/shell]\n"
                            "enabled-extensions=['ubuntu-appindicators@ubuntu.com']\n"
                            "welcome-dialog-last-shown-version='999'\n"
                            "[org/gnome/desktop/interface]\n"
                            "enable-animations=false\n";

// A name the shell lets call its screenshot and window list (as it lets the desktop portal).
const QString TrustedName = QStringLiteral("org.freedesktop.impl.portal.desktop.gnome");

// Gives at most the last 3000 bytes, enough for an error message; a file that cannot be read gives
// an empty text, which logs() leaves out.
QString readTail(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll().right(3000)) : QString();
}

} // namespace

GnomeDesktop::GnomeDesktop(const PrivateBus& bus)
    : m_bus(bus), m_connection(QDBusConnection::connectToBus(bus.address(), ConnectionName))
{
    // environment() points the system bus at a socket that does not exist; the next insert
    // replaces that with the address of m_systemBus, so this order matters.
    m_env = m_user.environment(bus.address());
    m_env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_systemBus.address());
    // No GPU: mesa's software renderer.
    m_env.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
    m_env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    m_env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
}

GnomeDesktop::~GnomeDesktop()
{
    QDBusConnection::disconnectFromBus(ConnectionName);
    // Stopped in the reverse order of their start, the settings service last because the shell
    // writes through it. A pointer is null where start() returned before reaching that program.
    // The home and m_systemBus are members, so they still exist while the programs end.
    for (auto* process : {m_notifications.get(), m_shell.get(), m_settings.get()}) {
        if (process != nullptr) {
            DesktopUser::stop(*process);
        }
    }
}

QString GnomeDesktop::start()
{
    if (!m_user.problem().isEmpty()) {
        return m_user.problem();
    }
    if (!m_systemBus.unavailableReason().isEmpty()) {
        return m_systemBus.unavailableReason();
    }
    // Looked up before anything is started, so a machine without GNOME gets a plain reason at once
    // and not a timeout.
    for (const char* tool : {"gnome-shell", "gjs", "dconf"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            return QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
        }
    }
    if (!QFile::exists(QStringLiteral("/usr/libexec/dconf-service"))) {
        return QStringLiteral("dconf-service is not installed");
    }
    if (!QFile::exists(QStringLiteral("/usr/share/gnome-shell/extensions/") + Extension)) {
        return QStringLiteral(
            "the AppIndicator extension is not installed (gnome-shell-extension-appindicator)");
    }
    // The name is taken on the connection that later makes the screenshot and window list calls,
    // since the shell looks at who is calling.
    if (!m_connection.isConnected() || !m_connection.registerService(TrustedName)) {
        return QStringLiteral("cannot take a name on the private bus");
    }
    // "dconf compile" reads a whole folder of key files, so the settings get a folder to
    // themselves.
    if (!m_user.writeFile(QStringLiteral("dconf.d/00-zorvel"), Settings)) {
        return QStringLiteral("cannot write the settings into ") + m_user.home();
    }
    // Compiled as root, then handed to the user, whose dconf-service writes to it later.
    const QString compiledPath = m_user.home() + QStringLiteral("/dconf.db");
    const CommandResult compiled =
        runCommand(QStringLiteral("dconf"),
                   {QStringLiteral("compile"), compiledPath, m_user.home() + QStringLiteral("/dconf.d")});
    // Constructing the QFile does not open it; that happens in the condition below, once the
    // compile has succeeded. The copy goes to .config/dconf/user because dconf looks for the
    // user's database there under XDG_CONFIG_HOME, which environment() sets to the home's .config.
    QFile database(compiledPath);
    if (!compiled.ok() || !database.open(QIODevice::ReadOnly) ||
        !m_user.writeFile(QStringLiteral(".config/dconf/user"), database.readAll())) {
        return QStringLiteral("dconf compile fails: ") + QString::fromLocal8Bit(compiled.err);
    }
    // The settings service the shell writes through when an extension is switched.
    m_settings =
        m_user.start(QStringLiteral("/usr/libexec/dconf-service"), {}, m_env, QStringLiteral("dconf"));
    // The database and its service have to come first: the shell then finds the extension enabled
    // as it starts, and startShell() waits for that extension's watcher.
    if (const QString problem = startShell(); !problem.isEmpty()) {
        return problem;
    }
    m_notifications =
        m_user.start(QStringLiteral("gjs"), {NotificationService}, m_env, QStringLiteral("notifications"));
    // Only the bus name is watched, not the process, so a service that ends early is reported
    // after the full StartMs.
    if (!waitUntil(
            [&] {
                return m_connection.interface()->isServiceRegistered(
                    QStringLiteral("org.freedesktop.Notifications"));
            },
            StartMs)) {
        return QStringLiteral("GNOME's notification service does not start: ") + logs();
    }
    return {};
}

QString GnomeDesktop::startShell()
{
    // The virtual monitor is 1024x768, and move() calculates with the same Width and Height; a
    // different size here would put the pointer in the wrong place.
    m_shell =
        m_user.start(QStringLiteral("gnome-shell"),
                     {QStringLiteral("--headless"), QStringLiteral("--wayland"), QStringLiteral("--no-x11"),
                      QStringLiteral("--virtual-monitor"), QStringLiteral("%1x%2").arg(Width).arg(Height)},
                     m_env, QStringLiteral("gnome-shell"));
    // The shell takes its names one by one; the extension's watcher may come before mutter's.
    const QStringList names{QStringLiteral("org.kde.StatusNotifierWatcher"), RemoteDesktop,
                            QStringLiteral("org.gnome.Shell.Screenshot"),
                            QStringLiteral("org.gnome.Shell.Introspect"), QStringLiteral("org.gnome.Shell")};
    // True only when all the names are owned in the same pass, whatever order they came in.
    const auto allThere = [&] {
        for (const QString& name : names) {
            if (!m_connection.interface()->isServiceRegistered(name)) {
                return false;
            }
        }
        return true;
    };
    // The wait also ends when the shell does, so a crash at startup is reported without sitting
    // out StartMs. Since it succeeds in both cases, the state is looked at again afterwards.
    if (!waitUntil([&] { return m_shell->state() == QProcess::NotRunning || allThere(); }, StartMs) ||
        m_shell->state() == QProcess::NotRunning) {
        return QStringLiteral("GNOME Shell does not start headless with the AppIndicator extension: ") +
               logs();
    }
    QDBusMessage create =
        QDBusMessage::createMethodCall(RemoteDesktop, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                                       RemoteDesktop, QStringLiteral("CreateSession"));
    const QDBusReply<QDBusObjectPath> session = m_connection.call(create, QDBus::Block, 10000);
    if (!session.isValid()) {
        return QStringLiteral("no RemoteDesktop session: ") + session.error().message();
    }
    // pointerCall() sends to this object path, so it has to be set before "Start" is called.
    m_session = session.value().path();
    if (!pointerCall(QStringLiteral("Start"), {})) {
        return QStringLiteral("the RemoteDesktop session does not start");
    }
    // Motion sent at once after the start is lost.
    QTest::qWait(1000);
    // A first motion proves that the session takes input. The place (1, 1) is one pixel away from
    // the corner that opens the overview.
    return move(QPoint(1, 1)) ? QString() : QStringLiteral("the pointer does not move");
}

QString GnomeDesktop::switchPanel(bool on)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
        QStringLiteral("org.gnome.Shell.Extensions"),
        on ? QStringLiteral("EnableExtension") : QStringLiteral("DisableExtension"));
    call << Extension;
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return reply.errorMessage();
    }
    // The reply only shows that the shell took the call. The switch counts as done when the
    // watcher's name has appeared on the bus, or has left it when switching off.
    const bool switched = waitUntil(
        [&] {
            return m_connection.interface()->isServiceRegistered(
                       QStringLiteral("org.kde.StatusNotifierWatcher")) == on;
        },
        StartMs);
    return switched ? QString() : QStringLiteral("the extension's watcher stays as it was: ") + logs();
}

Desktop GnomeDesktop::desktop() const
{
    // The runtime folder is new and used by this session alone, so the shell's socket gets the
    // first free name, wayland-0.
    return Desktop::wayland(m_user.runtimeDir() + QStringLiteral("/wayland-0"), m_user.runtimeDir());
}

// Blocks for up to ten seconds until the shell answers, so successive calls arrive in order; an
// error or a timeout gives false.
bool GnomeDesktop::pointerCall(const QString& method, const QVariantList& args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        RemoteDesktop, m_session, QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), method);
    call.setArguments(args);
    return m_connection.call(call, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
}

// For (100, 50) the first motion is (-4096, 3072), which ends in the bottom-left corner (0, 767)
// from anywhere on the screen. The second is (100, 50 - 767 = -717) and ends at (100, 50).
bool GnomeDesktop::move(QPoint at)
{
    // Absolute motion needs a screen-cast stream; relative motion from a corner, where the
    // pointer stops whatever its place was, does not. The bottom one: the top-left corner opens
    // the overview.
    return pointerCall(QStringLiteral("NotifyPointerMotionRelative"),
                       {double(-4 * Width), double(4 * Height)}) &&
           pointerCall(QStringLiteral("NotifyPointerMotionRelative"),
                       {double(at.x()), double(at.y() - (Height - 1))});
}

bool GnomeDesktop::click(QPoint at, int button, int count)
{
    if (!move(at)) {
        return false;
    }
    // The pointer moves once and the presses follow without a pause, so a count of 2 can act as a
    // double click. A count of 0 only moves the pointer.
    for (int i = 0; i < count; ++i) {
        if (!pointerCall(QStringLiteral("NotifyPointerButton"), {button, true}) ||
            !pointerCall(QStringLiteral("NotifyPointerButton"), {button, false})) {
            return false;
        }
    }
    return true;
}

QImage GnomeDesktop::screenshot() const
{
    const QString path = m_user.home() + QStringLiteral("/screen.png");
    // Without this, a call that writes no file would return the picture of an earlier one.
    QFile::remove(path);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("/org/gnome/Shell/Screenshot"),
        QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("Screenshot"));
    // The arguments mean no cursor in the picture, the flash on, and the file to write. The shell
    // writes the file as the unprivileged user, so the path must lie in that user's home.
    call << false << true << path;
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, 10000);
    return reply.type() == QDBusMessage::ReplyMessage ? QImage(path) : QImage();
}

int GnomeDesktop::countShownTitled(const QString& title) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell.Introspect"), QStringLiteral("/org/gnome/Shell/Introspect"),
        QStringLiteral("org.gnome.Shell.Introspect"), QStringLiteral("GetWindows"));
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, 10000);
    // -1 tells "the shell gave no list" apart from 0, "no such window".
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return -1;
    }
    // a{ta{sv}}: window id to its properties.
    const QDBusArgument windows = reply.arguments().first().value<QDBusArgument>();
    int count = 0;
    windows.beginMap();
    // A QDBusArgument is read in sequence, so each entry has to be opened, read as key then value,
    // and closed before the next one.
    while (!windows.atEnd()) {
        quint64 id = 0;
        QVariantMap properties;
        windows.beginMapEntry();
        windows >> id >> properties;
        windows.endMapEntry();
        // A window without the "is-hidden" property counts as shown, as a missing value reads as
        // false.
        count += properties.value(QStringLiteral("title")).toString() == title &&
                         !properties.value(QStringLiteral("is-hidden")).toBool()
                     ? 1
                     : 0;
    }
    windows.endMap();
    return count;
}

QString GnomeDesktop::logs() const
{
    QStringList parts;
    // These must be the log names given to DesktopUser::start(), which adds ".log"; the log of
    // dconf-service is not included.
    for (const char* name : {"gnome-shell", "notifications"}) {
        const QString text =
            readTail(m_user.home() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".log"));
        if (!text.isEmpty()) {
            parts << QStringLiteral("[%1] %2").arg(QLatin1String(name), text);
        }
    }
    return parts.join(QLatin1Char('\n'));
}
