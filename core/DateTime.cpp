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

qint64 wholeDays(qint64 seconds)
{
    return seconds >= 0 ? seconds / SecondsPerDay : -((-seconds + SecondsPerDay - 1) / SecondsPerDay);
}

} // namespace

QDateTime toQDateTime(DateTime moment)
{
    const qint64 total = toSeconds(moment);
    const qint64 days = wholeDays(total);
    const qint64 seconds = total - days * SecondsPerDay;
    return QDateTime(Epoch.addDays(days), QTime(0, 0).addSecs(static_cast<int>(seconds)));
}

QDate toQDate(DateTime moment)
{
    return Epoch.addDays(wholeDays(toSeconds(moment)));
}
