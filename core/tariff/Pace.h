#pragma once

#include "core/tariff/BillingPeriod.h"

#include <QDateTime>

#include <optional>

// Where a billing period is heading at the pace it has had so far, for one amount (seconds or
// bytes): what is used so far divided by the share of the period passed.
struct Pace
{
    // At the end of the period; none before any of it has passed.
    std::optional<qint64> forecast;
    // Today included: 1 on the last day.
    int daysLeft = 0;
    // What is left of the allowance, spread over the days left; none without an allowance.
    std::optional<qint64> dailyBudget;
    // The day the allowance is used up at this pace; none without an allowance or before
    // anything is used.
    std::optional<QDate> runsOut;
    // Long enough passed for the pace to mean something: at least three days.
    bool settled = false;
};

// `now` lies in `period`; a `now` outside it is taken as its first or last moment.
Pace paceOf(const BillingPeriod& period, const QDateTime& now, qint64 used, std::optional<qint64> allowance);
