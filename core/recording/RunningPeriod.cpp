/*
 * Reduces stopwatch state to start day and seconds.
 */
#include "core/recording/RunningPeriod.h"

#include "core/recording/Stopwatch.h"

std::optional<RunningPeriod> runningPeriodOf(const StopwatchState& state)
{
    // StartTime and Elapsed keep their values after a stop.
    if (!state.Running) {
        return std::nullopt;
    }
    return RunningPeriod{dateOf(state.StartTime), toSeconds(state.Elapsed)};
}
