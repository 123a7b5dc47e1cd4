/*
 * Drives a private desktop by running command-line tools and parsing what they print: xdotool,
 * xprop, xwininfo and import on X11, weston-debug and weston-screenshooter on Wayland. A Desktop
 * holds only strings, set by fromEnvironment() or wayland(), and environment() turns them into the
 * variables that point each tool at the right display. Window ids belong to the X11 side, while
 * countShownTitled() and screenshot() choose their way by isWayland(). Nothing is cached, so each
 * query starts its tools anew and shows the state of that moment.
 */
#include "tests/e2e/Desktop.h"

#include "tests/e2e/Command.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Applies to each tool run; an action that runs several, such as click(), can take longer in
// total.
constexpr int CommandTimeoutMs = 10000;

QString windowArg(WindowId window)
{
    return QString::number(window);
}

// The ids of the windows below trayer's panel in `xwininfo -root -tree` output.
QList<WindowId> windowsBelowPanel(const QString& tree)
{
    static const QRegularExpression idAt(QStringLiteral("^(\\s*)(0x[0-9a-f]+) "));
    QList<WindowId> found;
    // The indentation of the panel's line while inside its subtree, otherwise -1. With the panel
    // at 5, lines at 8 or 11 are collected and the next line at 5 ends the subtree.
    int panelIndent = -1;
    for (const QString& line : tree.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = idAt.match(line);
        if (!m.hasMatch()) {
            continue;
        }
        const int indent = int(m.capturedLength(1));
        // Closing comes before the test for a panel, so the line that ends one subtree can itself
        // open another.
        if (panelIndent >= 0 && indent <= panelIndent) {
            panelIndent = -1;
        }
        if (panelIndent >= 0) {
            found.append(m.captured(2).toULongLong(nullptr, 16));
        } else if (line.contains(QStringLiteral("(\"panel\" \"trayer\")"))) {
            panelIndent = indent;
        }
    }
    return found;
}

// "View 0 (role xdg_toplevel, PID 123, surface ID 13, top-level window 'Title' of app, 0x...):"
// followed by "position: (x, y) -> (x2, y2)".
QList<WaylandWindow> toplevelsInSceneGraph(const QString& graph)
{
    // The greedy title runs to the last quote that fits, so 'Bob's list' of app, 0x55 still yields
    // the title Bob's list.
    static const QRegularExpression view(
        QStringLiteral("role xdg_toplevel, PID (\\d+), .*top-level window '(.*)'(?: of [^,]*)?, 0x"));
    static const QRegularExpression position(
        QStringLiteral("position: \\((-?\\d+), (-?\\d+)\\) -> \\((-?\\d+), (-?\\d+)\\)"));
    QList<WaylandWindow> windows;
    for (const QString& line : graph.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch v = view.match(line);
        if (v.hasMatch()) {
            windows.append({v.captured(2), v.captured(1).toLongLong(), {}});
            continue;
        }
        const QRegularExpressionMatch p = position.match(line);
        // Only the first position after a top-level line counts. Without the isNull() test,
        // positions of later views that are not top-level windows would overwrite it.
        if (p.hasMatch() && !windows.isEmpty() && windows.last().place.isNull()) {
            // The printed second corner lies just outside the window, while QRect's is inside:
            // (10, 20) -> (110, 70) becomes 100 by 50 with its last pixel at (109, 69).
            windows.last().place = QRect(QPoint(p.captured(1).toInt(), p.captured(2).toInt()),
                                         QPoint(p.captured(3).toInt() - 1, p.captured(4).toInt() - 1));
        }
    }
    return windows;
}

} // namespace

Desktop Desktop::fromEnvironment()
{
    Desktop desktop;
    const QString envFile = qEnvironmentVariable("E2E_DESKTOP_ENV");
    QFile file(envFile);
    if (envFile.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        desktop.m_unavailable =
            QStringLiteral("no desktop file (E2E_DESKTOP_ENV=%1): run through ctest").arg(envFile);
        return desktop;
    }
    // Each mid() offset is the length of its key including the '=', 12 for "E2E_DISPLAY=", so the
    // two must change together. Lines with other keys are ignored.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("E2E_DISPLAY=")) {
            desktop.m_display = QString::fromLocal8Bit(line.mid(12));
        } else if (line.startsWith("E2E_WAYLAND_DISPLAY=")) {
            desktop.m_waylandDisplay = QString::fromLocal8Bit(line.mid(20));
        } else if (line.startsWith("E2E_WAYLAND_RUNTIME=")) {
            desktop.m_waylandRuntime = QString::fromLocal8Bit(line.mid(20));
        } else if (line.startsWith("E2E_UNAVAILABLE=")) {
            desktop.m_unavailable = QString::fromLocal8Bit(line.mid(16));
        } else if (line.startsWith("E2E_BROKEN=")) {
            desktop.m_broken = QString::fromLocal8Bit(line.mid(11));
        }
    }
    // A file with neither a display nor a reason still has to give a reason, or callers would take
    // the empty desktop for a usable one.
    if (desktop.m_display.isEmpty() && desktop.m_waylandDisplay.isEmpty() &&
        desktop.m_unavailable.isEmpty() && desktop.m_broken.isEmpty()) {
        desktop.m_unavailable = QStringLiteral("%1 names no display").arg(envFile);
    }
    return desktop;
}

