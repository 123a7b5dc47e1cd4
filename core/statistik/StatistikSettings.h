#pragma once

#include <QString>

#include <optional>

// What the Statistik window keeps in the settings file: the monthly allowance, the share of it
// at which to warn, and the price of a begun minute. The allowance warning and the month's cost
// are reckoned from it here; settings/StatistikSection keeps it in the file.
struct StatistikSettings
{
    static constexpr int DefaultWarnPercent = 80;
    // More than a month has is no allowance.
    static constexpr int MaxAllowanceHours = 31 * 24;
    static constexpr qint64 MilliCentPerCent = 1000;

    std::optional<qint64> allowanceMinutes; // per month
    int warnPercent = DefaultWarnPercent;
    std::optional<qint64> priceMilliCent;  // per begun minute, in thousandths of a cent
    std::optional<qint64> volumeMegabytes; // per month, 1 MB = 1,000,000 bytes

    bool operator==(const StatistikSettings&) const = default;
};

// "1.234,56 €": begun minutes times the price, rounded to the cent.
QString costText(qint64 begunMinutes, qint64 priceMilliCent);
