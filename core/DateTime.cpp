/*
 * Converts between moments and fractional day counts by way of whole seconds; milliseconds are cut
 * off on the way in.
 */
#include "core/DateTime.h"

namespace {
const QDate Epoch(1899, 12, 30);
}

DateTime toDateTime(const QDateTime& moment)
{
    const qint64 days = Epoch.daysTo(moment.date());
    const qint64 seconds = moment.time().msecsSinceStartOfDay() / 1000;
    return static_cast<DateTime>(days) + fromSeconds(seconds);
}

namespace {

// Whole days since the epoch, rounded down, of the moment rounded to its second.
qint64 daysOf(qint64 totalSeconds)
{
    // Integer division cuts towards zero, so negative totals are rounded down by hand: -1 s gives
    // day -1, which leaves toQDateTime() 86399 s, or 23:59:59.
    return totalSeconds >= 0 ? totalSeconds / SecondsPerDay
                             : -((-totalSeconds + SecondsPerDay - 1) / SecondsPerDay);
}

} // namespace

QDateTime toQDateTime(DateTime moment)
{
    const qint64 total = toSeconds(moment);
    const qint64 days = daysOf(total);
    const qint64 seconds = total - days * SecondsPerDay;
    return QDateTime(Epoch.addDays(days), QTime(0, 0).addSecs(static_cast<int>(seconds)));
}

QDate dateOf(DateTime moment)
{
    return Epoch.addDays(daysOf(toSeconds(moment)));
}
