#pragma once

#include "core/Clock.h"
#include "core/recording/Recorder.h"
#include "core/statistik/StatistikSettings.h"
#include "core/status/StatusState.h"
#include "core/tariff/TariffPlan.h"
#include "core/tariff/TickPlanFigures.h"

#include <functional>
#include <optional>

class LogTotals;
class PlanTotals;
class VolumeTotals;

// The running program's status at a tick: the same figures its windows and its allowance
// warnings have, from the same followed files (each look costs a stat() while they are unchanged).
class ProgramStatus
{
public:
    using SettingsOf = std::function<StatistikSettings()>;
    using PlansOf = std::function<TariffPlans()>;

    ProgramStatus(const Clock& clock, LogTotals& log, VolumeTotals& volumes, SettingsOf settings,
                  PlanTotals* byPlan = nullptr, PlansOf plans = {});

    // Nothing when the tick has no sums (an unreadable log, reported by the recorder). Raises what
    // reading the log or the volume file raises.
    std::optional<StatusState> of(const RecorderTick& tick);
    // The plans' figures it works out at each tick, for others who look at the same ticks.
    TickPlanFigures& figures() { return m_figures; }

private:
    TickPlanFigures m_figures;
};
