#include "core/statistik/MonthSummary.h"

#include "core/GermanNumbers.h"
#include "core/TextConversions.h"
#include "core/statistik/AllowanceLeft.h"

#include <algorithm>

QString monthLabel(const QDate& date)
{
    static const char* const Names[] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                        "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    return QString::fromUtf8(Names[date.month() - 1]) + QLatin1Char(' ') + QString::number(date.year());
}

MonthSummary summarize(const QString& name, const HistoryBar& month, const StatistikSettings& settings)
{
    MonthSummary s;
    s.title = name + QStringLiteral(": ") + monthLabel(month.first);
    s.onlineTime = durationTextSeconds(month.amount.seconds);
    s.begunMinutes = countText(month.amount.begunMinutes);
    if (settings.allowanceMinutes) {
        const qint64 allowance = *settings.allowanceMinutes * 60;
        s.allowance = durationTextSeconds(allowance);
        s.timeLeft = timeLeftText(allowance, month.amount.seconds);
    }
    if (settings.priceMilliCent) {
        s.cost = costText(month.amount.begunMinutes, *settings.priceMilliCent);
    }
    return s;
}
