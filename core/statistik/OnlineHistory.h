#pragma once

#include "core/log/TotalsByDate.h"
#include "core/recording/RunningPeriod.h"

#include <QDate>

#include <optional>
#include <vector>

class LogTotals;

inline constexpr int HistoryDays = 31;
inline constexpr int HistoryMonths = 24;

struct HistoryBar
{
    QDate first;
    QDate last;
    TotalsByDate::Amount amount;
    bool operator==(const HistoryBar&) const = default;
};

// Online time per day over the last 31 days and per month (of its year) over the last 24 months,
// oldest first, today's day and month last.
struct OnlineHistory
{
    std::vector<HistoryBar> days;
    std::vector<HistoryBar> months;

    const HistoryBar& thisMonth() const { return months.back(); }
    const HistoryBar& previousMonth() const { return months[months.size() - 2]; }
    bool operator==(const OnlineHistory&) const = default;
};

OnlineHistory readHistory(LogTotals& totals, const QDate& today, const std::optional<RunningPeriod>& running,
                          int cycleDay = 1);

// This month's online time, the running period included when it began this month.
qint64 monthSeconds(LogTotals& totals, const QDate& today, const std::optional<RunningPeriod>& running);
