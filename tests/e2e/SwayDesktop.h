#pragma once

#include "tests/e2e/Desktop.h"
#include "tests/e2e/DesktopUser.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QString>

#include <memory>

// A message as the notification service (mako) holds it.
struct ShownMessage
{
    QString appName;
    QString appIcon;
    QString summary;
    QString body;
};

// A headless sway run as `nobody`, with waybar's tray module as the panel (alone on a bar of
// known height at the top), mako as the notification service, and a virtual pointer of the
// tests' own for the clicks a person would make.
class SwayDesktop
{
public:
    static constexpr int Width = 1024;
    static constexpr int Height = 768;
    static constexpr int BarHeight = 30;
    // The bar's colour, so that what the panel draws stands out.
    static inline const QColor BarColour{0x20, 0x20, 0x20};

    explicit SwayDesktop(QString busAddress);
    ~SwayDesktop();

    // waybar's bar and style in place of the tray alone; before start().
    void setPanelConfig(QByteArray config, QByteArray style);
    // Starts sway and the pointer; empty, or why the desktop cannot be had here.
    QString start();
    // A desktop for the program: the compositor's socket.
    Desktop desktop() const;

    // waybar (its tray is also the StatusNotifierWatcher); empty, or what went wrong.
    QString startPanel();
    // The panel dies at once, as in a crash.
    void killPanel();
    QString startNotifications();

    // The top-level windows sway shows of process `pid` titled `title`.
    int countShownTitled(qint64 pid, const QString& title) const;
    // The whole output; a null image when grim fails.
    QImage screenshot() const;
    bool move(QPoint at);
    bool click(QPoint at, const QString& button = QStringLiteral("left"), int count = 1);

    // The messages mako shows now.
    QList<ShownMessage> messages() const;
    // The user chose the action `key` of the last message (makoctl invoke).
    bool invoke(const QString& key) const;
    // What sway, waybar and mako wrote, for failure messages.
    QString logs() const;

private:
    QJsonObject tree() const;
    bool pointer(const QString& command);

    QString m_busAddress;
    QByteArray m_panelConfig;
    QByteArray m_panelStyle;
    DesktopUser m_user;
    QProcessEnvironment m_env;
    std::unique_ptr<QProcess> m_sway;
    std::unique_ptr<QProcess> m_panel;
    std::unique_ptr<QProcess> m_notifications;
    QProcess m_pointer;
    QString m_display;
};
