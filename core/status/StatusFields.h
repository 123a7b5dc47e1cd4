#pragma once

#include "core/status/StatusState.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

// The keys of the status with their values, the one list that `--format json` and the bus
// object's properties are both made from. A figure or a comment without value is a nullopt.
namespace StatusFields {

using Value = std::variant<bool, qint64, std::optional<qint64>, QString, std::optional<QString>>;

struct Field
{
    QString key;
    Value value;
};

// The top level without the plans: the clocks, the running period and the plan shown.
std::vector<Field> top(const StatusState& state);
// One plan's keys, as the top level has them for the plan shown.
std::vector<Field> plan(const PlanFigures& plan);
// The same into `fields`, in place of what it held: who makes them every second keeps the
// vector's room and the fields' keys.
void top(const StatusState& state, std::vector<Field>& fields);
void plan(const PlanFigures& plan, std::vector<Field>& fields);

} // namespace StatusFields
