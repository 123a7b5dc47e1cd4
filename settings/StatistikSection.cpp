/*
 * Turns the Statistik settings into the texts of the settings file and back. One table of keys
 * gives each value a reader and a writer; most readers go through readInto() to a function that
 * returns nothing for a text of the wrong form or out of range. The same keys serve the
 * [statistik] section and the section of each tariff plan, where one more key holds the plan's
 * match text. A key added to the table therefore appears in both kinds of section.
 */
#include "settings/StatistikSection.h"

#include <QRegularExpression>

namespace {

// The limits are also spelled out for the user in the `valid` texts of Keys, which have to change
// along with them.
constexpr qint64 MaxAllowanceMinutes = StatistikSettings::MaxAllowanceHours * 60;
constexpr qint64 MaxVolumeMegabytes = 1'000'000'000;

// An empty value is simply not set; anything else must read as a value.
template <typename T>
bool readInto(const QString& text, std::optional<T> (*read)(const QString&), std::optional<T>& into)
{
    const QString trimmed = text.trimmed();
    // A text that cannot be read clears the value just as an empty one does. Only the result tells
    // them apart: false makes readSection() report the text.
    into = trimmed.isEmpty() ? std::nullopt : read(trimmed);
    return trimmed.isEmpty() || into.has_value();
}

// The lambdas must not capture anything, since SectionKey holds plain function pointers.
const SectionKey<StatistikSettings> Keys[] = {
    {"stat_allowance", "Monatliches Kontingent",
     [](const QString& text, StatistikSettings& s) {
         return readInto(text, allowanceFromText, s.allowanceMinutes);
     },
     [](const StatistikSettings& s) {
         // While not set, the key is written with an empty text and so stays in the file;
         // std::nullopt would have it deleted.
         return std::optional<QString>(s.allowanceMinutes ? allowanceText(*s.allowanceMinutes) : QString());
     },
     "ganze Stunden:Minuten bis 744:00"},
    {"stat_warn_percent", "Warnen bei",
     [](const QString& text, StatistikSettings& s) {
         // warnPercent is no optional, so the text is read into a local first: "0" gives the
         // default and false, an empty text gives the default and true.
         std::optional<int> percent;
         const bool ok = readInto(text, warnPercentFromText, percent);
         s.warnPercent = percent.value_or(StatistikSettings::DefaultWarnPercent);
         return ok;
     },
     [](const StatistikSettings& s) { return std::optional<QString>(QString::number(s.warnPercent)); },
     "ganze Prozent von 1 bis 100"},
    {"stat_price_cent", "Preis je angefangene Minute",
     [](const QString& text, StatistikSettings& s) {
         return readInto(text, priceFromText, s.priceMilliCent);
     },
     [](const StatistikSettings& s) {
         return std::optional<QString>(s.priceMilliCent ? priceText(*s.priceMilliCent) : QString());
     },
     "Cent mit bis zu drei Nachkommastellen, etwa 1.9"},
    // Left out of the file while not set, so a file from before the volume allowance stays as it was.
    {"stat_volume_mb", "Monatliches Datenvolumen",
     [](const QString& text, StatistikSettings& s) {
         return readInto(text, volumeFromText, s.volumeMegabytes);
     },
     [](const StatistikSettings& s) -> std::optional<QString> {
         if (s.volumeMegabytes) {
             return QString::number(*s.volumeMegabytes);
         }
         return std::nullopt;
     },
     "ganze Megabyte von 1 bis 1000000000"},
    // The keys of billing periods are left out while they say what a file without them means.
    {"stat_cycle_day", "Zeitraum beginnt am",
     [](const QString& text, StatistikSettings& s) {
         std::optional<int> day;
         const bool ok = readInto(text, cycleDayFromText, day);
         s.cycleDay = day.value_or(BillingPeriod::FirstCycleDay);
         return ok;
     },
     [](const StatistikSettings& s) -> std::optional<QString> {
         // Going back to the first day also deletes the key an earlier save wrote, because
         // writeSection() removes keys that come without a text.
         if (s.cycleDay != BillingPeriod::FirstCycleDay) {
             return QString::number(s.cycleDay);
         }
         return std::nullopt;
     },
     "die Tage 1 bis 28"},
    {"stat_warn_pace", "Warnen, wenn das Tempo das Kontingent vorzeitig aufbraucht",
     [](const QString& text, StatistikSettings& s) {
         const QString t = text.trimmed();
         // Any text but "1" switches the warning off, even one the next line rejects: "yes" gives
         // false here and is reported too.
         s.warnPace = t == QLatin1String("1");
         return t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("1");
     },
     [](const StatistikSettings& s) -> std::optional<QString> {
         if (s.warnPace) {
             return QStringLiteral("1");
         }
         return std::nullopt;
     },
     "0 und 1"},
    {"stat_used_since", "Bereits verbraucht",
     [](const QString& text, StatistikSettings& s) { return readInto(text, usedSinceFromText, s.usedSince); },
     [](const StatistikSettings& s) -> std::optional<QString> {
         if (s.usedSince) {
             return s.usedSince->toString(Qt::ISODate);
         }
         return std::nullopt;
     },
     "Tage wie 2026-12-15"},
    {"stat_used_time", "Bereits verbraucht",
     [](const QString& text, StatistikSettings& s) {
         return readInto(text, usedTimeFromText, s.usedMinutes);
     },
     [](const StatistikSettings& s) -> std::optional<QString> {
         if (s.usedMinutes) {
             return allowanceText(*s.usedMinutes);
         }
         return std::nullopt;
     },
     "Stunden:Minuten bis 744:00"},
    {"stat_used_mb", "Bereits verbraucht",
     [](const QString& text, StatistikSettings& s) {
         return readInto(text, usedVolumeFromText, s.usedMegabytes);
     },
     [](const StatistikSettings& s) -> std::optional<QString> {
         if (s.usedMegabytes) {
             return QString::number(*s.usedMegabytes);
         }
         return std::nullopt;
     },
     "ganze Megabyte"},
};

} // namespace

