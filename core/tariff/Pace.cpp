/*
 * Projects one amount over a billing period from the share of it that has passed, to the second.
 */
#include "core/tariff/Pace.h"

#include <algorithm>

namespace {

constexpr qint64 Day = 24 * 3600;
constexpr qint64 SettledAfter = 3 * Day;

// Bytes over a month's seconds pass what 64 bits hold.
qint64 scaled(qint64 amount, qint64 times, qint64 over)
{
    return qint64(__int128(amount) * times / over);
}

qint64 secondsPassed(const BillingPeriod& period, const QDateTime& now)
{
    const qint64 passed = period.first.daysTo(now.date()) * Day + now.time().msecsSinceStartOfDay() / 1000;
    return std::clamp<qint64>(passed, 0, period.days() * Day);
}

} // namespace

Pace paceOf(const BillingPeriod& period, const QDateTime& now, qint64 used, std::optional<qint64> allowance)
{
    const qint64 length = period.days() * Day;
    const qint64 passed = secondsPassed(period, now);
    Pace pace;
    pace.settled = passed >= SettledAfter;
    // Clamped into the period, so daysLeft is at least 1 and can divide the budget below.
    const QDate today = std::clamp(now.date(), period.first, period.last);
    pace.daysLeft = int(today.daysTo(period.last)) + 1;
    if (passed > 0) {
        pace.forecast = scaled(used, length, passed);
    }
    if (!allowance) {
        return pace;
    }
    // Period of 30 days from the 1st, 100 of 200 used as the 11th begins: forecast 300, 5 a day
    // for 20 days, used up on the 21st.
    pace.dailyBudget = std::max<qint64>(0, *allowance - used) / pace.daysLeft;
    if (used > 0) {
        pace.runsOut = period.first.addDays(scaled(passed, *allowance, used) / Day);
    }
    return pace;
}
