/*
 * Builds the history's day and month bars, oldest first and ending with those of `today`. All
 * spans go to LogTotals in one call, and a running period is added afterwards.
 */
#include "OnlineHistory.h"

#include "LogTotals.h"

namespace {

void addRunning(std::vector<HistoryBar>& bars, const RunningPeriod& running)
{
    for (HistoryBar& bar : bars) {
        // The whole running period goes to the bar of its start day, even past midnight.
        if (running.startDay >= bar.first && running.startDay <= bar.last) {
            bar.amount.seconds += running.seconds;
            // Rounded up to begun minutes: 61 seconds give 120 / 60 = 2.
            bar.amount.begunMinutes += (running.seconds + 59) / 60;
        }
    }
}

} // namespace

OnlineHistory readHistory(LogTotals& totals, const QDate& today, const std::optional<RunningPeriod>& running)
{
    std::vector<LogTotals::Span> spans;
    for (int i = HistoryDays - 1; i >= 0; --i) {
        const QDate day = today.addDays(-i);
        spans.emplace_back(day, day);
    }
    // Counting back from the first avoids days that shorter months lack.
    const QDate thisMonth(today.year(), today.month(), 1);
    for (int i = HistoryMonths - 1; i >= 0; --i) {
        const QDate first = thisMonth.addMonths(-i);
        spans.emplace_back(first, first.addDays(first.daysInMonth() - 1));
    }
    const std::vector<LogTally::Amount> amounts = totals.amounts(spans);
    OnlineHistory history;
    for (size_t i = 0; i < spans.size(); ++i) {
        auto& bars = i < size_t(HistoryDays) ? history.days : history.months;
        bars.push_back({spans[i].first, spans[i].second, amounts[i]});
    }
    if (running) {
        addRunning(history.days, *running);
        addRunning(history.months, *running);
    }
    return history;
}
