/*
 * Lists the date spans of the history, oldest first, with both ends included and the one holding
 * today last.
 */
#include "core/statistik/HistorySpans.h"

#include "core/tariff/BillingPeriod.h"

std::vector<DateSpan> historyDaySpans(const QDate& today)
{
    std::vector<DateSpan> spans;
    for (int i = HistoryDays - 1; i >= 0; --i) {
        spans.emplace_back(today.addDays(-i), today.addDays(-i));
    }
    return spans;
}

std::vector<DateSpan> historyMonthSpans(const QDate& today, int cycleDay)
{
    const QDate thisMonth = BillingPeriod::containing(today, cycleDay).first;
    std::vector<DateSpan> spans;
    for (int i = HistoryMonths - 1; i >= 0; --i) {
        const QDate first = thisMonth.addMonths(-i);
        // Ends on the day before the next span begins, so neighbours do not overlap: 15 November
        // runs to 14 December.
        spans.emplace_back(first, first.addMonths(1).addDays(-1));
    }
    return spans;
}

DateSpan monthSpanOf(const QDate& today)
{
    const QDate first(today.year(), today.month(), 1);
    return {first, first.addDays(first.daysInMonth() - 1)};
}
