#include "core/status/StatusProperties.h"

#include "core/status/StatusFormats.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace StatusProperties {

namespace {

const QString LogFileKey = QStringLiteral("log_file");
// Every plan's figures: a JSON text, since the bus has no null for their figures without value.
const QString PlansKey = QStringLiteral("plans");
const QStringList Nullable{QStringLiteral("allowance_time"), QStringLiteral("allowance_volume"),
                           QStringLiteral("forecast_time"),  QStringLiteral("forecast_volume"),
                           QStringLiteral("daily_time"),     QStringLiteral("daily_volume")};

} // namespace

QVariantMap of(const StatusState& state, const QString& logFile)
{
    QVariantMap properties;
    const QJsonObject object = StatusFormats::jsonObject(state);
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue value = it.value();
        if (value.isArray()) {
            properties.insert(
                it.key(), QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)));
        } else if (value.isBool()) {
            properties.insert(it.key(), value.toBool());
        } else if (value.isDouble()) {
            properties.insert(it.key(), qint64(value.toDouble()));
        } else if (value.isString()) {
            properties.insert(it.key(), value.toString());
        } else if (Nullable.contains(it.key())) {
            properties.insert(it.key(), qint64(-1));
        } else {
            properties.insert(it.key(), QString());
        }
    }
    properties.insert(LogFileKey, logFile);
    return properties;
}

std::optional<StatusState> toState(const QVariantMap& properties)
{
    QJsonObject object;
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        const QVariant& value = it.value();
        if (it.key() == PlansKey) {
            object.insert(it.key(), QJsonDocument::fromJson(value.toString().toUtf8()).array());
        } else if (value.typeId() == QMetaType::Bool) {
            object.insert(it.key(), value.toBool());
        } else if (value.typeId() == QMetaType::QString) {
            object.insert(it.key(), value.toString());
        } else if (Nullable.contains(it.key()) && value.toLongLong() < 0) {
            object.insert(it.key(), QJsonValue(QJsonValue::Null));
        } else {
            object.insert(it.key(), double(value.toLongLong()));
        }
    }
    if (!object.value(QStringLiteral("online")).toBool()) {
        object.insert(QStringLiteral("comment"), QJsonValue(QJsonValue::Null));
    }
    return StatusFormats::fromJson(object);
}

QString logFileOf(const QVariantMap& properties)
{
    return properties.value(LogFileKey).toString();
}

} // namespace StatusProperties
