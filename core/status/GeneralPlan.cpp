#include "core/status/GeneralPlan.h"

namespace {

constexpr qint64 BytesPerMegabyte = 1'000'000;

std::optional<qint64> atPace(qint64 used, qint64 passedSeconds, qint64 cycleSeconds)
{
    if (passedSeconds <= 0) {
        return std::nullopt;
    }
    // In long double: a month of bytes times a month of seconds passes qint64.
    return qint64(static_cast<long double>(used) * cycleSeconds / passedSeconds + 0.5L);
}

} // namespace

PlanStatus generalPlan(const StatistikSettings& settings, const QDateTime& now, qint64 seconds,
                       const Volume& volume)
{
    PlanStatus plan;
    plan.name = GeneralPlanName;
    const QDate today = now.date();
    plan.cycleStart = QDate(today.year(), today.month(), 1);
    plan.cycleEnd = plan.cycleStart.addDays(today.daysInMonth() - 1);
    plan.seconds = seconds;
    plan.volume = volume;
    if (settings.allowanceMinutes) {
        plan.allowanceSeconds = *settings.allowanceMinutes * 60;
    }
    if (settings.volumeMegabytes) {
        plan.allowanceBytes = *settings.volumeMegabytes * BytesPerMegabyte;
    }
    plan.warnPercent = settings.warnPercent;
    // Measured on the wall clock, so a month with a clock change is an hour shorter or longer.
    const QDateTime begin = plan.cycleStart.startOfDay();
    const qint64 passed = begin.secsTo(now);
    const qint64 length = begin.secsTo(plan.cycleEnd.addDays(1).startOfDay());
    plan.forecastSeconds = atPace(seconds, passed, length);
    plan.forecastBytes = atPace(volume.total(), passed, length);
    return plan;
}
