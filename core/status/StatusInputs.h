#pragma once

#include "core/recording/Stopwatch.h"
#include "core/status/StatusState.h"
#include "core/tariff/PlanFigures.h"
#include "core/volume/Volume.h"

#include <vector>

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
    // Every plan's figures, the running period counted; the general one first.
    std::vector<PlanFigures> plans;
};

// The main window's clocks (the running period added, as the window adds it) and the plans, the
// general one shown.
// The inputs are taken: their plans become the status's.
StatusState assembleStatus(StatusInputs inputs);
