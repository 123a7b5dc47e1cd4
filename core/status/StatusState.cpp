/*
 * Answers questions about a finished status: which plan is shown, what the plans are called and
 * how far the shown one's allowances are used. levelOf looks at state.plan, so choosePlan has to
 * come first when another plan than the general one is wanted.
 */
#include "core/status/StatusState.h"

#include <QStringList>

#include <algorithm>

namespace {

bool reached(qint64 used, const std::optional<qint64>& allowance, int percent)
{
    // Multiplied out, so nothing is rounded: 80 percent of 36000 s is reached at exactly 28800 s.
    // A missing or zero allowance is never reached.
    return allowance && *allowance > 0 && used * 100 >= *allowance * percent;
}

} // namespace

QString planNameOf(const PlanFigures& plan)
{
    return plan.name.isEmpty() ? GeneralPlanName : plan.name;
}

bool choosePlan(StatusState& state, const QString& name)
{
    if (name.isEmpty() || name == GeneralPlanName) {
        state.plan = state.plans.front();
        return true;
    }
    // Skips the general plan, which has been dealt with above. When nothing is found the plan
    // shown stays as it was.
    const auto found = std::find_if(state.plans.cbegin() + 1, state.plans.cend(),
                                    [&name](const PlanFigures& plan) { return plan.name == name; });
    if (found == state.plans.cend()) {
        return false;
    }
    state.plan = *found;
    return true;
}

QString planNamesOf(const StatusState& state)
{
    QStringList names;
    for (const PlanFigures& plan : state.plans) {
        names << planNameOf(plan);
    }
    return names.join(QStringLiteral(", "));
}

StatusLevel levelOf(const StatusState& state)
{
    const PlanFigures& plan = state.plan;
    const qint64 seconds = plan.usedSeconds();
    const qint64 bytes = plan.usedBytes();
    if (reached(seconds, plan.allowanceSeconds, 100) || reached(bytes, plan.allowanceBytes, 100)) {
        return StatusLevel::Critical;
    }
    if (reached(seconds, plan.allowanceSeconds, plan.warnPercent) ||
        reached(bytes, plan.allowanceBytes, plan.warnPercent)) {
        return StatusLevel::Warning;
    }
    return state.online ? StatusLevel::Online : StatusLevel::Idle;
}

std::optional<int> allowancePercent(const PlanFigures& plan)
{
    std::optional<int> percent;
    const auto add = [&percent](qint64 used, const std::optional<qint64>& allowance) {
        if (!allowance || *allowance <= 0) {
            return;
        }
        // Rounded down, so 100 appears only once the allowance is really used up: 359 of 360 gives
        // 99.
        const int share = int(std::min<qint64>(100, used * 100 / *allowance));
        percent = std::max(percent.value_or(0), share);
    };
    add(plan.usedSeconds(), plan.allowanceSeconds);
    add(plan.usedBytes(), plan.allowanceBytes);
    return percent;
}
