#pragma once

#include "core/status/StatusFields.h"
#include "core/status/StatusState.h"

#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

// The status as the running program's bus object offers it: each key of the JSON object a
// property of the same name and type, where a bus value cannot be null: a figure without value
// is -1, the comment while not online "". `log_file` names the log, so that a status for another
// log is not taken for this one.
namespace StatusProperties {

QVariantMap of(const StatusState& state, const QString& logFile);
// The parts `of` is made from, for who keeps the properties up to date key by key.
QVariant propertyOf(const StatusFields::Value& value);
// Whether two values of a key give the same property, without making either.
bool sameProperty(const StatusFields::Value& a, const StatusFields::Value& b);
QString plansOf(const std::vector<PlanFigures>& plans);
const QString& plansKey();
std::optional<StatusState> toState(const QVariantMap& properties);
QString logFileOf(const QVariantMap& properties);

} // namespace StatusProperties
