#include "core/statistik/OnlineHistory.h"

#include "core/tariff/BillingPeriod.h"

#include "core/log/LogTotals.h"

namespace {

QDate lastOfMonth(const QDate& first)
{
    return first.addDays(first.daysInMonth() - 1);
}

void addRunning(std::vector<HistoryBar>& bars, const RunningPeriod& running)
{
    for (HistoryBar& bar : bars) {
        if (running.startDay >= bar.first && running.startDay <= bar.last) {
            bar.amount.seconds += running.seconds;
            bar.amount.begunMinutes += begunMinutesOf(running.seconds);
        }
    }
}

} // namespace

OnlineHistory readHistory(LogTotals& totals, const QDate& today, const std::optional<RunningPeriod>& running,
                          int cycleDay)
{
    std::vector<LogTotals::Span> spans;
    for (int i = HistoryDays - 1; i >= 0; --i) {
        const QDate day = today.addDays(-i);
        spans.emplace_back(day, day);
    }
    const QDate thisMonth = BillingPeriod::containing(today, cycleDay).first;
    for (int i = HistoryMonths - 1; i >= 0; --i) {
        const QDate first = thisMonth.addMonths(-i);
        spans.emplace_back(first, first.addMonths(1).addDays(-1));
    }
    const std::vector<TotalsByDate::Amount> amounts = totals.amounts(spans);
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

qint64 monthSeconds(LogTotals& totals, const QDate& today, const std::optional<RunningPeriod>& running)
{
    const QDate first(today.year(), today.month(), 1);
    std::vector<HistoryBar> month{
        {first, lastOfMonth(first), totals.amounts({{first, lastOfMonth(first)}}).front()}};
    if (running) {
        addRunning(month, *running);
    }
    return month.front().amount.seconds;
}
