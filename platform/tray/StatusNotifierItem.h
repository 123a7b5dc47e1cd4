#pragma once

#include "platform/tray/DBusTypes.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QIcon>
#include <QObject>
#include <QPoint>

class DBusMenuExporter;
class QMenu;

// The program's item for panels that speak the StatusNotifierItem protocol (KDE, GNOME with its
// AppIndicator extension, Xfce, LXQt, waybar...): exported on the bus under a name of its own,
// with the menu beside it. Registering it with a watcher is left to the caller.
class StatusNotifierItem : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ emptyText)
    Q_PROPERTY(QString IconName READ emptyText)
    Q_PROPERTY(SniPixmapList IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyText)
    Q_PROPERTY(SniPixmapList OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ emptyText)
    Q_PROPERTY(SniPixmapList AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ emptyText)
    Q_PROPERTY(SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)

public:
    static inline const QString ObjectPath = QStringLiteral("/StatusNotifierItem");
    static inline const QString MenuPath = QStringLiteral("/MenuBar");

    StatusNotifierItem(const QDBusConnection& bus, const QString& id, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Takes the item's name and path on the bus; false when the bus refuses them.
    bool publish();
    // Gives both up again: hosts drop the item.
    void withdraw();
    bool isPublished() const { return m_published; }
    // The bus name a watcher is told.
    QString serviceName() const { return m_serviceName; }
    // Sends every property once more as changed, for a host that read the item while the
    // watcher was still taking it.
    void announceProperties();

    void setTitle(const QString& title);
    void setIcon(const QIcon& icon);
    void setToolTip(const QString& toolTip);
    // Exported as the item's menu; without one, hosts ask for ContextMenu.
    void setMenu(QMenu* menu);

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return m_id; }
    QString title() const { return m_title; }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString emptyText() const { return {}; }
    SniPixmapList iconPixmap() const { return m_pixmaps; }
    SniPixmapList noPixmaps() const { return {}; }
    SniToolTip toolTip() const;
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const;

public slots:
    Q_SCRIPTABLE void Activate(int x, int y);
    Q_SCRIPTABLE void SecondaryActivate(int x, int y);
    Q_SCRIPTABLE void ContextMenu(int x, int y);
    Q_SCRIPTABLE void Scroll(int delta, const QString& orientation);

signals:
    Q_SCRIPTABLE void NewTitle();
    Q_SCRIPTABLE void NewIcon();
    Q_SCRIPTABLE void NewToolTip();
    Q_SCRIPTABLE void NewStatus(const QString& status);

    // For the program, not the bus.
    void activated(const QPoint& cursorPos);
    void contextMenuRequested(const QPoint& cursorPos);

private:
    QDBusConnection m_bus;
    QString m_id;
    QString m_serviceName;
    QString m_title;
    QString m_toolTip;
    SniPixmapList m_pixmaps;
    DBusMenuExporter* m_menu = nullptr;
    bool m_published = false;
};
