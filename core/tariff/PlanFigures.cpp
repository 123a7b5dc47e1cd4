#include "core/tariff/PlanFigures.h"

#include "core/log/LogTotals.h"
#include "core/tariff/Pace.h"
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
    if (s.usedSince == plan.period.first) {
        plan.usedBeforeSeconds = s.usedMinutes.value_or(0) * 60;
        plan.usedBeforeBytes = s.usedMegabytes.value_or(0) * Megabyte;
    }
    return plan;
}

} // namespace

std::optional<QString> PlanFigures::cost() const
{
    if (!priceMilliCent) {
        return std::nullopt;
    }
    return costText(begunMinutes, *priceMilliCent);
}

std::vector<PlanFigures> plansAt(const StatistikSettings& settings, const QDate& today)
{
    return {planOf(QString(), settings, today)};
}

void countTime(std::vector<PlanFigures>& plans, LogTotals& log, const std::optional<RunningPeriod>& running)
{
    std::vector<LogTotals::Span> spans;
    for (const PlanFigures& plan : plans) {
        spans.emplace_back(plan.period.first, plan.period.last);
    }
    const std::vector<TotalsByDate::Amount> amounts = log.amounts(spans);
    for (size_t i = 0; i < plans.size(); ++i) {
        plans[i].onlineSeconds = amounts[i].seconds;
        plans[i].begunMinutes = amounts[i].begunMinutes;
    }
    // A period counts where it began, as its line will.
    if (running && plans.front().period.contains(running->startDay)) {
        plans.front().onlineSeconds += running->seconds;
        plans.front().begunMinutes += begunMinutesOf(running->seconds);
    }
}

void countVolume(std::vector<PlanFigures>& plans, VolumeTotals& volumes,
                 const std::optional<RunningVolume>& running)
{
    std::vector<VolumeTotals::Span> spans;
    for (const PlanFigures& plan : plans) {
        spans.emplace_back(plan.period.first, plan.period.last);
    }
    const std::vector<Volume> amounts = volumes.amounts(spans);
    for (size_t i = 0; i < plans.size(); ++i) {
        plans[i].volume = amounts[i];
    }
    if (running && plans.front().period.contains(running->startDay)) {
        plans.front().volume += running->volume;
    }
}

void reckonPace(std::vector<PlanFigures>& plans, const QDateTime& now)
{
    for (PlanFigures& plan : plans) {
        const Pace time = paceOf(plan.period, now, plan.usedSeconds(), plan.allowanceSeconds);
        const Pace volume = paceOf(plan.period, now, plan.usedBytes(), plan.allowanceBytes);
        plan.forecastSeconds = time.forecast;
        plan.forecastBytes = volume.forecast;
        plan.daysLeft = time.daysLeft;
        plan.dailySeconds = time.dailyBudget;
        plan.dailyBytes = volume.dailyBudget;
        plan.secondsRunOut = time.runsOut;
        plan.bytesRunOut = volume.runsOut;
        plan.paceSettled = time.settled;
    }
}

std::vector<PlanFigures> planFigures(LogTotals& log, VolumeTotals* volumes, const RunningUse& running,
                                     const StatistikSettings& settings, const QDateTime& now)
{
    std::vector<PlanFigures> plans = plansAt(settings, now.date());
    countTime(plans, log, running.time);
    if (volumes) {
        countVolume(plans, *volumes, running.volume);
    }
    reckonPace(plans, now);
    return plans;
}