// A non-empty `display` is what makes isWayland() true, and with it the choice of variables in
// environment().
Desktop Desktop::wayland(const QString& display, const QString& runtime)
{
    Desktop desktop;
    desktop.m_waylandDisplay = display;
    desktop.m_waylandRuntime = runtime;
    return desktop;
}

QProcessEnvironment Desktop::environment() const
{
    // Starts empty rather than from the test's own environment, so the session the test runs in
    // does not leak into clients. That is why PATH has to be set here.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"));
    // Only one kind of display is passed on; Wayland wins when both are set.
    if (isWayland()) {
        // A full path: the program keeps a runtime folder of its own.
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_waylandDisplay);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_waylandRuntime);
    } else {
        env.insert(QStringLiteral("DISPLAY"), m_display);
    }
    return env;
}

QList<WaylandWindow> Desktop::waylandWindows() const
{
    // The scene graph is written once, then the stream stays open: the timeout ends it.
    const CommandResult r =
        runCommand(QStringLiteral("timeout"),
                   {QStringLiteral("2"), QStringLiteral("weston-debug"), QStringLiteral("scene-graph")},
                   CommandTimeoutMs, environment());
    // r.ok() is not consulted: `timeout` reports a failure code when it ends the command, which is
    // the normal course here. Each call therefore takes about two seconds.
    return toplevelsInSceneGraph(QString::fromLocal8Bit(r.out));
}

int Desktop::countShownTitled(qint64 pid, const QString& title) const
{
    if (!isWayland()) {
        return int(shownWindowsTitled(pid, title).size());
    }
    int count = 0;
    for (const WaylandWindow& window : waylandWindows()) {
        // Compared as plain text, where the X11 branch has to build a pattern for xdotool.
        count += window.pid == pid && window.title == title ? 1 : 0;
    }
    return count;
}

bool Desktop::waylandScreenshot(const QString& path) const
{
    // weston-screenshooter writes into its working folder under a name of its own.
    QTemporaryDir folder;
    // The second "sh" becomes $0 and the folder $1. Passed as an argument and quoted, the path
    // needs no escaping.
    const CommandResult r =
        runCommand(QStringLiteral("sh"),
                   {QStringLiteral("-c"), QStringLiteral("cd \"$1\" && weston-screenshooter"),
                    QStringLiteral("sh"), folder.path()},
                   CommandTimeoutMs, environment());
    const QStringList shots = QDir(folder.path()).entryList({QStringLiteral("*.png")});
    // QFile::copy() does not overwrite, so an old file has to go first. It goes even when the shot
    // failed, so no earlier picture is mistaken for this one.
    QFile::remove(path);
    // The size test guards first(), and the copy has to happen before `folder` deletes itself on
    // return.
    return r.ok() && shots.size() == 1 && QFile::copy(folder.filePath(shots.first()), path);
}

QString Desktop::xdotool(const QStringList& args, bool* ok) const
{
    const CommandResult r = runCommand(QStringLiteral("xdotool"), args, CommandTimeoutMs, environment());
    if (ok != nullptr) {
        *ok = r.ok();
    }
    // The output is returned even when the command failed; callers that care pass `ok`.
    return QString::fromLocal8Bit(r.out);
}

QList<WindowId> Desktop::search(const QStringList& args) const
{
    QList<WindowId> found;
    // xdotool search exits 1 when nothing matches; the empty list says the same.
    for (const QString& id : xdotool(QStringList{QStringLiteral("search")} + args).split(QLatin1Char('\n'))) {
        bool isNumber = false;
        const WindowId window = id.trimmed().toULongLong(&isNumber);
        // Drops the empty piece after the last newline and anything else that is not a decimal id.
        if (isNumber) {
            found.append(window);
        }
    }
    return found;
}

