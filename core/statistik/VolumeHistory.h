#pragma once

#include "core/statistik/OnlineHistory.h"
#include "core/volume/Volume.h"
#include "core/volume/VolumeRecorder.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

class VolumeTotals;

struct VolumeBar
{
    QDate first;
    QDate last;
    Volume volume;
    bool operator==(const VolumeBar&) const = default;
};

// Volume per day over the last 31 days and per month over the last 24, as OnlineHistory has
// the time, the running period's volume on the day it began.
struct VolumeHistory
{
    std::vector<VolumeBar> days;
    std::vector<VolumeBar> months;

    const VolumeBar& thisMonth() const { return months.back(); }
    const VolumeBar& previousMonth() const { return months[months.size() - 2]; }
    bool operator==(const VolumeHistory&) const = default;
};

VolumeHistory readVolumeHistory(VolumeTotals& totals, const QDate& today,
                                const std::optional<RunningVolume>& running, int cycleDay = 1);

// This month's volume, the running period's included when it began this month.
Volume monthVolume(VolumeTotals& totals, const QDate& today, const std::optional<RunningVolume>& running);

// A month's volume as the Statistik window shows it: "Empfangen", "Gesendet" and their sum.
struct VolumeSummary
{
    QString received;
    QString sent;
    QString total;
};

VolumeSummary summarizeVolume(const Volume& volume);
