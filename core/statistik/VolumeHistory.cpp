/*
 * Reads received and sent volume into day and month bars and adds the running period's volume on
 * top, by the day it began. The spans are those of the online time, so the bars of both charts
 * cover the same days.
 */
#include "core/statistik/VolumeHistory.h"

#include "core/tariff/BillingPeriod.h"

#include "core/volume/VolumeTotals.h"

namespace {

void addRunning(std::vector<VolumeBar>& bars, const RunningVolume& running)
{
    addToSpanOf(bars, running.startDay, [&running](Volume& volume) { volume += running.volume; });
}

std::vector<VolumeBar> readBars(VolumeTotals& totals, const std::vector<DateSpan>& spans)
{
    return barsOf(spans, totals.amounts(spans));
}

} // namespace

VolumeHistory readVolumeHistory(VolumeTotals& totals, const QDate& today,
                                const std::optional<RunningVolume>& running, int cycleDay)
{
    // Days and months are two separate queries to the totals here.
    VolumeHistory history{readBars(totals, historyDaySpans(today)),
                          readBars(totals, historyMonthSpans(today, cycleDay))};
    if (running) {
        addRunning(history.days, *running);
        addRunning(history.months, *running);
    }
    return history;
}

Volume monthVolume(VolumeTotals& totals, const QDate& today, const std::optional<RunningVolume>& running)
{
    // One span goes in, so month holds a single bar, the one front() returns below.
    std::vector<VolumeBar> month = readBars(totals, {monthSpanOf(today)});
    if (running) {
        addRunning(month, *running);
    }
    return month.front().amount;
}

VolumeSummary summarizeVolume(const Volume& volume)
{
    return {volumeText(volume.received), volumeText(volume.sent), volumeText(volume.total())};
}
