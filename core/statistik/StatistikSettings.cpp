/*
 * Prices begun minutes as German euro text.
 */
#include "core/statistik/StatistikSettings.h"

#include <QLocale>

QString costText(qint64 begunMinutes, qint64 priceMilliCent)
{
    // Half a cent rounds up: 2 minutes at 1250 give 3000 / 1000 = 3.
    const qint64 cents = (begunMinutes * priceMilliCent + StatistikSettings::MilliCentPerCent / 2) /
                         StatistikSettings::MilliCentPerCent;
    return QLocale(QLocale::German, QLocale::Germany).toString(double(cents) / 100, 'f', 2) +
           QStringLiteral(" €");
}
