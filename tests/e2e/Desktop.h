#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

using WindowId = quint64;

// One private X display with a notification area (from the desktop fixture), and what a user
// does on it: look at windows and icons, click, type.
class Desktop
{
public:
    // The display the fixture started for this scenario (E2E_DESKTOP_ENV names its file).
    static Desktop fromEnvironment();

    // Empty when the desktop is there; otherwise why not.
    QString unavailableReason() const { return m_unavailable; }
    // Empty unless the desktop was started but is unfit for a scenario (a fault of the harness).
    QString brokenReason() const { return m_broken; }
    QString display() const { return m_display; }
    // An environment for X clients on this display.
    QProcessEnvironment environment() const;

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

    QString m_display;
    QString m_unavailable;
    QString m_broken;
};
