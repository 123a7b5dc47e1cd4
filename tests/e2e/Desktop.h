#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

using WindowId = quint64;

// A Wayland compositor's top-level window, as its scene graph lists it.
struct WaylandWindow
{
    QString title;
    qint64 pid = 0;
    QRect place;
};

// One private desktop from the desktop fixture, and what a user does on it: an X display (with or
// without an X11 notification area) where windows and icons are looked at, clicked and typed to,
// or a headless Wayland compositor whose windows are listed and photographed.
class Desktop
{
public:
    // The display the fixture started for this scenario (E2E_DESKTOP_ENV names its file).
    static Desktop fromEnvironment();
    // A Wayland compositor the scenario started itself: its socket's full path and runtime folder.
    static Desktop wayland(const QString& display, const QString& runtime);

    // Empty when the desktop is there; otherwise why not.
    QString unavailableReason() const { return m_unavailable; }
    // Empty unless the desktop was started but is unfit for a scenario (a fault of the harness).
    QString brokenReason() const { return m_broken; }
    QString display() const { return m_display; }
    bool isWayland() const { return !m_waylandDisplay.isEmpty(); }
    // The Qt platform a program on this desktop gets.
    QString platform() const { return isWayland() ? QStringLiteral("wayland") : QStringLiteral("xcb"); }
    // An environment for clients of this desktop (X or Wayland).
    QProcessEnvironment environment() const;

    // Wayland: the top-level windows the compositor shows.
    QList<WaylandWindow> waylandWindows() const;
    // Shown windows of process `pid` whose whole title is `title`, on either kind of desktop.
    int countShownTitled(qint64 pid, const QString& title) const;

    // The icon windows embedded in the notification area, of any program.
    QList<WindowId> trayIconWindows() const;
    // The notification-area icon of process `pid`, or 0.
    WindowId trayIconOf(qint64 pid) const;
    // Viewable windows of process `pid` other than its notification-area icon.
    QList<WindowId> shownWindowsOf(qint64 pid) const;
    // Viewable windows of process `pid` whose whole title is `title`.
    QList<WindowId> shownWindowsTitled(qint64 pid, const QString& title) const;

    // The window's place on the screen.
    QRect geometry(WindowId window) const;
    // Presses and releases `button` (1 left, 3 right) at a point relative to the window.
    bool click(WindowId window, QPoint offset, int button = 1) const;
    // Moves the pointer to a point relative to the window and leaves it resting there.
    bool hover(WindowId window, QPoint offset) const;
    // Gives the window the keyboard focus and types the key (an X key name: "Return", "l").
    bool key(WindowId window, const QString& keyName) const;
    // Types a key to whatever holds the keyboard (a popup menu grabs it).
    bool key(const QString& keyName) const;

    // The window's pixels as the X server holds them.
    QImage grab(WindowId window) const;
    // The whole screen into `path` (PNG), for a person to look at.
    bool screenshot(const QString& path) const;

private:
    QList<WindowId> search(const QStringList& args) const;
    QList<WindowId> windowsInTray() const;
    qint64 pidOf(WindowId window) const;
    QString xdotool(const QStringList& args, bool* ok = nullptr) const;
    bool waylandScreenshot(const QString& path) const;

    QString m_display;
    QString m_waylandDisplay;
    QString m_waylandRuntime;
    QString m_unavailable;
    QString m_broken;
};
