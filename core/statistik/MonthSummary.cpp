/*
 * Turns a month's or billing period's figures into the German texts of the Statistik window. The
 * cycle day picks the naming: on the 1st a period goes by its month, on another day by its dates.
 */
#include "core/statistik/MonthSummary.h"

#include "core/GermanNumbers.h"
#include "core/TextConversions.h"
#include "core/statistik/AllowanceLeft.h"
#include "core/tariff/BillingPeriod.h"

#include <algorithm>

QString monthLabel(const QDate& date)
{
    static const char* const Names[] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                        "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    // Needs a valid date: month() is 0 for an invalid one, which would index before the array.
    return QString::fromUtf8(Names[date.month() - 1]) + QLatin1Char(' ') + QString::number(date.year());
}

MonthSummary summarize(const QString& name, const HistoryBar& month, const StatistikSettings& settings,
                       qint64 usedBefore)
{
    MonthSummary s;
    s.title = name + QStringLiteral(": ") + monthLabel(month.first);
    s.onlineTime = durationTextSeconds(month.amount.seconds);
    s.begunMinutes = countText(month.amount.begunMinutes);
    if (settings.allowanceMinutes) {
        const qint64 allowance = *settings.allowanceMinutes * 60;
        s.allowance = durationTextSeconds(allowance);
        // usedBefore is in seconds and lowers only the time left; the online time above and the
        // cost below stay those of the counted periods.
        s.timeLeft = timeLeftText(allowance, month.amount.seconds + usedBefore);
    }
    if (settings.priceMilliCent) {
        s.cost = costText(month.amount.begunMinutes, *settings.priceMilliCent);
    }
    return s;
}

QString periodTitle(bool current, const HistoryBar& period, int cycleDay)
{
    if (cycleDay == BillingPeriod::FirstCycleDay) {
        return (current ? QStringLiteral("akt. Monat: ") : QStringLiteral("Vormonat: ")) +
               monthLabel(period.first);
    }
    return (current ? QStringLiteral("Zeitraum ") : QStringLiteral("Vorzeitraum ")) +
           BillingPeriod{period.first, period.last}.text();
}

ChartLabels periodLabels(const std::vector<QDate>& firsts, int cycleDay)
{
    ChartLabels out;
    for (const QDate& first : firsts) {
        if (cycleDay == BillingPeriod::FirstCycleDay) {
            out.labels << monthLabel(first);
            out.names << monthLabel(first);
        } else {
            out.labels << first.toString(QStringLiteral("dd.MM.yy"));
            // The last day is the one before the next period begins: 15.12.2026 plus a month is
            // 15.01.2027, less a day 14.01.2027.
            out.names << BillingPeriod{first, first.addMonths(1).addDays(-1)}.text();
        }
    }
    return out;
}
