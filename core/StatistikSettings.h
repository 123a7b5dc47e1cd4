#pragma once

#include <QString>

#include <optional>

// What the Statistik window keeps in the settings file: the monthly allowance, the share of it
// at which to warn, and the price of a begun minute.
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

// The values as the settings file holds them: the allowance "H:MM", the share a whole percent
// from 1 to 100, the price in cent with up to three decimals ("1.9" or "1,9"). Each reader gives
// nothing for a text that is not such a value, or that makes no sense (an allowance of 0:00 or of
// more hours than a month has).
std::optional<qint64> allowanceFromText(const QString& text);
QString allowanceText(qint64 minutes);
std::optional<int> warnPercentFromText(const QString& text);
std::optional<qint64> priceFromText(const QString& text);
QString priceText(qint64 milliCent);
// The volume allowance: whole megabytes from 1 to 1,000,000,000.
std::optional<qint64> volumeFromText(const QString& text);

// "1.234,56 €": begun minutes times the price, rounded to the cent.
QString costText(qint64 begunMinutes, qint64 priceMilliCent);
