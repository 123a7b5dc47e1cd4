#pragma once

#include "tests/e2e/Command.h"
#include "tests/e2e/Desktop.h"
#include "tests/e2e/Program.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QThread>

// Where a user finds things on the program's windows.
namespace ProgramWindows {

inline const QString MainTitle = QStringLiteral("zvl - Zorvel");
inline const QString BoxTitle = QStringLiteral("Zorvel");
inline const QString LogViewTitle = QStringLiteral("Logdatei-Betrachter");

// Centres of the buttons in the main window's client area (the bottom panel starts at y 103).
constexpr QPoint StartButton(32 + 37, 103 + 24 + 12);
constexpr QPoint StoppButton(232 + 37, 103 + 24 + 12);
// In the log viewer, from its bottom edge: the button row 16 px into the 80 px panel.
constexpr int LogViewPanelHeight = 80;
constexpr QPoint AllesButtonInPanel(344 + 37, 16 + 12);
// pMark in the viewer's bottom panel.
constexpr QRect MarkPanelInPanel(8, 8, 177, 25);

// The icon as drawn, once it has stopped changing (it is painted after being embedded).
inline QImage steadyIcon(const Desktop& desktop, qint64 pid)
{
    QImage last;
    QImage settled;
    waitUntil(
        [&] {
            const QImage now = desktop.grab(desktop.trayIconOf(pid));
            const bool same = !now.isNull() && now == last;
            last = now;
            if (same) {
                settled = now;
            }
            return same;
        },
        10000, 200);
    return settled;
}

inline QImage icon(const Desktop& desktop, qint64 pid)
{
    return desktop.grab(desktop.trayIconOf(pid));
}

inline WindowId shownWindow(const Desktop& desktop, qint64 pid, const QString& title)
{
    const QList<WindowId> windows = desktop.shownWindowsTitled(pid, title);
    return windows.isEmpty() ? 0 : windows.first();
}

inline bool clickIcon(const Desktop& desktop, qint64 pid, int button)
{
    const WindowId iconWindow = desktop.trayIconOf(pid);
    const QRect place = desktop.geometry(iconWindow);
    return iconWindow != 0 &&
           desktop.click(iconWindow, QPoint(place.width() / 2, place.height() / 2), button);
}

// A second start, started beside the running `first`: it ends at once, cleanly, and the running
// one brings up its main window. Empty, or what went wrong.
inline QString secondStartHandsOver(const Desktop& desktop, Program& second, const Program& first)
{
    if (!second.startBeside(first)) {
        return QStringLiteral("the second start did not start: ") + QString::fromLocal8Bit(second.output());
    }
    if (!second.waitForExit(20000)) {
        return QStringLiteral("the second start does not end");
    }
    if (!second.exitedCleanly()) {
        return QStringLiteral("the second start failed: ") + QString::fromLocal8Bit(second.output());
    }
    if (!waitUntil([&] { return shownWindow(desktop, first.pid(), MainTitle) != 0; }, 5000)) {
        return QStringLiteral("the running program does not bring up its main window");
    }
    return {};
}

} // namespace ProgramWindows
