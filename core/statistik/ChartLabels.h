#pragma once

#include "core/statistik/OnlineHistory.h"

#include <QStringList>

#include <vector>

// What a chart writes for its bars: a short label under each, a title under all of them, and each
// bar's full name for its tooltip.
struct ChartLabels
{
    QStringList labels;
    QStringList names;
    QString title;
};

// The day chart's: the day of the month under each bar ("30", "1", ...), the months they lie in
// named once in the title ("November – Dezember 2026"), and the full dates as the names.
ChartLabels dayLabels(const std::vector<HistoryBar>& days, const QString& dateFormat);
