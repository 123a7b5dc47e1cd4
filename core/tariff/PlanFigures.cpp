/*
 * Builds the figures of the general plan and of the tariff plans in steps over one vector. plansAt
 * lays out the plans with their periods and allowances, countTime and countVolume fill in what was
 * used, and reckonPace comes last, as it works from those amounts. The general plan is the first
 * entry throughout, and it keeps what no other plan claims through its match. planFigures runs the
 * whole chain.
 */
#include "core/tariff/PlanFigures.h"

#include "core/log/LogTotals.h"
#include "core/tariff/Pace.h"
#include "core/tariff/PlanTotals.h"
#include "core/volume/VolumeTotals.h"

namespace {

constexpr qint64 Megabyte = 1'000'000;

PlanFigures planOf(const QString& name, const StatistikSettings& s, const QDate& today)
{
    PlanFigures plan;
    plan.name = name;
    plan.period = BillingPeriod::containing(today, s.cycleDay);
    if (s.allowanceMinutes) {
        plan.allowanceSeconds = *s.allowanceMinutes * 60;
    }
    if (s.volumeMegabytes) {
        plan.allowanceBytes = *s.volumeMegabytes * Megabyte;
    }
    plan.warnPercent = s.warnPercent;
    plan.warnPace = s.warnPace;
    plan.priceMilliCent = s.priceMilliCent;
    // Use entered by hand counts only for the period it was entered for: once the next one begins,
    // its first day no longer equals usedSince.
    if (s.usedSince == plan.period.first) {
        plan.usedBeforeSeconds = s.usedMinutes.value_or(0) * 60;
        plan.usedBeforeBytes = s.usedMegabytes.value_or(0) * Megabyte;
    }
    return plan;
}

PlanFigures& planOfComment(std::vector<PlanFigures>& plans, const QString& comment)
{
    for (PlanFigures& plan : plans) {
        // The general plan has an empty match and is passed over here, so a period without a
        // comment falls through to front() like one that no plan claims.
        if (!plan.match.isEmpty() && plan.match == comment) {
            return plan;
        }
    }
    return plans.front();
}

} // namespace

std::optional<QString> PlanFigures::cost() const
{
    // Asks for a missing price; a price of 0 still gives a text.
    if (!priceMilliCent) {
        return std::nullopt;
    }
    return costText(begunMinutes, *priceMilliCent);
}

std::vector<PlanFigures> plansAt(const StatistikSettings& settings, const QDate& today,
                                 const TariffPlans& plans)
{
    std::vector<PlanFigures> out{planOf(QString(), settings, today)};
    QStringList matched;
    for (const TariffPlan& plan : plans) {
        // Two entries with one match would take the same periods off the general plan twice.
        if (matched.contains(plan.match)) {
            continue; // the earlier plan claims its periods
        }
        matched << plan.match;
        out.push_back(planOf(plan.name, plan.settings, today));
        out.back().match = plan.match;
    }
    return out;
}

void countTime(std::vector<PlanFigures>& plans, LogTotals& log, const std::optional<RunningPeriod>& running,
               PlanTotals* byPlan, const QString& runningComment)
{
    PlanFigures& general = plans.front();
    const TotalsByDate::Amount all = log.amounts({{general.period.first, general.period.last}}).front();
    general.onlineSeconds = all.seconds;
    general.begunMinutes = all.begunMinutes;
    for (PlanFigures& plan : plans) {
        // Without per-plan totals the general plan keeps everything and the others get nothing
        // from the log.
        if (&plan == &general || !byPlan) {
            continue;
        }
        const TotalsByDate::Amount own =
            byPlan->between(plan.match, plan.period.first, plan.period.last).time;
        plan.onlineSeconds = own.seconds;
        plan.begunMinutes = own.begunMinutes;
        // Taken over the general plan's period, not the plan's own, because that is the span the
        // general sum covers. General from the 1st with 9 h, plan from the 15th with 2 h on the
        // 10th and 3 h on the 20th: the plan shows 3 h, and the general one loses 5 h and shows 4
        // h.
        const TotalsByDate::Amount claimed =
            byPlan->between(plan.match, general.period.first, general.period.last).time;
        general.onlineSeconds -= claimed.seconds;
        general.begunMinutes -= claimed.begunMinutes;
    }
    if (!running) {
        return;
    }
    // A period counts where it began, as its line will.
    PlanFigures& owner = planOfComment(plans, runningComment);
    // A running period that began before the owner's billing period adds nothing to it, not even
    // the part after the change.
    if (owner.period.contains(running->startDay)) {
        owner.onlineSeconds += running->seconds;
        owner.begunMinutes += begunMinutesOf(running->seconds);
    }
}

void countVolume(std::vector<PlanFigures>& plans, VolumeTotals& volumes,
                 const std::optional<RunningVolume>& running, PlanTotals* byPlan,
                 const QString& runningComment)
{
    PlanFigures& general = plans.front();
    general.volume = volumes.amounts({{general.period.first, general.period.last}}).front();
    for (PlanFigures& plan : plans) {
        if (&plan == &general || !byPlan) {
            continue;
        }
        plan.volume = byPlan->between(plan.match, plan.period.first, plan.period.last).volume;
        // Split by the same two spans as the time, so both figures of a plan cover the same days.
        const Volume claimed = byPlan->between(plan.match, general.period.first, general.period.last).volume;
        general.volume.received -= claimed.received;
        general.volume.sent -= claimed.sent;
    }
    PlanFigures& owner = planOfComment(plans, runningComment);
    if (running && owner.period.contains(running->startDay)) {
        owner.volume += running->volume;
    }
}

void reckonPace(std::vector<PlanFigures>& plans, const QDateTime& now)
{
    for (PlanFigures& plan : plans) {
        const Pace time = paceOf(plan.period, now, plan.usedSeconds(), plan.allowanceSeconds);
        const Pace volume = paceOf(plan.period, now, plan.usedBytes(), plan.allowanceBytes);
        plan.forecastSeconds = time.forecast;
        plan.forecastBytes = volume.forecast;
        // Days left and settled depend on the period and the moment alone, so the time's answer
        // holds for the volume too.
        plan.daysLeft = time.daysLeft;
        plan.dailySeconds = time.dailyBudget;
        plan.dailyBytes = volume.dailyBudget;
        plan.secondsRunOut = time.runsOut;
        plan.bytesRunOut = volume.runsOut;
        plan.paceSettled = time.settled;
    }
}

std::vector<PlanFigures> planFigures(LogTotals& log, VolumeTotals* volumes, const RunningUse& running,
                                     const StatistikSettings& settings, const QDateTime& now,
                                     const TariffPlans& plans, PlanTotals* byPlan)
{
    std::vector<PlanFigures> figures = plansAt(settings, now.date(), plans);
    countTime(figures, log, running.time, byPlan, running.comment);
    // Without a volume file the volumes stay as plansAt left them, and the pace is reckoned from
    // that.
    if (volumes) {
        countVolume(figures, *volumes, running.volume, byPlan, running.comment);
    }
    reckonPace(figures, now);
    return figures;
}