// Plain is enough here, as the writers give only digits and the signs between them, never spaces
// or quotes.
const SectionTable<StatistikSettings> StatistikSection::Table{"statistik", Keys, SettingsFile::Quoting::Plain,
                                                              true};

// Hours may go past 23, minutes stop at 59: 12:30 gives 12 * 60 + 30 = 750, while 1:75 does not
// match. 0:00 has the right form but fails the range check.
std::optional<qint64> allowanceFromText(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,4}):([0-5]\\d)\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const qint64 minutes = m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong();
    if (minutes <= 0 || minutes > MaxAllowanceMinutes) {
        return std::nullopt;
    }
    return minutes;
}

// The minutes are filled to two digits because allowanceFromText() asks for two: 65 becomes 1:05,
// and 1:5 could not be read back.
QString allowanceText(qint64 minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

std::optional<int> warnPercentFromText(const QString& text)
{
    bool ok = false;
    // toInt() takes the whole text or nothing, so "80 %" is refused rather than read as 80.
    const int percent = text.trimmed().toInt(&ok);
    if (!ok || percent < 1 || percent > 100) {
        return std::nullopt;
    }
    return percent;
}

std::optional<qint64> priceFromText(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,6})(?:[.,](\\d{1,3}))?\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    // The fraction is filled with zeros on the right before it counts as thousandths: the "9" of
    // 1.9 becomes "900", the "05" of 1.05 becomes "050" and so 50. Without a fraction the capture
    // is empty and gives "000".
    return m.captured(1).toLongLong() * StatistikSettings::MilliCentPerCent +
           m.captured(2).leftJustified(3, QLatin1Char('0')).toLongLong();
}

QString priceText(qint64 milliCent)
{
    QString text = QStringLiteral("%1.%2")
                       .arg(milliCent / StatistikSettings::MilliCentPerCent)
                       .arg(milliCent % StatistikSettings::MilliCentPerCent, 3, 10, QLatin1Char('0'));
    // Zeros go first, then a point left bare: 1.900 becomes 1.9, and 2.000 becomes 2. The point
    // stops the loop, so the zero of 10.000 before it stays and the text is 10.
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text;
}

