#pragma once

#include "core/statistik/ChartLabels.h"

#include <vector>

// The month chart's: the month under each bar ("Jan", "Feb", ...), the year under it at the first
// bar and at every January, so that two years never read alike; the full month as the names.
// A label of two lines has its line break as "\n".
ChartLabels monthAxisLabels(const std::vector<HistoryBar>& months);
// The same where months begin on the 1st; billing periods that begin on another day are named by
// their first day.
ChartLabels monthBarLabels(const std::vector<HistoryBar>& months, int cycleDay);
