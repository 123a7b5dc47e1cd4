#pragma once

#include "core/recording/Stopwatch.h"
#include "core/statistik/StatistikSettings.h"
#include "core/status/StatusState.h"
#include "core/volume/Volume.h"

#include <QDateTime>

// What a status is made of, from the files or from the running program's tick.
struct StatusInputs
{
    StopwatchState stopwatch;
    // The log's sums, the running period not added.
    qint64 today = 0;
    qint64 month = 0;
    qint64 total = 0;
    // The running period's volume so far.
    Volume period;
    // This month's volume, the running period's included.
    Volume monthVolume;
    StatistikSettings settings;
    QDateTime now;
};

// The main window's clocks (the running period added, as the window adds it) and the general plan.
StatusState assembleStatus(const StatusInputs& inputs);
