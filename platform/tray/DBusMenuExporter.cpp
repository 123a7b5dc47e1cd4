/*
 * Offers a QMenu to a panel over D-Bus, with integer ids standing for its actions. The panel calls
 * GetLayout(), where layoutOf() walks the menu and idOf() gives out ids; later calls name entries
 * by those ids, and actionOf() and menuOf() lead back to the Qt objects. In the other direction,
 * eventFilter() turns changes in the watched menus into LayoutUpdated or ItemsPropertiesUpdated.
 * Id 0 is the root menu, which has no action of its own, so the methods treat it apart.
 */
#include "platform/tray/DBusMenuExporter.h"

#include <QAction>
#include <QActionEvent>
#include <QActionGroup>
#include <QGuiApplication>
#include <QMenu>
#include <QMetaObject>

namespace {

// Entries whose properties are left out take the protocol's defaults.
QVariantMap allProperties(const QAction* action)
{
    QVariantMap props;
    if (action->isSeparator()) {
        props.insert(QStringLiteral("type"), QStringLiteral("separator"));
    } else {
        props.insert(QStringLiteral("label"), DBusMenuExporter::labelOf(action->text()));
    }
    if (!action->isEnabled()) {
        props.insert(QStringLiteral("enabled"), false);
    }
    if (!action->isVisible()) {
        props.insert(QStringLiteral("visible"), false);
    }
    if (action->isCheckable()) {
        // Only an exclusive group makes a radio entry; a checkable action in a non-exclusive group
        // is shown as a checkmark.
        props.insert(QStringLiteral("toggle-type"),
                     action->actionGroup() != nullptr && action->actionGroup()->isExclusive()
                         ? QStringLiteral("radio")
                         : QStringLiteral("checkmark"));
        props.insert(QStringLiteral("toggle-state"), action->isChecked() ? 1 : 0);
    }
    if (action->menu() != nullptr) {
        props.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    }
    return props;
}

QVariantMap only(const QVariantMap& props, const QStringList& names)
{
    // An empty list asks for all properties, not for none.
    if (names.isEmpty()) {
        return props;
    }
    QVariantMap chosen;
    for (const QString& name : names) {
        if (props.contains(name)) {
            chosen.insert(name, props.value(name));
        }
    }
    return chosen;
}

} // namespace

DBusMenuExporter::DBusMenuExporter(QMenu* menu, QObject* parent) : QObject(parent), m_menu(menu)
{
    // The menu's structures must be known to QtDBus before the first call is answered with one.
    registerNotificationDBusTypes();
    watch(menu);
}

// Turns Qt's mnemonic marks into the protocol's, where "_" marks the mnemonic and "__" is a
// literal underscore. "R&&D_x &Quit" becomes "R&D__x _Quit".
QString DBusMenuExporter::labelOf(const QString& text)
{
    QString label;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('&')) {
            // "&&" is a literal ampersand; a lone "&" marks the mnemonic.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                label += QLatin1Char('&');
                // Skips the second ampersand, which would otherwise be read as a mnemonic mark.
                ++i;
            } else {
                label += QLatin1Char('_');
            }
        } else if (c == QLatin1Char('_')) {
            label += QStringLiteral("__");
        } else {
            label += c;
        }
    }
    return label;
}

QString DBusMenuExporter::textDirection() const
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                 : QStringLiteral("ltr");
}

// Goes down through all submenus, as each QMenu gets the events for its own actions only. Watching
// a menu again is harmless: Qt keeps one entry per filter object.
void DBusMenuExporter::watch(QMenu* menu)
{
    if (menu == nullptr) {
        return;
    }
    menu->installEventFilter(this);
    for (QAction* action : menu->actions()) {
        watch(action->menu());
    }
}

bool DBusMenuExporter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ActionAdded:
        // An added entry may bring a submenu with it, whose changes would go unnoticed without a
        // filter there.
        watch(static_cast<QActionEvent*>(event)->action()->menu());
        [[fallthrough]];
    case QEvent::ActionRemoved:
        // One update for the whole menu: it is small, and panels re-read what they show.
        emit LayoutUpdated(++m_revision, 0);
        break;
    case QEvent::ActionChanged:
        propertiesChanged(static_cast<QActionEvent*>(event)->action());
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// A changed entry's text or state goes out as its properties; those back at their default are
// named as removed, so the panel drops what it held.
void DBusMenuExporter::propertiesChanged(QAction* action)
{
    // An action without an id has not been part of any layout handed out, so there is nothing a
    // panel could have to update.
    const auto found = m_ids.constFind(action);
    if (found == m_ids.constEnd()) {
        return;
    }
    const QVariantMap props = allProperties(action);
    QStringList gone;
    // For an entry enabled again, allProperties() leaves "enabled" out, so it lands in this list
    // and the panel returns to the default, true. A property newly added to allProperties()
    // belongs here too.
    for (const char* name :
         {"label", "type", "enabled", "visible", "toggle-type", "toggle-state", "children-display"}) {
        if (!props.contains(QLatin1String(name))) {
            gone << QLatin1String(name);
        }
    }
    emit ItemsPropertiesUpdated({{*found, props}}, {{*found, gone}});
}

