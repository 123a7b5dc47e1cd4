/*
 * Puts a recorder tick and the plan figures together into one StatusState. The constructor sets up
 * what m_figures watches; each call of of() then asks it for the figures of that tick's number.
 */
#include "core/status/ProgramStatus.h"

#include "core/status/StatusInputs.h"
#include "core/tariff/PlanFigures.h"

#include <exception>
#include <utility>

ProgramStatus::ProgramStatus(const Clock& clock, LogTotals& log, VolumeTotals& volumes, SettingsOf settings,
                             PlanTotals* byPlan, PlansOf plans)
    : m_figures(clock, log, std::move(settings))
{
    m_figures.watchVolume(volumes);
    // Plans are watched only when both the totals and the function that supplies the plans are
    // given.
    if (byPlan && plans) {
        m_figures.watchPlans(*byPlan, std::move(plans));
    }
}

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
    const TickPlanFigures::Figures& figures = m_figures.at(tick.number, running);
    // A failed reading is raised before anything is assembled, the time's first if both failed.
    for (const std::exception_ptr& failure : {figures.timeFailure, figures.volumeFailure}) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    in.plans = figures.plans;
    return assembleStatus(std::move(in));
}
