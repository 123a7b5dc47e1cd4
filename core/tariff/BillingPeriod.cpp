/*
 * Works out the billing period around a day and the one before it, and writes dates as text.
 */
#include "core/tariff/BillingPeriod.h"

BillingPeriod BillingPeriod::containing(const QDate& day, int cycleDay)
{
    if (cycleDay < FirstCycleDay || cycleDay > LastCycleDay) {
        cycleDay = FirstCycleDay;
    }
    QDate first(day.year(), day.month(), cycleDay);
    // The new period has not begun yet: with cycle day 15, 10.01.2027 belongs to 15.12.2026 –
    // 14.01.2027.
    if (day.day() < cycleDay) {
        first = first.addMonths(-1);
    }
    return {first, first.addMonths(1).addDays(-1)};
}

BillingPeriod BillingPeriod::previous() const
{
    const QDate before = first.addMonths(-1);
    return {before, first.addDays(-1)};
}

QString BillingPeriod::text() const
{
    const QString format = QStringLiteral("dd.MM.yyyy");
    return first.toString(format) + QStringLiteral(" – ") + last.toString(format);
}

QString dayMonthText(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM."));
}
