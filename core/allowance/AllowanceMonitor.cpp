#include "core/allowance/AllowanceMonitor.h"

#include "core/log/LogTotals.h"
#include "core/recording/Recorder.h"
#include "core/volume/VolumeTotals.h"

#include <algorithm>

namespace {

// The plan the running period counts for: the first that matches its comment, else the general
// one, which comes first and matches nothing.
const PlanFigures* planOfRunning(const std::vector<PlanFigures>& plans, const QString& comment)
{
    const auto own = std::find_if(plans.cbegin(), plans.cend(), [&comment](const PlanFigures& p) {
        return !p.match.isEmpty() && p.match == comment;
    });
    if (own != plans.cend()) {
        return &*own;
    }
    return plans.empty() ? nullptr : &plans.front();
}

} // namespace

AllowanceMonitor::AllowanceMonitor(LogTotals& totals, const Clock& clock, MessageDisplay& messages,
                                   Settings settings, Show show, QObject* parent)
    : QObject(parent), m_totals(totals), m_clock(clock), m_settings(std::move(settings)),
      m_show(std::move(show)), m_failure(messages), m_volumeFailure(messages)
{}

void AllowanceMonitor::watchVolume(VolumeTotals& totals)
{
    m_volume = &totals;
}

void AllowanceMonitor::watchPlans(PlanTotals& byPlan, Plans plans)
{
    m_byPlan = &byPlan;
    m_plans = std::move(plans);
}

// The log and the volume file fail each on its own: an unreadable volume file keeps no time
// warning back. Without an allowance nothing can be reached, so neither file is summed every second.
void AllowanceMonitor::check(const RecorderTick& tick)
{
    const QDateTime now = m_clock.now();
    std::vector<PlanFigures> plans = plansAt(m_settings(), now.date(), m_plans ? m_plans() : TariffPlans{});
    const auto anyPlan = [&plans](auto allowance) {
        return std::any_of(plans.cbegin(), plans.cend(),
                           [allowance](const PlanFigures& p) { return (p.*allowance).value_or(0) > 0; });
    };
    const QString& comment = tick.state.Comment;
    bool timeCounted = false;
    bool volumeCounted = false;
    if (anyPlan(&PlanFigures::allowanceSeconds)) {
        m_failure.run([&] {
            countTime(plans, m_totals, tick.running(), m_byPlan, comment);
            timeCounted = true;
        });
    }
    if (m_volume && anyPlan(&PlanFigures::allowanceBytes)) {
        m_volumeFailure.run([&] {
            countVolume(plans, *m_volume, tick.volume, m_byPlan, comment);
            volumeCounted = true;
        });
    }
    reckonPace(plans, now);
    const PlanFigures* runningPlan = tick.state.Running ? planOfRunning(plans, comment) : nullptr;
    for (const PlanFigures& plan : plans) {
        Told& told = m_told[plan.name];
        const Running running = &plan == runningPlan ? comment : Running();
        if (timeCounted) {
            lookAtTime(plan, now.date(), running, told);
        }
        if (volumeCounted) {
            lookAtVolume(plan, now.date(), running, told);
        }
    }
}

void AllowanceMonitor::lookAtTime(const PlanFigures& plan, const QDate& today, const Running& running,
                                  Told& told)
{
    const qint64 used = plan.usedSeconds();
    const QString text =
        told.time.check(plan.period, today, used, plan.allowanceSeconds.value_or(0), plan.warnPercent);
    if (!text.isEmpty()) {
        if (show(plan, text, told.time.usedUp() ? running : Running())) {
            told.time.shown();
        }
        return;
    }
    if (!plan.warnPace) {
        return;
    }
    const QString pace = told.timePace.check(plan.period, today, plan.paceSettled,
                                             plan.timeOutrunsAllowance(), plan.secondsRunOut);
    if (!pace.isEmpty() && show(plan, pace)) {
        told.timePace.shown();
    }
}

void AllowanceMonitor::lookAtVolume(const PlanFigures& plan, const QDate& today, const Running& running,
                                    Told& told)
{
    const qint64 used = plan.usedBytes();
    const QString text =
        told.volume.check(plan.period, today, used, plan.allowanceBytes.value_or(0), plan.warnPercent);
    if (!text.isEmpty()) {
        if (show(plan, text, told.volume.usedUp() ? running : Running())) {
            told.volume.shown();
        }
        return;
    }
    if (!plan.warnPace) {
        return;
    }
    const QString pace = told.volumePace.check(plan.period, today, plan.paceSettled,
                                               plan.volumeOutrunsAllowance(), plan.bytesRunOut);
    if (!pace.isEmpty() && show(plan, pace)) {
        told.volumePace.shown();
    }
}

bool AllowanceMonitor::show(const PlanFigures& plan, const QString& text, const Running& stoppable)
{
    const QString named = plan.name.isEmpty() ? text : plan.name + QStringLiteral(": ") + text;
    if (m_stop != nullptr && !stoppable.isEmpty() && m_stop->canStop(stoppable)) {
        return m_stop->showWithStop(named, stoppable);
    }
    return m_show(named);
}
