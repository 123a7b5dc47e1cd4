#pragma once

#include <QDate>
#include <QString>

#include <optional>

// What the Statistik window keeps in the settings file: the allowance of a billing period, the
// share of it at which to warn, and the price of a begun minute; the day the period begins, and
// what was used in the period in force before counting began. The allowance warning and the
// period's cost are reckoned from it here; settings/StatistikSection keeps it in the file.
struct StatistikSettings
{
    static constexpr int DefaultWarnPercent = 80;
    // More than a month has is no allowance.
    static constexpr int MaxAllowanceHours = 31 * 24;
    static constexpr qint64 MilliCentPerCent = 1000;

    std::optional<qint64> allowanceMinutes; // per billing period
    int warnPercent = DefaultWarnPercent;
    std::optional<qint64> priceMilliCent;  // per begun minute, in thousandths of a cent
    std::optional<qint64> volumeMegabytes; // per billing period, 1 MB = 1,000,000 bytes
    int cycleDay = 1;                      // 1 to 28: the day of the month a billing period begins
    bool warnPace = false;                 // warn when the pace uses the allowance up early
    // "Bereits verbraucht": counts only in the billing period that begins on `usedSince`.
    std::optional<QDate> usedSince = {};
    std::optional<qint64> usedMinutes = {};
    std::optional<qint64> usedMegabytes = {};

    bool operator==(const StatistikSettings&) const = default;
};

// "1.234,56 €": begun minutes times the price, rounded to the cent.
QString costText(qint64 begunMinutes, qint64 priceMilliCent);
