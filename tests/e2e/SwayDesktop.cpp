/*
 * Runs a headless sway session with a waybar tray, the mako notification service and a virtual
 * pointer helper, all as child processes. start() has to come first: it writes the configuration,
 * launches sway, finds its sockets and stores them in m_env, which the panel, mako and the
 * command-line tools then run with. Starting functions return an empty string on success,
 * otherwise the reason, mostly with the ends of the logs. Windows, messages and pictures are read
 * by running swaymsg, makoctl and grim anew on each call, so nothing is cached.
 */
#include "tests/e2e/SwayDesktop.h"

#include "tests/e2e/Command.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {

// Limits each wait by itself, not the whole start: start() can spend it once on the sockets and
// again on the first answer.
constexpr int StartMs = 15000;

// HEADLESS-1 is the name wlroots gives its first headless output. The last setting lets a window
// that asks for activation take the focus instead of only being marked urgent.
const QByteArray SwayConfig = "output HEADLESS-1 resolution 1024x768 background #336699 solid_color\n"
                              "default_border none\n"
                              "focus_on_window_activation focus\n";

const QByteArray WaybarConfig = R"({
    "layer": "top",
    "position": "top",
    "height": 30,
    "modules-left": ["tray"],
    "tray": { "icon-size": 24, "spacing": 0 }
})";

// Zero margins and padding keep the icons from being shifted by a theme, and the plain background
// is a single colour to tell them from.
const QByteArray WaybarStyle = "* { border: none; border-radius: 0; min-height: 0; margin: 0; padding: 0; }\n"
                               "window#waybar { background: #202020; }\n";

// The windows in sway's tree, wherever they are placed (tiled or floating).
void collectViews(const QJsonObject& node, QList<QJsonObject>* views)
{
    // Only windows carry a pid in sway's tree; outputs, workspaces and plain containers do not,
    // but are still descended into.
    if (node.contains(QStringLiteral("pid"))) {
        views->append(node);
    }
    for (const char* key : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node.value(QLatin1String(key)).toArray()) {
            collectViews(child.toObject(), views);
        }
    }
}

// Opens a connection of its own for each probe and drops it by name afterwards; otherwise the next
// connectToBus with that name would return the old connection, whatever address it was given. The
// connection is checked before its interface is asked, and a failed query counts as false.
bool nameOnBus(const QString& address, const QString& name)
{
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("sway-desktop-probe"));
    const bool there = bus.isConnected() && bus.interface()->isServiceRegistered(name).value();
    QDBusConnection::disconnectFromBus(QStringLiteral("sway-desktop-probe"));
    return there;
}

// Returns at most the last 3000 bytes, where the reason for an exit usually stands; an unreadable
// file gives an empty string, which logs() leaves out.
QString readLog(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll().right(3000)) : QString();
}

} // namespace

// Starts no process; it only prepares the environment, to which start() later adds the display and
// the IPC socket.
SwayDesktop::SwayDesktop(QString busAddress)
    : m_busAddress(std::move(busAddress)), m_panelConfig(WaybarConfig), m_panelStyle(WaybarStyle)
{
    m_env = m_user.environment(m_busAddress);
    m_env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    // Without this wlroots refuses to start when it finds no input devices.
    m_env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    // No GPU is needed or asked for.
    m_env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    // Keeps GTK programs such as waybar from falling back to an X display.
    m_env.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
}

SwayDesktop::~SwayDesktop()
{
    // End of input tells the helper that no more commands follow. The other programs are stopped
    // before sway, since they are its clients.
    m_pointer.closeWriteChannel();
    DesktopUser::stop(m_pointer);
    for (auto* process : {m_notifications.get(), m_panel.get(), m_sway.get()}) {
        if (process != nullptr) {
            DesktopUser::stop(*process);
        }
    }
}

// Only stores the texts; start() writes them to disk, so this has to be called before it.
void SwayDesktop::setPanelConfig(QByteArray config, QByteArray style)
{
    m_panelConfig = std::move(config);
    m_panelStyle = std::move(style);
}

