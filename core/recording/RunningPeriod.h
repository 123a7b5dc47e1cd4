#pragma once

#include <QDate>

#include <optional>

struct StopwatchState;

// The period being timed: it counts on the day it started, as its line will.
struct RunningPeriod
{
    QDate startDay;
    qint64 seconds = 0;
};

std::optional<RunningPeriod> runningPeriodOf(const StopwatchState& state);
