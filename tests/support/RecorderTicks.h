#pragma once

#include "core/recording/Recorder.h"

// A tick as the recorder would announce it with `running` being timed (or none).
inline RecorderTick tickOf(const std::optional<RunningPeriod>& running)
{
    RecorderTick tick;
    if (running) {
        tick.state.Running = true;
        tick.state.StartTime = toDateTime(QDateTime(running->startDay, QTime(12, 0)));
        tick.state.Elapsed = fromSeconds(running->seconds);
    }
    return tick;
}