qint64 Desktop::pidOf(WindowId window) const
{
    const CommandResult r = runCommand(
        QStringLiteral("xprop"), {QStringLiteral("-id"), windowArg(window), QStringLiteral("_NET_WM_PID")},
        CommandTimeoutMs, environment());
    static const QRegularExpression value(QStringLiteral("= (\\d+)"));
    const QRegularExpressionMatch m = value.match(QString::fromLocal8Bit(r.out));
    // "_NET_WM_PID(CARDINAL) = 1234" gives 1234. A window without the property gives 0, which
    // trayIconWindows() takes as "no process".
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

QList<WindowId> Desktop::windowsInTray() const
{
    const CommandResult r =
        runCommand(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")},
                   CommandTimeoutMs, environment());
    return windowsBelowPanel(QString::fromLocal8Bit(r.out));
}

QList<WindowId> Desktop::trayIconWindows() const
{
    QList<WindowId> icons;
    // trayer's own sockets carry no process id; the embedded icon windows of Qt programs do.
    for (const WindowId window : windowsInTray()) {
        if (pidOf(window) != 0) {
            icons.append(window);
        }
    }
    return icons;
}

WindowId Desktop::trayIconOf(qint64 pid) const
{
    // Searched without --onlyvisible, so an icon window counts even if it is not viewable. The
    // icon is the first window of the process that also lies below the panel.
    const QList<WindowId> own = search({QStringLiteral("--pid"), QString::number(pid)});
    for (const WindowId window : windowsInTray()) {
        if (own.contains(window)) {
            return window;
        }
    }
    return 0;
}

QList<WindowId> Desktop::shownWindowsOf(qint64 pid) const
{
    QList<WindowId> shown =
        search({QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)});
    // Without an icon this removes 0, which is no window's id, and the list stays as it was.
    shown.removeAll(trayIconOf(pid));
    return shown;
}

QList<WindowId> Desktop::shownWindowsTitled(qint64 pid, const QString& title) const
{
    // --all demands every condition at once; by default xdotool accepts a window that meets any of
    // them. The title is escaped and anchored because --name takes a pattern: "a.b" must match
    // neither "axb" nor "a.b.c".
    return search({QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                   QString::number(pid), QStringLiteral("--name"),
                   QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
}

QRect Desktop::geometry(WindowId window) const
{
    const QString shell =
        xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windowArg(window)});
    // Stays invalid when xdotool prints nothing, which hover() and click() test for. The move
    // calls keep the size and the set calls keep the corner, so the order of the lines does not
    // matter.
    QRect place;
    for (const QString& line : shell.split(QLatin1Char('\n'))) {
        const int value = line.section(QLatin1Char('='), 1).toInt();
        if (line.startsWith(QStringLiteral("X="))) {
            place.moveLeft(value);
        } else if (line.startsWith(QStringLiteral("Y="))) {
            place.moveTop(value);
        } else if (line.startsWith(QStringLiteral("WIDTH="))) {
            place.setWidth(value);
        } else if (line.startsWith(QStringLiteral("HEIGHT="))) {
            place.setHeight(value);
        }
    }
    return place;
}

bool Desktop::hover(WindowId window, QPoint offset) const
{
    const QRect place = geometry(window);
    bool ok = false;
    xdotool({QStringLiteral("mousemove"), QString::number(place.x() + offset.x()),
             QString::number(place.y() + offset.y())},
            &ok);
    // False when the window's geometry could not be read, even if the pointer did move.
    return place.isValid() && ok;
}

bool Desktop::click(WindowId window, QPoint offset, int button) const
{
    const QRect place = geometry(window);
    // Without a known place the offset would count from the screen's corner and the click would
    // land on something else.
    if (!place.isValid()) {
        return false;
    }
    const QPoint at = place.topLeft() + offset;
    bool ok = false;
    // "mousemove --sync" waits for a motion, which never comes when the pointer is there already.
    const QString location = xdotool({QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    // The newline closes the number, so X=10 does not match a pointer at X=105.
    const bool there = location.contains(QStringLiteral("X=%1\n").arg(at.x())) &&
                       location.contains(QStringLiteral("Y=%1\n").arg(at.y()));
    QStringList args;
    if (!there) {
        args << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(at.x())
             << QString::number(at.y());
    }
    // Move and click share one xdotool run, so the click follows the finished move. When the
    // pointer is there already, `args` holds only the click.
    xdotool(args << QStringLiteral("click") << QString::number(button), &ok);
    return ok;
}

bool Desktop::key(WindowId window, const QString& keyName) const
{
    bool ok = false;
    // --sync waits until the window has the focus; otherwise the key could still go to the
    // previous holder.
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windowArg(window),
             QStringLiteral("key"), keyName},
            &ok);
    return ok;
}

bool Desktop::key(const QString& keyName) const
{
    bool ok = false;
    // Leaves the focus alone, as a popup's grab already directs the keyboard to it.
    xdotool({QStringLiteral("key"), keyName}, &ok);
    return ok;
}

QImage Desktop::grab(WindowId window) const
{
    // "png:-" writes the picture to standard output, so it arrives in r.out without a temporary
    // file. A failed run or undecodable data gives a null image.
    const CommandResult r = runCommand(
        QStringLiteral("import"), {QStringLiteral("-window"), windowArg(window), QStringLiteral("png:-")},
        CommandTimeoutMs, environment());
    return r.ok() ? QImage::fromData(r.out, "PNG") : QImage();
}

bool Desktop::screenshot(const QString& path) const
{
    if (isWayland()) {
        return waylandScreenshot(path);
    }
    // "root" is the X window that spans the whole screen.
    return runCommand(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path},
                      CommandTimeoutMs, environment())
        .ok();
}
