#pragma once

#include "tests/e2e/Desktop.h"
#include "tests/e2e/DesktopUser.h"
#include "tests/support/PrivateBus.h"

#include <QDBusConnection>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QString>

#include <memory>

// GNOME Shell headless on Wayland, run as `nobody` on the private session bus, with the
// AppIndicator extension switched on through a dconf database compiled beforehand and GNOME's
// own notification service started by hand. Clicks go through one RemoteDesktop session,
// screenshots and the window list through the shell's own interfaces on that bus.
class GnomeDesktop
{
public:
    static constexpr int Width = 1024;
    static constexpr int Height = 768;
    static constexpr int TopBarHeight = 30;

    explicit GnomeDesktop(const PrivateBus& bus);
    ~GnomeDesktop();

    // Starts the shell, its notification service and the pointer; empty, or why not here.
    QString start();
    Desktop desktop() const;

    // Switches the AppIndicator extension, and with it the notification area, on or off; empty,
    // or what went wrong.
    QString switchPanel(bool on);

    // Windows the shell lists with this whole title.
    int countShownTitled(const QString& title) const;
    QImage screenshot() const;
    bool move(QPoint at);
    // Presses and releases `button` (BTN_LEFT, BTN_RIGHT) `count` times at `at`.
    bool click(QPoint at, int button, int count = 1);
    QString logs() const;

private:
    QString startShell();
    bool pointerCall(const QString& method, const QVariantList& args);

    const PrivateBus& m_bus;
    PrivateBus m_systemBus{true};
    DesktopUser m_user;
    QProcessEnvironment m_env;
    std::unique_ptr<QProcess> m_shell;
    std::unique_ptr<QProcess> m_notifications;
    std::unique_ptr<QProcess> m_settings;
    QDBusConnection m_connection;
    QString m_session;
};
