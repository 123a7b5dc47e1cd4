#pragma once

#include <QDate>
#include <QString>

// The span an allowance renews over, as contracts are sold: from the cycle day of one month to
// the day before it in the next (cycle day 15: 15.12.2026 – 14.01.2027). Cycle days run from 1
// to 28 so that every month has one; 1 is the calendar month.
struct BillingPeriod
{
    static constexpr int FirstCycleDay = 1;
    static constexpr int LastCycleDay = 28;

    QDate first;
    QDate last;

    // The period that holds `day`; a cycle day out of range counts as 1.
    static BillingPeriod containing(const QDate& day, int cycleDay);

    BillingPeriod previous() const;
    bool contains(const QDate& day) const { return day >= first && day <= last; }
    int days() const { return int(first.daysTo(last)) + 1; }
    // "15.12.2026 – 14.01.2027"
    QString text() const;
    bool operator==(const BillingPeriod&) const = default;
};

// "14.01."
QString dayMonthText(const QDate& date);
