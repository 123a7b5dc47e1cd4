#pragma once

#include "core/status/StatusState.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <optional>

// The running program's status on the session bus under its application id: the values of
// `zvl status --format json` as properties (StatusProperties), PropertiesChanged at most once a
// second while they change, and ShowWindow(name), which hands the name to `showWindow`. Every
// answer is made from what the last tick set; nothing waits.
class StatusBusObject : public QDBusVirtualObject
{
    Q_OBJECT

public:
    using ShowWindow = std::function<bool(const QString& name)>;

    StatusBusObject(QDBusConnection bus, QString logFile, ShowWindow showWindow, QObject* parent = nullptr);
    ~StatusBusObject() override;

    // False when the name or the object could not be had (another program of this user holds it).
    bool registered() const { return m_registered; }
    void setStatus(const StatusState& state);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    void publish();
    QDBusMessage propertiesReply(const QDBusMessage& message) const;

    QDBusConnection m_bus;
    const QString m_logFile;
    ShowWindow m_showWindow;
    bool m_registered = false;
    QVariantMap m_current;   // what Get and GetAll answer
    QVariantMap m_announced; // what PropertiesChanged last said
    QTimer m_announce;
};
