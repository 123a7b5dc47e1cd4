/*
 * Makes a status of gathered sums, adding the running period's seconds to today, month and total
 * but not to the plans.
 */
#include "core/status/StatusInputs.h"

#include <utility>

StatusState assembleStatus(StatusInputs in)
{
    const StopwatchState& s = in.stopwatch;
    const qint64 running = s.Running ? toSeconds(s.Elapsed) : 0;
    StatusState state;
    state.online = s.Running;
    if (s.Running) {
        state.comment = s.Comment;
        state.period = in.period;
    }
    state.elapsed = toSeconds(s.Elapsed);
    state.today = in.today + running;
    state.month = in.month + running;
    state.total = in.total + running;
    // Otherwise the default general plan stays, so front() has an entry.
    if (!in.plans.empty()) {
        state.plans = std::move(in.plans);
    }
    state.plan = state.plans.front();
    return state;
}
