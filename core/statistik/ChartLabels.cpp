/*
 * Derives a chart's texts from its bars in one pass, with one label and one name per bar in the
 * same order. The title looks only at the first and last bar, so the bars must come in date order.
 */
#include "core/statistik/ChartLabels.h"

#include "core/TextConversions.h"

namespace {

QString monthName(const QDate& date)
{
    static const char* const Names[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                        "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    // Needs a valid date, as month() is 0 for an invalid one.
    return QString::fromUtf8(Names[date.month() - 1]);
}

// "Dezember 2026", "November – Dezember 2026", "Dezember 2026 – Januar 2027".
QString monthsTitle(const QDate& first, const QDate& last)
{
    QString end = monthName(last) + QLatin1Char(' ') + QString::number(last.year());
    if (first.year() == last.year() && first.month() == last.month()) {
        return end;
    }
    // The first year is named only where it differs from the last.
    const QString start = first.year() == last.year()
                              ? monthName(first)
                              : monthName(first) + QLatin1Char(' ') + QString::number(first.year());
    return start + QStringLiteral(" – ") + end;
}

} // namespace

ChartLabels dayLabels(const std::vector<HistoryBar>& days, const QString& dateFormat)
{
    ChartLabels out;
    for (const HistoryBar& day : days) {
        out.labels << QString::number(day.first.day());
        out.names << dateText(day.first, dateFormat);
    }
    // Without bars the title stays empty, as there is no first or last day to name.
    if (!days.empty()) {
        out.title = monthsTitle(days.front().first, days.back().first);
    }
    return out;
}
