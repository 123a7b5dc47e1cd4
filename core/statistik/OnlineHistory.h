#pragma once

#include "core/log/TotalsByDate.h"
#include "core/recording/RunningPeriod.h"
#include "core/statistik/HistorySpans.h"

#include <QDate>

#include <optional>
#include <vector>

class LogTotals;

// Online time per day and per month over the spans of the Statistik window.
using HistoryBar = SpanBar<TotalsByDate::Amount>;
using OnlineHistory = SpanHistory<TotalsByDate::Amount>;

OnlineHistory readHistory(LogTotals& totals, const QDate& today, const std::optional<RunningPeriod>& running,
                          int cycleDay = 1);

// This month's online time, the running period included when it began this month.
qint64 monthSeconds(LogTotals& totals, const QDate& today, const std::optional<RunningPeriod>& running);
