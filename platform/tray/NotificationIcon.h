#pragma once

#include <QDBusConnection>
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class DesktopNotifications;
class QDBusMessage;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class StatusNotifierItem;

// The program's icon in the desktop's notification area: added once, its image switched in place,
// removed at exit. Clicks arrive as signals with the cursor position.
//
// It goes wherever the desktop has a notification area, and follows it when that changes: a
// StatusNotifierItem panel on the session bus (preferred: it is what current desktops and every
// Wayland session offer), else the X11 system tray. Nothing here waits for the bus: the panel is
// asked, and the icon moves when it answers.
class NotificationIcon : public QObject
{
    Q_OBJECT

public:
    enum class Area { None, StatusNotifier, XEmbed };
    Q_ENUM(Area)

    // `bus` is the session bus the desktop's panel listens on (a disconnected one: X11 tray only).
    explicit NotificationIcon(const QDBusConnection& bus, QObject* parent = nullptr);
    ~NotificationIcon() override;

    // Offered to StatusNotifierItem panels, which draw it themselves. The X11 tray gets no menu:
    // its right click arrives as rightClicked, and the program opens the menu itself.
    void setContextMenu(QMenu* menu);
    // The first look for an area follows once the event loop runs; areaChanged tells its outcome.
    void add(const QIcon& icon, const QString& toolTip, const QString& title);
    void setIcon(const QIcon& icon);
    void remove();
    // A passing message, never a box: the desktop's notification service wherever it is on the
    // bus, else the X11 tray's balloon. False, and nothing shown, where neither is there.
    bool showMessage(const QString& title, const QString& text);
    // Whether a message can offer a choice: only the notification service shows them.
    bool offersChoices() const;
    // As showMessage(), with the choice `label` offered where one can be; `chosen` runs when the
    // user takes it.
    bool showMessage(const QString& title, const QString& text, const QString& label,
                     std::function<void()> chosen);

    // Added and not removed, whether or not an area shows it.
    bool isShown() const { return m_shown; }
    // Where the icon is now.
    Area area() const { return m_area; }
    QIcon icon() const { return m_icon; }
    QString toolTip() const { return m_toolTip; }

signals:
    void leftClicked(const QPoint& cursorPos);
    void rightClicked(const QPoint& cursorPos);
    // After the first look (also when it found none), and whenever the icon moved to another
    // area or lost the last one (Area::None).
    void areaChanged(NotificationIcon::Area area);

private slots:
    void follow();

private:
    void followTray();
    void callWatcher(const QDBusMessage& call, void (NotificationIcon::*answered)(const QDBusMessage&));
    void hostAnswered(const QDBusMessage& reply);
    void registrationAnswered(const QDBusMessage& reply);
    void settleWithoutPanel();
    void moveTo(Area area);
    QSystemTrayIcon* tray();

    QDBusConnection m_bus;
    StatusNotifierItem* m_item = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    DesktopNotifications* m_notifications = nullptr;
    QTimer* m_trayPoll = nullptr;
    QPointer<QMenu> m_menu;
    QIcon m_icon;
    QString m_toolTip;
    bool m_shown = false;
    bool m_settled = false;
    // Counts the looks; an answer to an older one is out of date.
    int m_look = 0;
    Area m_area = Area::None;
};
