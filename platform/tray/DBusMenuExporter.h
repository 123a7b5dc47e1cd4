/*
 * Declares an object that answers a panel's D-Bus calls about a QMenu and signals changes back to
 * it. Calls and signals name an entry by an integer id, never by pointer, so m_actions and m_ids
 * hold the two directions of one mapping and have to change together. Layouts and property lists
 * travel as the structs of DBusTypes.h, whose types must be registered with Qt DBus first.
 */
#pragma once

#include "platform/tray/DBusTypes.h"

#include <QDBusContext>
#include <QDBusVariant>
#include <QHash>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;

// A menu offered to the desktop's panel over the menu protocol hosts of notification-area items
// read (com.canonical.dbusmenu): the panel draws the entries itself and sends back the clicks.
class DBusMenuExporter : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    explicit DBusMenuExporter(QMenu* menu, QObject* parent = nullptr);

    // The label a panel shows: the mnemonic marked with "_" instead of "&".
    static QString labelOf(const QString& text);

    uint version() const { return 3; }
    QString textDirection() const;
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public slots:
    // Qt DBus sends the return value as the first output and a non-const reference as the next, so
    // the caller receives the uint and then `layout`.
    Q_SCRIPTABLE uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                DBusMenuLayoutItem& layout);
    Q_SCRIPTABLE DBusMenuItemPropertiesList GetGroupProperties(const QList<int>& ids,
                                                               const QStringList& propertyNames);
    Q_SCRIPTABLE QDBusVariant GetProperty(int id, const QString& name);
    Q_SCRIPTABLE void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    Q_SCRIPTABLE QList<int> EventGroup(const DBusMenuEventList& events);
    Q_SCRIPTABLE bool AboutToShow(int id);
    Q_SCRIPTABLE QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

signals:
    Q_SCRIPTABLE void ItemsPropertiesUpdated(const DBusMenuItemPropertiesList& updatedProps,
                                             const DBusMenuItemKeysList& removedProps);
    Q_SCRIPTABLE void LayoutUpdated(uint revision, int parent);
    Q_SCRIPTABLE void ItemActivationRequested(int id, uint timestamp);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int idOf(QAction* action);
    QAction* actionOf(int id) const;
    QMenu* menuOf(int id) const;
    QVariantMap propertiesOf(int id, const QStringList& names) const;
    DBusMenuLayoutItem layoutOf(int id, int depth, const QStringList& names);
    void watch(QMenu* menu);
    void propertiesChanged(QAction* action);
    bool clicked(int id, const QString& eventId);

    QPointer<QMenu> m_menu;
    // The QPointer turns null when its action is destroyed, so an id found here may still lead to
    // no action.
    QHash<int, QPointer<QAction>> m_actions;
    // The keys are plain pointers that do not notice a destroyed action: compare them, but do not
    // dereference them.
    QHash<QAction*, int> m_ids;
    // Starts at 1 because the protocol keeps id 0 for the root of the menu.
    int m_nextId = 1;
    uint m_revision = 1;
};
