#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>

class QSystemTrayIcon;

// The program's icon in the desktop's notification area: added once, its image switched in place,
// removed at exit. Clicks arrive as signals with the cursor position.
class NotificationIcon : public QObject
{
    Q_OBJECT

public:
    explicit NotificationIcon(QObject* parent = nullptr);

    // Whether the desktop offers a notification area at all.
    static bool isAvailable();

    void add(const QIcon& icon, const QString& toolTip);
    void setIcon(const QIcon& icon);
    void remove();
    // A passing message at the icon, never a box; nothing without a notification area.
    void showMessage(const QString& text);

    bool isShown() const;
    QIcon icon() const;
    QString toolTip() const;

signals:
    void leftClicked(const QPoint& cursorPos);
    void rightClicked(const QPoint& cursorPos);

private:
    QSystemTrayIcon* m_tray;
};
