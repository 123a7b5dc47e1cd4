#pragma once

#include "core/statistik/OnlineHistory.h"
#include "core/volume/Volume.h"
#include "core/volume/VolumeRecorder.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

class VolumeTotals;

// Volume per day and per month over the spans of the Statistik window, as OnlineHistory has the
// time, the running period's volume on the day it began.
using VolumeBar = SpanBar<Volume>;
using VolumeHistory = SpanHistory<Volume>;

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
