#pragma once

#include <QDateTime>
#include <QtGlobal>

// Days since 1899-12-30; the fraction is the time of day. Durations use the same unit.
using DateTime = double;

inline constexpr qint64 SecondsPerDay = 86400;

inline DateTime fromSeconds(qint64 seconds)
{
    return static_cast<DateTime>(seconds) / SecondsPerDay;
}

// Rounded, so that sums of many 1/86400 steps never lose a second to floating-point error.
inline qint64 toSeconds(DateTime days)
{
    return qRound64(days * SecondsPerDay);
}

DateTime toDateTime(const QDateTime& moment);
QDateTime toQDateTime(DateTime moment);
// The day of the moment, as toQDateTime(moment).date() has it for a moment a clock has read,
// without the local time's conversion (a mktime() each).
QDate dateOf(DateTime moment);
