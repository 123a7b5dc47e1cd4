#pragma once

#include "core/status/StatusFields.h"
#include "core/status/StatusState.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QSet>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The running program's status on the session bus under its application id: the values of
// `zvl status --format json` as properties (StatusProperties), PropertiesChanged at most once a
// second while they change, and ShowWindow(name), which hands the name to `showWindow`. Every
// answer is made from what the last tick set; nothing waits.
// PropertiesChanged goes out only while a client that has read a property (Get or GetAll, as
// every client learning the values first does) is still on the bus: with none, the second's
// signal would cost the most of a tick for nobody.
class StatusBusObject : public QDBusVirtualObject
{
    Q_OBJECT

public:
    using ShowWindow = std::function<bool(const QString& name)>;
    // Keys with their bus values.
    using Changes = QList<std::pair<QString, QVariant>>;

    StatusBusObject(QDBusConnection bus, QString logFile, ShowWindow showWindow, QObject* parent = nullptr);
    ~StatusBusObject() override;

    // False when the name or the object could not be had (another program of this user holds it).
    bool registered() const { return m_registered; }
    // Whether a client that read the properties is on the bus, so that changes are announced.
    bool announcing() const { return !m_readers.isEmpty(); }
    void setStatus(StatusState state);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private slots:
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    void noteReader(const QString& uniqueName);
    void publish();
    // The keys changed since PropertiesChanged last said them, which then count as said.
    Changes takeChanges();
    // The properties of the last status set, made when first asked for.
    const QVariantMap& current() const;
    QDBusMessage propertiesReply(const QDBusMessage& message) const;

    QDBusConnection m_bus;
    const QString m_logFile;
    ShowWindow m_showWindow;
    bool m_registered = false;
    StatusState m_state;
    // A status unchanged from the last costs nothing: the ticks while idle.
    mutable bool m_stale = false;
    bool m_changed = false;        // since PropertiesChanged last looked
    mutable QVariantMap m_current; // what Get and GetAll answer
    // What PropertiesChanged last said, as the keys are made from it.
    std::vector<StatusFields::Field> m_announcedFields;
    std::vector<StatusFields::Field> m_fields; // what takeChanges makes, kept for its room
    std::vector<PlanFigures> m_announcedPlans;
    QString m_announcedPlansText;
    // Armed by a changed status, so that it fires in the tick's own wakeup, not one of its own.
    QTimer m_announce;
    QElapsedTimer m_sinceAnnounced;
    // Unique names of the clients that read the properties and have not left the bus.
    QSet<QString> m_readers;
};