QString SwayDesktop::start()
{
    if (!m_user.problem().isEmpty()) {
        return m_user.problem();
    }
    // Checked up front so that a missing tool is named, rather than showing up later as a timeout
    // or an empty answer.
    for (const char* tool : {"sway", "swaymsg", "waybar", "mako", "makoctl", "grim", "busctl"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            return QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
        }
    }
    if (!m_user.writeFile(QStringLiteral("sway.conf"), SwayConfig) ||
        !m_user.writeFile(QStringLiteral(".config/waybar/config"), m_panelConfig) ||
        !m_user.writeFile(QStringLiteral(".config/waybar/style.css"), m_panelStyle)) {
        return QStringLiteral("cannot write the desktop's configuration into ") + m_user.home();
    }
    m_sway = m_user.start(QStringLiteral("sway"),
                          {QStringLiteral("-c"), m_user.home() + QStringLiteral("/sway.conf")}, m_env,
                          QStringLiteral("sway"));
    const QDir runtime(m_user.runtimeDir());
    QString ipc;
    const bool up = waitUntil(
        [&] {
            // Sockets are neither regular files nor folders to QDir, so they are listed only with
            // the System filter.
            const QStringList sockets = runtime.entryList({QStringLiteral("wayland-*")}, QDir::System);
            const QStringList ipcs = runtime.entryList({QStringLiteral("sway-ipc.*")}, QDir::System);
            for (const QString& socket : sockets) {
                // The display is accepted only once the IPC socket exists too, so ipc is set
                // whenever m_display is.
                if (!socket.endsWith(QStringLiteral(".lock")) && !ipcs.isEmpty()) {
                    m_display = socket;
                    ipc = runtime.filePath(ipcs.first());
                }
            }
            // An exit of sway ends the wait early, so a successful wait does not yet mean success;
            // the display is checked again below.
            return !m_display.isEmpty() || m_sway->state() == QProcess::NotRunning;
        },
        StartMs);
    if (!up || m_display.isEmpty()) {
        return QStringLiteral("sway does not start headless: ") + logs();
    }
    m_env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_display);
    m_env.insert(QStringLiteral("SWAYSOCK"), ipc);
    // A socket file can exist before sway serves it, so the first tree that is not empty serves as
    // proof.
    if (!waitUntil([&] { return !tree().isEmpty(); }, StartMs)) {
        return QStringLiteral("sway does not answer on its socket: ") + logs();
    }

    QProcessEnvironment pointerEnv = m_env;
    // libwayland takes an absolute path here as it stands, without joining it to XDG_RUNTIME_DIR.
    pointerEnv.insert(QStringLiteral("WAYLAND_DISPLAY"), runtime.filePath(m_display));
    m_pointer.setProcessEnvironment(pointerEnv);
    dieWithTest(m_pointer);
    m_pointer.start(qEnvironmentVariable("E2E_WLPOINTER"), {QString::number(Width), QString::number(Height)});
    // The helper must announce itself with "ready" before any command is sent. If it exits
    // instead, readLine gives an empty line and the comparison fails.
    if (!m_pointer.waitForStarted(10000) ||
        !waitUntil([&] { return m_pointer.canReadLine() || m_pointer.state() == QProcess::NotRunning; },
                   10000) ||
        m_pointer.readLine().trimmed() != "ready") {
        return QStringLiteral("the virtual pointer (%1) does not start: %2")
            .arg(qEnvironmentVariable("E2E_WLPOINTER"),
                 QString::fromLocal8Bit(m_pointer.readAllStandardError()));
    }
    // Out of the way of the bar and the windows until a click.
    move(QPoint(Width - 10, Height - 10));
    return {};
}

Desktop SwayDesktop::desktop() const
{
    return Desktop::wayland(m_user.runtimeDir() + QLatin1Char('/') + m_display, m_user.runtimeDir());
}

// Can be called again to restart the panel. The old one is stopped first, or its name on the bus
// could satisfy the wait meant for the new one.
QString SwayDesktop::startPanel()
{
    if (m_panel) {
        DesktopUser::stop(*m_panel);
    }
    m_panel = m_user.start(QStringLiteral("waybar"), {}, m_env, QStringLiteral("waybar"));
    // Its tray is ready for items once it holds the watcher's name.
    if (!waitUntil(
            [&] {
                // Either event ends the wait; the state check after it tells a ready tray from a
                // dead waybar.
                return nameOnBus(m_busAddress, QStringLiteral("org.kde.StatusNotifierWatcher")) ||
                       m_panel->state() == QProcess::NotRunning;
            },
            StartMs) ||
        m_panel->state() == QProcess::NotRunning) {
        return QStringLiteral("waybar does not start its tray: ") + logs();
    }
    return {};
}

// Ends waybar without a chance to clean up, then waits for it to be gone. The process object
// stays, and startPanel replaces it.
void SwayDesktop::killPanel()
{
    if (m_panel) {
        m_panel->kill();
        m_panel->waitForFinished(5000);
    }
}