// An id, once given, is not reused, so a panel with an old layout cannot hit a different entry.
// The address alone does not identify an action, since a new one can get that of a deleted one;
// m_actions must still hold this action under the id, or it gets a new one.
int DBusMenuExporter::idOf(QAction* action)
{
    const auto found = m_ids.constFind(action);
    if (found != m_ids.constEnd() && m_actions.value(*found) == action) {
        return *found;
    }
    const int id = m_nextId++;
    m_ids.insert(action, id);
    m_actions.insert(id, action);
    return id;
}

QAction* DBusMenuExporter::actionOf(int id) const
{
    // An unknown id gives null, and callers have to check for it.
    return m_actions.value(id).data();
}

QMenu* DBusMenuExporter::menuOf(int id) const
{
    if (id == 0) {
        return m_menu.data();
    }
    const QAction* action = actionOf(id);
    return action != nullptr ? action->menu() : nullptr;
}

QVariantMap DBusMenuExporter::propertiesOf(int id, const QStringList& names) const
{
    if (id == 0) {
        return only({{QStringLiteral("children-display"), QStringLiteral("submenu")}}, names);
    }
    const QAction* action = actionOf(id);
    return action != nullptr ? only(allProperties(action), names) : QVariantMap();
}

// A negative depth takes the whole tree, 0 the entry alone. With depth 1 the direct children are
// called with 0 and come back without children of their own. Ids are given out on the way, which
// is how a panel learns them.
DBusMenuLayoutItem DBusMenuExporter::layoutOf(int id, int depth, const QStringList& names)
{
    DBusMenuLayoutItem item{id, propertiesOf(id, names), {}};
    const QMenu* menu = menuOf(id);
    if (menu == nullptr || depth == 0) {
        return item;
    }
    for (QAction* action : menu->actions()) {
        item.children.append(layoutOf(idOf(action), depth < 0 ? depth : depth - 1, names));
    }
    return item;
}

uint DBusMenuExporter::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                 DBusMenuLayoutItem& layout)
{
    // The root passes without an action. The value returned after an error reply does not reach
    // the caller; it only satisfies the signature.
    if (parentId != 0 && actionOf(parentId) == nullptr) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no menu entry %1").arg(parentId));
        return m_revision;
    }
    layout = layoutOf(parentId, recursionDepth, propertyNames);
    return m_revision;
}

DBusMenuItemPropertiesList DBusMenuExporter::GetGroupProperties(const QList<int>& ids,
                                                                const QStringList& propertyNames)
{
    DBusMenuItemPropertiesList found;
    for (const int id : ids) {
        // Ids not known are left out, so one outdated id does not spoil the answer for the others.
        if (id == 0 || actionOf(id) != nullptr) {
            found.append({id, propertiesOf(id, propertyNames)});
        }
    }
    return found;
}

QDBusVariant DBusMenuExporter::GetProperty(int id, const QString& name)
{
    const QVariantMap props = propertiesOf(id, {name});
    if (!props.contains(name)) {
        sendErrorReply(QDBusError::InvalidArgs,
                       QStringLiteral("entry %1 has no property %2").arg(id).arg(name));
        return QDBusVariant(QVariant(0));
    }
    return QDBusVariant(props.value(name));
}

// False means only that the id is unknown. Other events, and clicks on entries that cannot be
// triggered, are accepted without effect.
bool DBusMenuExporter::clicked(int id, const QString& eventId)
{
    QAction* action = actionOf(id);
    if (id != 0 && action == nullptr) {
        return false;
    }
    // The panel may act on a layout that is out of date, so the entry's present state decides
    // here.
    if (eventId == QLatin1String("clicked") && action != nullptr && action->isEnabled() &&
        action->menu() == nullptr && !action->isSeparator()) {
        // After the reply: the entry may open a window or end the program.
        QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
    }
    return true;
}

void DBusMenuExporter::Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp)
{
    Q_UNUSED(data);
    Q_UNUSED(timestamp);
    if (!clicked(id, eventId)) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no menu entry %1").arg(id));
    }
}

QList<int> DBusMenuExporter::EventGroup(const DBusMenuEventList& events)
{
    // Known entries are still handled when others in the group fail; only the failed ids are
    // returned.
    QList<int> idErrors;
    for (const DBusMenuEvent& event : events) {
        if (!clicked(event.id, event.eventId)) {
            idErrors.append(event.id);
        }
    }
    return idErrors;
}

bool DBusMenuExporter::AboutToShow(int id)
{
    Q_UNUSED(id);
    // The entries never change when shown, so the panel need not read them again.
    return false;
}

QList<int> DBusMenuExporter::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
{
    // The result, the ids needing an update, stays empty as in AboutToShow(); unknown ids go out
    // through idErrors.
    for (const int id : ids) {
        if (id != 0 && actionOf(id) == nullptr) {
            idErrors.append(id);
        }
    }
    return {};
}