// Ten digits at most keep the number well inside qint64 before its range is checked. Zero is
// refused here, but usedVolumeFromText() takes it, since nothing may have been used yet.
std::optional<qint64> volumeFromText(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,10})\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const qint64 megabytes = m.captured(1).toLongLong();
    if (megabytes <= 0 || megabytes > MaxVolumeMegabytes) {
        return std::nullopt;
    }
    return megabytes;
}

std::optional<int> cycleDayFromText(const QString& text)
{
    bool ok = false;
    const int day = text.trimmed().toInt(&ok);
    // The days offered end at 28 because every month has that many.
    if (!ok || day < BillingPeriod::FirstCycleDay || day > BillingPeriod::LastCycleDay) {
        return std::nullopt;
    }
    return day;
}

std::optional<QDate> usedSinceFromText(const QString& text)
{
    const QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
    // A day that does not exist, such as 2026-02-30, is invalid too and ends here.
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date;
}

std::optional<qint64> usedTimeFromText(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,4}):([0-5]\\d)\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const qint64 minutes = m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong();
    // The form and upper limit are those of an allowance, but 0:00 is accepted as a used time.
    if (minutes > MaxAllowanceMinutes) {
        return std::nullopt;
    }
    return minutes;
}

std::optional<qint64> usedVolumeFromText(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,10})\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch() || m.captured(1).toLongLong() > MaxVolumeMegabytes) {
        return std::nullopt;
    }
    return m.captured(1).toLongLong();
}

namespace {

// The space at the end separates the word from the plan's name. Case counts: load() passes over a
// section [Tarif X].
const QString PlanPrefix = QStringLiteral("tarif ");
// Not in Keys, as it belongs to the plan and not to its StatistikSettings; load() and save() each
// handle it on their own.
constexpr const char* MatchKey = "tarif_match";

QByteArray sectionOf(const QString& name)
{
    return (PlanPrefix + name).toUtf8();
}

} // namespace

// The plans come in the order of their sections in the file. A value that cannot be read does not
// drop its plan: the key counts as not set and the problem is passed on.
TariffSections::Read TariffSections::load(const QString& path)
{
    Read read;
    for (const QString& section : SettingsFile::sectionNames(path)) {
        if (!section.startsWith(PlanPrefix) || !isPlanName(section.mid(PlanPrefix.size()))) {
            continue;
        }
        // The table keeps only a pointer to the name, so these bytes have to outlive it.
        const QByteArray name = section.toUtf8();
        const SectionTable<StatistikSettings> table{name.constData(), StatistikSection::Table.keys,
                                                    SettingsFile::Quoting::WhereNeeded, true};
        const SectionRead<StatistikSettings> values = readSection(table, path);
        // A second read of the same section, because readSection() with a table returns only the
        // values its keys know, not the match text.
        const SettingsFile::SectionTexts texts =
            SettingsFile::readSection(path, name.constData(), SettingsFile::Quoting::WhereNeeded);
        TariffPlan plan{section.mid(PlanPrefix.size()), texts.texts.value(QLatin1String(MatchKey)),
                        values.values};
        for (const QString& problem : values.problems) {
            // Each plan has the same field labels, so the section name tells the user which plan
            // is meant.
            read.problems << QStringLiteral("[%1] ").arg(section) + problem;
        }
        read.whole = read.whole && values.whole;
        read.plans.push_back(std::move(plan));
    }
    return read;
}

void TariffSections::save(const QString& path, const TariffPlan& plan)
{
    // The comment as the log has it, spaces at its ends too.
    QList<QPair<const char*, std::optional<QString>>> texts{{MatchKey, plan.match}};
    // Keys without a text are passed on as well, so that a value cleared in the plan disappears
    // from a section already there.
    for (const SectionKey<StatistikSettings>& key : StatistikSection::Table.keys) {
        texts.append({key.name, key.write(plan.settings)});
    }
    // The name's bytes are a temporary that lasts until this call ends, so the pointer must not be
    // kept beyond it. The quoting has to match that in load(), which takes the quotes off again.
    SettingsFile::writeSection(path, sectionOf(plan.name).constData(), texts,
                               SettingsFile::Quoting::WhereNeeded);
}

void TariffSections::remove(const QString& path, const QString& name)
{
    SettingsFile::removeSection(path, sectionOf(name).constData());
}