// Waits as startPanel does, here for the notification service's name, so that messages sent
// afterwards find a receiver.
QString SwayDesktop::startNotifications()
{
    m_notifications = m_user.start(QStringLiteral("mako"), {}, m_env, QStringLiteral("mako"));
    if (!waitUntil(
            [&] {
                return nameOnBus(m_busAddress, QStringLiteral("org.freedesktop.Notifications")) ||
                       m_notifications->state() == QProcess::NotRunning;
            },
            StartMs) ||
        m_notifications->state() == QProcess::NotRunning) {
        return QStringLiteral("mako does not start: ") + logs();
    }
    return {};
}

// Empty when swaymsg fails or its output is not a JSON object; start() relies on this to tell
// whether sway answers yet.
QJsonObject SwayDesktop::tree() const
{
    const CommandResult r =
        m_user.run(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_tree")}, m_env);
    return r.ok() ? QJsonDocument::fromJson(r.out).object() : QJsonObject();
}

// Both the process and the exact title must match. The result is also 0 when sway gives no answer.
int SwayDesktop::countShownTitled(qint64 pid, const QString& title) const
{
    QList<QJsonObject> views;
    collectViews(tree(), &views);
    int count = 0;
    for (const QJsonObject& view : views) {
        count += view.value(QStringLiteral("pid")).toInteger() == pid &&
                         view.value(QStringLiteral("name")).toString() == title
                     ? 1
                     : 0;
    }
    return count;
}

QImage SwayDesktop::screenshot() const
{
    const QString path = m_user.home() + QStringLiteral("/screen.png");
    // Removed first so that whatever is loaded below comes from this run of grim and not from an
    // earlier one.
    QFile::remove(path);
    const CommandResult r = m_user.run(QStringLiteral("grim"), {path}, m_env);
    return r.ok() ? QImage(path) : QImage();
}

// Sends one command line and waits for the one line that answers it, so commands never overlap. An
// exit of the helper also ends the wait, and the empty line then read gives false.
bool SwayDesktop::pointer(const QString& command)
{
    m_pointer.write(command.toLatin1() + '\n');
    if (!waitUntil([&] { return m_pointer.canReadLine() || m_pointer.state() == QProcess::NotRunning; },
                   10000)) {
        return false;
    }
    return m_pointer.readLine().trimmed() == "ok";
}

bool SwayDesktop::move(QPoint at)
{
    return pointer(QStringLiteral("move %1 %2").arg(at.x()).arg(at.y()));
}

bool SwayDesktop::click(QPoint at, const QString& button, int count)
{
    // The button is pressed only if the move was confirmed; otherwise the click would land
    // wherever the pointer was.
    return move(at) && pointer(QStringLiteral("click %1 %2").arg(button).arg(count));
}

QList<ShownMessage> SwayDesktop::messages() const
{
    const CommandResult r = m_user.run(QStringLiteral("makoctl"), {QStringLiteral("list")}, m_env);
    QList<ShownMessage> found;
    // The messages are the first inner array under "data". When the tool fails or prints no JSON,
    // each lookup yields an empty value and the list stays empty.
    const QJsonArray outer = QJsonDocument::fromJson(r.out).object().value(QStringLiteral("data")).toArray();
    for (const QJsonValue& item : outer.at(0).toArray()) {
        const QJsonObject o = item.toObject();
        const auto field = [&](const char* key) {
            // Each field is wrapped in an object of its own: {"summary": {"data": "Hello"}} gives
            // Hello, and an absent field gives an empty string.
            return o.value(QLatin1String(key)).toObject().value(QStringLiteral("data")).toString();
        };
        found.append({field("app-name"), field("app-icon"), field("summary"), field("body")});
    }
    return found;
}

// No message id is passed, so makoctl itself picks the message whose action is run.
bool SwayDesktop::invoke(const QString& key) const
{
    return m_user.run(QStringLiteral("makoctl"), {QStringLiteral("invoke"), key}, m_env).ok();
}

QString SwayDesktop::logs() const
{
    QStringList parts;
    // These are the names handed to m_user.start as its last argument; a program whose log is
    // empty or absent gets no section.
    for (const char* name : {"sway", "waybar", "mako"}) {
        const QString text =
            readLog(m_user.home() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".log"));
        if (!text.isEmpty()) {
            parts << QStringLiteral("[%1] %2").arg(QLatin1String(name), text);
        }
    }
    return parts.join(QLatin1Char('\n'));
}
