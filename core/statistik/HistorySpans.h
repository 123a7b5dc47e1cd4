#pragma once

#include <QDate>

#include <utility>
#include <vector>

// The spans the Statistik window shows, the same for the time and the volume: each day of the
// last 31 and each month of the last 24 (its billing period, where it begins on another day than
// the 1st), oldest first, today's day and month last.
inline constexpr int HistoryDays = 31;
inline constexpr int HistoryMonths = 24;

using DateSpan = std::pair<QDate, QDate>; // its first and last day

std::vector<DateSpan> historyDaySpans(const QDate& today);
std::vector<DateSpan> historyMonthSpans(const QDate& today, int cycleDay = 1);
// The month `today` is in.
DateSpan monthSpanOf(const QDate& today);

// One bar of a chart: a span and what its periods amount to (their time, or their volume).
template <typename Amount> struct SpanBar
{
    QDate first;
    QDate last;
    Amount amount;
    bool operator==(const SpanBar&) const = default;
};

template <typename Amount> struct SpanHistory
{
    std::vector<SpanBar<Amount>> days;
    std::vector<SpanBar<Amount>> months;

    const SpanBar<Amount>& thisMonth() const { return months.back(); }
    const SpanBar<Amount>& previousMonth() const { return months[months.size() - 2]; }
    bool operator==(const SpanHistory&) const = default;
};

// The bars of `spans` with what a reader found for each, in the same order.
template <typename Amount>
std::vector<SpanBar<Amount>> barsOf(const std::vector<DateSpan>& spans, const std::vector<Amount>& amounts)
{
    std::vector<SpanBar<Amount>> bars;
    bars.reserve(spans.size());
    for (size_t i = 0; i < spans.size() && i < amounts.size(); ++i) {
        bars.push_back({spans[i].first, spans[i].second, amounts[i]});
    }
    return bars;
}

// The running period counts on the day it began: `add` puts it into each bar whose span holds
// that day.
template <typename Amount, typename Add>
void addToSpanOf(std::vector<SpanBar<Amount>>& bars, const QDate& startDay, Add add)
{
    for (SpanBar<Amount>& bar : bars) {
        if (startDay >= bar.first && startDay <= bar.last) {
            add(bar.amount);
        }
    }
}
