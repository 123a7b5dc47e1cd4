#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Shows the window normal, raised and active: un-minimised when the window manager minimised it
// (Qt still counts such a window as visible, so show() alone leaves it an icon), and on the
// desktop the user is on. Does nothing for none.
void bringUp(QWidget* window);

// The program's windows by the names a user gives them on the command line (`zvl --show NAME`),
// and the one way every request to show one of them goes.
class WindowDirectory
{
public:
    // main, logview, statistik, mysql, info: in the order `--help` lists them.
    static const QStringList& names();
    static bool isKnown(const QString& name) { return names().contains(name); }

    // How the window named is brought up; a name not known is refused.
    void add(const QString& name, const std::function<void()>& show);
    void add(const QString& name, QWidget* window);

    // Brings the window up; false for a name not known or not added. Empty is the main window.
    bool show(const QString& name) const;

private:
    QHash<QString, std::function<void()>> m_windows;
};
