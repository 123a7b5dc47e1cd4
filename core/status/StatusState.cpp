#include "core/status/StatusState.h"

#include <algorithm>

namespace {

bool reached(qint64 used, const std::optional<qint64>& allowance, int percent)
{
    return allowance && *allowance > 0 && used * 100 >= *allowance * percent;
}

} // namespace

StatusLevel levelOf(const StatusState& state)
{
    const PlanStatus& plan = state.plan;
    const qint64 bytes = plan.volume.total();
    if (reached(plan.seconds, plan.allowanceSeconds, 100) || reached(bytes, plan.allowanceBytes, 100)) {
        return StatusLevel::Critical;
    }
    if (reached(plan.seconds, plan.allowanceSeconds, plan.warnPercent) ||
        reached(bytes, plan.allowanceBytes, plan.warnPercent)) {
        return StatusLevel::Warning;
    }
    return state.online ? StatusLevel::Online : StatusLevel::Idle;
}

std::optional<int> allowancePercent(const PlanStatus& plan)
{
    std::optional<int> percent;
    const auto add = [&percent](qint64 used, const std::optional<qint64>& allowance) {
        if (!allowance || *allowance <= 0) {
            return;
        }
        const int share = int(std::min<qint64>(100, used * 100 / *allowance));
        percent = std::max(percent.value_or(0), share);
    };
    add(plan.seconds, plan.allowanceSeconds);
    add(plan.volume.total(), plan.allowanceBytes);
    return percent;
}
