/*
 * Reads online time from the log totals into day and month bars, then adds the period still
 * running, which the caller hands in separately. The running period must not be in the totals
 * already, or it would count twice.
 */
#include "core/statistik/OnlineHistory.h"

#include "core/tariff/BillingPeriod.h"

#include "core/log/LogTotals.h"

namespace {

void addRunning(std::vector<HistoryBar>& bars, const RunningPeriod& running)
{
    addToSpanOf(bars, running.startDay, [&running](TotalsByDate::Amount& amount) {
        amount.seconds += running.seconds;
        // Begun minutes are worked out for the running period alone and then added, not from the
        // bar's summed seconds.
        amount.begunMinutes += begunMinutesOf(running.seconds);
    });
}

} // namespace

OnlineHistory readHistory(LogTotals& totals, const QDate& today, const std::optional<RunningPeriod>& running,
                          int cycleDay)
{
    // One reading of the log for both charts.
    const std::vector<DateSpan> days = historyDaySpans(today);
    const std::vector<DateSpan> months = historyMonthSpans(today, cycleDay);
    std::vector<DateSpan> spans = days;
    spans.insert(spans.end(), months.begin(), months.end());
    const std::vector<TotalsByDate::Amount> amounts = totals.amounts(spans);
    // The amounts come back in the order of the spans, so the first days.size() belong to the days
    // and the rest to the months.
    const auto split = amounts.begin() + std::ptrdiff_t(days.size());
    OnlineHistory history{barsOf(days, std::vector(amounts.begin(), split)),
                          barsOf(months, std::vector(split, amounts.end()))};
    if (running) {
        addRunning(history.days, *running);
        addRunning(history.months, *running);
    }
    return history;
}

qint64 monthSeconds(LogTotals& totals, const QDate& today, const std::optional<RunningPeriod>& running)
{
    const std::vector<DateSpan> month{monthSpanOf(today)};
    std::vector<HistoryBar> bars = barsOf(month, totals.amounts(month));
    if (running) {
        addRunning(bars, *running);
    }
    return bars.front().amount.seconds;
}
