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
// The calendar day alone: no local time made, which asks the time zone (and stats its file).
QDate toQDate(DateTime moment);
