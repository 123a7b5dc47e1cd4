#include "core/status/StatusInputs.h"

#include "core/recording/RunningPeriod.h"

StatusState assembleStatus(const StatusInputs& in)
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
    // A period counts on the day it began, so one begun last month adds nothing to this one.
    const std::optional<RunningPeriod> period = runningPeriodOf(s);
    const bool thisMonth = period && period->startDay.year() == in.now.date().year() &&
                           period->startDay.month() == in.now.date().month();
    state.plan = generalPlan(in.settings, in.now, in.month + (thisMonth ? running : 0), in.monthVolume);
    return state;
}
