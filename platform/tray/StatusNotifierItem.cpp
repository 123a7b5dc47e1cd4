/*
 * Exports the tray item on the session bus and turns a host's calls back into Qt signals.
 * publish() puts the item and its menu on their paths and then claims the service name; withdraw()
 * undoes this, at the latest in the destructor. The setters may run before or after publish():
 * they store the new state and, except for the menu, emit a signal telling hosts to read it again.
 * A click comes in the other direction, as Activate or ContextMenu with a position, and leaves as
 * activated or contextMenuRequested.
 */
#include "platform/tray/StatusNotifierItem.h"

#include "platform/tray/DBusMenuExporter.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QMenu>
#include <QMetaProperty>

namespace {

// Makes each item's bus name differ within the process: in process 4321 the second item is called
// org.kde.StatusNotifierItem-4321-2.
int itemsMade = 0;

} // namespace

StatusNotifierItem::StatusNotifierItem(const QDBusConnection& bus, const QString& id, QObject* parent)
    : QObject(parent), m_bus(bus), m_id(id), m_serviceName(QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                                                               .arg(QCoreApplication::applicationPid())
                                                               .arg(++itemsMade))
{
    registerNotificationDBusTypes();
}

StatusNotifierItem::~StatusNotifierItem()
{
    withdraw();
}

bool StatusNotifierItem::publish()
{
    if (m_published) {
        return true;
    }
    if (!m_bus.isConnected()) {
        return false;
    }
    // Slots and signals go on the bus only if marked Q_SCRIPTABLE, which keeps activated and
    // contextMenuRequested inside the program.
    const auto exportAll = QDBusConnection::ExportScriptableContents | QDBusConnection::ExportAllProperties;
    if (!m_bus.registerObject(ObjectPath, this, exportAll)) {
        return false;
    }
    // A refusal at any step takes back the earlier ones, so false leaves nothing exported and
    // publish() can be tried again.
    if (m_menu != nullptr && !m_bus.registerObject(MenuPath, m_menu, exportAll)) {
        m_bus.unregisterObject(ObjectPath);
        return false;
    }
    // The name comes last: a host that sees it appear can already read the item and its menu.
    if (!m_bus.registerService(m_serviceName)) {
        m_bus.unregisterObject(MenuPath);
        m_bus.unregisterObject(ObjectPath);
        return false;
    }
    m_published = true;
    return true;
}

void StatusNotifierItem::withdraw()
{
    if (!m_published) {
        return;
    }
    m_bus.unregisterService(m_serviceName);
    m_bus.unregisterObject(MenuPath);
    m_bus.unregisterObject(ObjectPath);
    m_published = false;
}

// GNOME's AppIndicator extension forgets what its first GetAll read when its look at the item's
// name answers after that (this item answers quickly); it then cannot read Id and Menu afresh and
// drops the item. Its proxy takes the values back from this signal.
void StatusNotifierItem::announceProperties()
{
    if (!m_published) {
        return;
    }
    QVariantMap properties;
    const QMetaObject* meta = metaObject();
    // Starting at propertyOffset() leaves out objectName, which belongs to QObject and not to the
    // protocol.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        properties.insert(QString::fromLatin1(property.name()), property.read(this));
    }
    QDBusMessage changed = QDBusMessage::createSignal(
        ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    // The signal carries the interface, the changed values and the names of properties without a
    // value; the last list is empty because every value is sent along.
    changed << QStringLiteral("org.kde.StatusNotifierItem") << properties << QStringList();
    m_bus.send(changed);
}

void StatusNotifierItem::setTitle(const QString& title)
{
    m_title = title;
    emit NewTitle();
}

void StatusNotifierItem::setIcon(const QIcon& icon)
{
    m_pixmaps = sniPixmaps(icon);
    emit NewIcon();
}

void StatusNotifierItem::setToolTip(const QString& toolTip)
{
    m_toolTip = toolTip;
    emit NewToolTip();
}

void StatusNotifierItem::setMenu(QMenu* menu)
{
    delete m_menu;
    m_menu = menu != nullptr ? new DBusMenuExporter(menu, this) : nullptr;
    // Before publish() there is nothing to swap on the bus, as publish() exports whatever menu is
    // set by then. Afterwards the path has to be moved to the new exporter here, or left free for
    // a null menu.
    if (m_published) {
        m_bus.unregisterObject(MenuPath);
        if (m_menu != nullptr) {
            m_bus.registerObject(MenuPath, m_menu,
                                 QDBusConnection::ExportScriptableContents |
                                     QDBusConnection::ExportAllProperties);
        }
    }
}

SniToolTip StatusNotifierItem::toolTip() const
{
    return SniToolTip{QString(), m_pixmaps, m_toolTip, QString()};
}

QDBusObjectPath StatusNotifierItem::menu() const
{
    // The protocol's "no menu" path, which hosts know.
    return QDBusObjectPath(m_menu != nullptr ? MenuPath : QStringLiteral("/NO_DBUSMENU"));
}

void StatusNotifierItem::Activate(int x, int y)
{
    emit activated(QPoint(x, y));
}

// Does nothing, but has to exist: a host calling a missing method would get a D-Bus error back.
void StatusNotifierItem::SecondaryActivate(int x, int y)
{
    Q_UNUSED(x);
    Q_UNUSED(y);
}

void StatusNotifierItem::ContextMenu(int x, int y)
{
    emit contextMenuRequested(QPoint(x, y));
}

void StatusNotifierItem::Scroll(int delta, const QString& orientation)
{
    Q_UNUSED(delta);
    Q_UNUSED(orientation);
}
