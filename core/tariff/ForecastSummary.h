#pragma once

#include "core/tariff/PlanFigures.h"

#include <QString>

// Where the billing period in force is heading, as the Statistik window's box shows it; a text
// stays empty where there is nothing to say. Time and volume side by side where both count
// ("31:20:00 / 11,2 GB").
struct ForecastSummary
{
    QString forecastLabel; // "Prognose bis 14.01.:"
    QString forecast;      // "31:20:00 / 11,2 GB"; empty at the period's first moment
    QString daysLeft;      // "26"
    QString daily;         // "01:05:00 / 350,0 MB": only what has an allowance
    QString usedBefore;    // "01:20:00 / 350,0 MB": only when entered for this period
};

// `withVolume`: a volume file is kept, so the volume counts.
ForecastSummary summarizeForecast(const PlanFigures& plan, bool withVolume);
