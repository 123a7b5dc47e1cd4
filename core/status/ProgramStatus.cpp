#include "core/status/ProgramStatus.h"

#include "core/status/StatusInputs.h"
#include "core/tariff/PlanFigures.h"

ProgramStatus::ProgramStatus(const Clock& clock, LogTotals& log, VolumeTotals& volumes, SettingsOf settings,
                             PlanTotals* byPlan, PlansOf plans)
    : m_clock(clock), m_log(log), m_volumes(volumes), m_settings(std::move(settings)), m_byPlan(byPlan),
      m_plans(std::move(plans))
{}

std::optional<StatusState> ProgramStatus::of(const RecorderTick& tick)
{
    if (!tick.sums) {
        return std::nullopt;
    }
    const RunningUse running{tick.running(), tick.volume, tick.state.Comment};
    StatusInputs in;
    in.stopwatch = tick.state;
    in.today = toSeconds(tick.sums->today);
    in.month = toSeconds(tick.sums->month);
    in.total = toSeconds(tick.sums->total);
    in.period = tick.volume ? tick.volume->volume : Volume{};
    in.plans = planFigures(m_log, &m_volumes, running, m_settings(), m_clock.now(),
                           m_byPlan && m_plans ? m_plans() : TariffPlans{}, m_byPlan);
    return assembleStatus(in);
}
