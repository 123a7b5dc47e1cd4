#pragma once

#include "core/status/StatusState.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

// The running program's status over the session bus, for `zvl status`: read whole once, then kept
// up to date from its PropertiesChanged, so that following it costs the program one signal a
// second and no answer. Read anew when another program takes the name.
class StatusBusClient : public QObject
{
    Q_OBJECT

public:
    StatusBusClient(QDBusConnection bus, QString logFile, int timeoutMs = 2000, QObject* parent = nullptr);

    // Nothing when no program runs for this log, or it did not answer within the timeout.
    std::optional<StatusState> status();

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);
    void ownerChanged();

private:
    enum class Known { Nothing, OtherLog, Properties };

    void readAll();

    QDBusConnection m_bus;
    const QString m_logFile;
    const int m_timeoutMs;
    QDBusServiceWatcher m_owner;
    Known m_known = Known::Nothing;
    QVariantMap m_properties;
};
