/*
 * Maps window names to functions that show the windows. add() stores a function only under a name
 * from names(), the widget overload wrapping bringUp() in one, and show() looks the name up and
 * calls it. Adding a name twice keeps the later function.
 */
#include "ui/WindowDirectory.h"

#include <QWidget>

#include <utility>

void bringUp(QWidget* window)
{
    if (window == nullptr) {
        return;
    }
    // Only the minimised flag is cleared, so a maximised window stays maximised.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

const QStringList& WindowDirectory::names()
{
    static const QStringList known{QStringLiteral("main"), QStringLiteral("logview"),
                                   QStringLiteral("statistik"), QStringLiteral("mysql"),
                                   QStringLiteral("info")};
    return known;
}

void WindowDirectory::add(const QString& name, const std::function<void()>& show)
{
    if (isKnown(name)) {
        m_windows.insert(name, show);
    }
}

void WindowDirectory::add(const QString& name, QWidget* window)
{
    // Only the pointer is captured: the widget must still exist whenever show() is called for it.
    add(name, [window] { bringUp(window); });
}

bool WindowDirectory::show(const QString& name) const
{
    const auto found = m_windows.constFind(name.isEmpty() ? names().first() : name);
    if (found == m_windows.constEnd()) {
        return false;
    }
    found.value()();
    return true;
}
