/*
 * Makes the captions and full names for the month chart's bars, reading only each bar's first day;
 * a cycle day other than 1 hands the work to periodLabels.
 */
#include "core/statistik/MonthAxisLabels.h"

#include "core/statistik/MonthSummary.h"

ChartLabels monthAxisLabels(const std::vector<HistoryBar>& months)
{
    ChartLabels out;
    for (size_t i = 0; i < months.size(); ++i) {
        const QDate& first = months[i].first;
        const QString name = monthLabel(first);
        const QString month = name.section(QLatin1Char(' '), 0, 0);
        // Bars from November 2026 read "Nov\n2026", "Dez", "Jan\n2027", "Feb".
        out.labels << (i == 0 || first.month() == 1
                           ? month + QLatin1Char('\n') + QString::number(first.year())
                           : month);
        out.names << name;
    }
    return out;
}

ChartLabels monthBarLabels(const std::vector<HistoryBar>& months, int cycleDay)
{
    if (cycleDay == 1) {
        return monthAxisLabels(months);
    }
    std::vector<QDate> firsts;
    firsts.reserve(months.size());
    for (const HistoryBar& bar : months) {
        firsts.push_back(bar.first);
    }
    return periodLabels(firsts, cycleDay);
}
