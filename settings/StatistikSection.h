#pragma once

#include "core/statistik/StatistikSettings.h"
#include "core/tariff/BillingPeriod.h"
#include "core/tariff/TariffPlan.h"
#include "settings/SectionTable.h"

// The Statistik part of the settings file: a section "statistik" of its own, beside the database
// keys. An empty value is not set; one that is none is reported and counts as not set.
namespace StatistikSection {

extern const SectionTable<StatistikSettings> Table;

// A missing file gives the defaults; an unreadable one raises its IoError.
inline SectionRead<StatistikSettings> load(const QString& path)
{
    return readSection(Table, path);
}
// Keeps every other section and key. Raises ZvlError "In <path> kann nicht geschrieben werden"
// on failure; the old file stays.
inline void save(const QString& path, const StatistikSettings& settings)
{
    writeSection(Table, path, settings);
}

} // namespace StatistikSection

// The plans of their own, one section "[tarif NAME]" each, beside [statistik].
namespace TariffSections {

struct Read
{
    TariffPlans plans;    // in the order of the file
    QStringList problems; // as SectionRead has them, the section named
    bool whole = true;
};

// A missing file has none. Raises IoError.
Read load(const QString& path);
// Writes the plan's section, keeping everything else. Raises ZvlError as StatistikSection::save.
void save(const QString& path, const TariffPlan& plan);
// Takes the plan's section out.
void remove(const QString& path, const QString& name);

} // namespace TariffSections

// The values as the file holds them: the allowance "H:MM", the share a whole percent from 1 to
// 100, the price in cent with up to three decimals ("1.9" or "1,9"). Each reader gives nothing
// for a text that is not such a value, or that makes no sense (an allowance of 0:00 or of more
// hours than a month has).
std::optional<qint64> allowanceFromText(const QString& text);
QString allowanceText(qint64 minutes);
std::optional<int> warnPercentFromText(const QString& text);
std::optional<qint64> priceFromText(const QString& text);
QString priceText(qint64 milliCent);
// The volume allowance: whole megabytes from 1 to 1,000,000,000.
std::optional<qint64> volumeFromText(const QString& text);
// The day a billing period begins: a whole number from 1 to 28.
std::optional<int> cycleDayFromText(const QString& text);
// What was used before counting began: the first day of its billing period ("2026-12-15"), the
// time "H:MM" (0:00 too) and whole megabytes (0 too).
std::optional<QDate> usedSinceFromText(const QString& text);
std::optional<qint64> usedTimeFromText(const QString& text);
std::optional<qint64> usedVolumeFromText(const QString& text);
