#include "core/statistik/VolumeHistory.h"

#include "core/tariff/BillingPeriod.h"

#include "core/volume/VolumeTotals.h"

namespace {

QDate lastOfMonth(const QDate& first)
{
    return first.addDays(first.daysInMonth() - 1);
}

void addRunning(std::vector<VolumeBar>& bars, const RunningVolume& running)
{
    for (VolumeBar& bar : bars) {
        if (running.startDay >= bar.first && running.startDay <= bar.last) {
            bar.volume += running.volume;
        }
    }
}

std::vector<VolumeBar> barsOf(VolumeTotals& totals, const std::vector<VolumeTotals::Span>& spans)
{
    const std::vector<Volume> amounts = totals.amounts(spans);
    std::vector<VolumeBar> bars;
    for (size_t i = 0; i < spans.size(); ++i) {
        bars.push_back({spans[i].first, spans[i].second, amounts[i]});
    }
    return bars;
}

} // namespace

VolumeHistory readVolumeHistory(VolumeTotals& totals, const QDate& today,
                                const std::optional<RunningVolume>& running, int cycleDay)
{
    std::vector<VolumeTotals::Span> days;
    for (int i = HistoryDays - 1; i >= 0; --i) {
        days.emplace_back(today.addDays(-i), today.addDays(-i));
    }
    std::vector<VolumeTotals::Span> months;
    const QDate thisMonth = BillingPeriod::containing(today, cycleDay).first;
    for (int i = HistoryMonths - 1; i >= 0; --i) {
        const QDate first = thisMonth.addMonths(-i);
        months.emplace_back(first, first.addMonths(1).addDays(-1));
    }
    VolumeHistory history{barsOf(totals, days), barsOf(totals, months)};
    if (running) {
        addRunning(history.days, *running);
        addRunning(history.months, *running);
    }
    return history;
}

Volume monthVolume(VolumeTotals& totals, const QDate& today, const std::optional<RunningVolume>& running)
{
    const QDate first(today.year(), today.month(), 1);
    std::vector<VolumeBar> month = barsOf(totals, {{first, lastOfMonth(first)}});
    if (running) {
        addRunning(month, *running);
    }
    return month.front().volume;
}

VolumeSummary summarizeVolume(const Volume& volume)
{
    return {volumeText(volume.received), volumeText(volume.sent), volumeText(volume.total())};
}
