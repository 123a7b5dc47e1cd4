#include "core/statistik/HistorySpans.h"

std::vector<DateSpan> historyDaySpans(const QDate& today)
{
    std::vector<DateSpan> spans;
    for (int i = HistoryDays - 1; i >= 0; --i) {
        spans.emplace_back(today.addDays(-i), today.addDays(-i));
    }
    return spans;
}

std::vector<DateSpan> historyMonthSpans(const QDate& today)
{
    std::vector<DateSpan> spans;
    for (int i = HistoryMonths - 1; i >= 0; --i) {
        spans.push_back(monthSpanOf(today.addMonths(-i)));
    }
    return spans;
}

DateSpan monthSpanOf(const QDate& today)
{
    const QDate first(today.year(), today.month(), 1);
    return {first, first.addDays(first.daysInMonth() - 1)};
}
