/*
 * Turns the figures of a recorder tick into allowance messages. check() fetches them through
 * m_figures, finds out whether time and volume could be counted, and passes each plan with its
 * Told entry to lookAtTime() and lookAtVolume(). These ask the thresholds first and the pace
 * warning only when no threshold message is due. A message is marked as told by shown() only after
 * show() returned true, so the two calls must stay in that order.
 */
#include "core/allowance/AllowanceMonitor.h"

#include "core/log/LogTotals.h"
#include "core/recording/Recorder.h"
#include "core/volume/VolumeTotals.h"

#include <algorithm>
#include <exception>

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
    : QObject(parent), m_ownFigures(clock, totals, std::move(settings)), m_show(std::move(show)),
      m_failure(messages), m_volumeFailure(messages)
{}

void AllowanceMonitor::watchVolume(VolumeTotals& totals)
{
    // check() only tests m_volume for null; the volume figures themselves come through m_figures.
    m_volume = &totals;
    m_ownFigures.watchVolume(totals);
}

void AllowanceMonitor::watchPlans(PlanTotals& byPlan, Plans plans)
{
    m_ownFigures.watchPlans(byPlan, std::move(plans));
}

// The log and the volume file fail each on its own: an unreadable volume file keeps no time
// warning back. Without an allowance nothing can be reached: a failure to count it is not told.
void AllowanceMonitor::check(const RecorderTick& tick)
{
    const QString& comment = tick.state.Comment;
    const TickPlanFigures::Figures& figures =
        m_figures->at(tick.number, {tick.running(), tick.volume, comment});
    const std::vector<PlanFigures>& plans = figures.plans;
    // `allowance` is a pointer to a member, so one lambda serves both seconds and bytes; an unset
    // allowance counts as 0 and so as none.
    const auto anyPlan = [&plans](auto allowance) {
        return std::any_of(plans.cbegin(), plans.cend(),
                           [allowance](const PlanFigures& p) { return (p.*allowance).value_or(0) > 0; });
    };
    // Throwing the kept failure again inside run() skips the line that sets the flag, so the flag
    // stays false and the looks below are left out.
    const auto counted = [](const std::exception_ptr& failure) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    };
    bool timeCounted = false;
    bool volumeCounted = false;
    if (anyPlan(&PlanFigures::allowanceSeconds)) {
        m_failure.run([&] {
            counted(figures.timeFailure);
            timeCounted = true;
        });
    }
    if (m_volume && anyPlan(&PlanFigures::allowanceBytes)) {
        m_volumeFailure.run([&] {
            counted(figures.volumeFailure);
            volumeCounted = true;
        });
    }
    const QDate today = figures.now.date();
    const PlanFigures* runningPlan = tick.state.Running ? planOfRunning(plans, comment) : nullptr;
    for (const PlanFigures& plan : plans) {
        Told& told = m_told[plan.name];
        // runningPlan points into this same vector, so comparing addresses picks out the plan the
        // running period counts for; the others get an empty comment.
        const Running running = &plan == runningPlan ? comment : Running();
        if (timeCounted) {
            lookAtTime(plan, today, running, told);
        }
        if (volumeCounted) {
            lookAtVolume(plan, today, running, told);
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
        // Below the full allowance an empty comment is passed, so the share message comes without
        // the offer to stop.
        if (show(plan, text, told.time.usedUp() ? running : Running())) {
            told.time.shown();
        }
        // Returns even when the message could not be shown, so the pace warning does not overtake
        // it.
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

// Keeps the same order as for the time, but with the volume's own thresholds and pace, so a time
// message in the same tick does not hold this one back.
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
    // canStop() is asked last, only with an offer set and a comment at hand; otherwise the plain
    // m_show is used.
    if (m_stop != nullptr && !stoppable.isEmpty() && m_stop->canStop(stoppable)) {
        return m_stop->showWithStop(named, stoppable);
    }
    return m_show(named);
}
