#include "settings/StatistikSection.h"

#include "core/TextCodec.h"
#include "settings/SettingsFile.h"

namespace {

constexpr const char* Section = "statistik";
constexpr const char* AllowanceKey = "stat_allowance";
constexpr const char* WarnPercentKey = "stat_warn_percent";
constexpr const char* PriceKey = "stat_price_cent";
constexpr const char* VolumeKey = "stat_volume_mb";

// The setting as the Statistik window labels it, so that a user finds it there.
QString labelOf(const char* key)
{
    if (qstrcmp(key, AllowanceKey) == 0) {
        return QStringLiteral("Monatliches Kontingent");
    }
    if (qstrcmp(key, WarnPercentKey) == 0) {
        return QStringLiteral("Warnen bei");
    }
    if (qstrcmp(key, VolumeKey) == 0) {
        return QStringLiteral("Monatliches Datenvolumen");
    }
    return QStringLiteral("Preis je angefangene Minute");
}

// An absent or empty value is simply not set; anything else must read as a value.
template <typename T, typename Read>
std::optional<T> readValue(const CSimpleIniA& ini, const char* key, Read&& read, QStringList& problems)
{
    const QString text = decodeLine(QByteArrayView(ini.GetValue(Section, key, ""))).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    std::optional<T> value = read(text);
    if (!value) {
        problems << QStringLiteral("'%1' ist kein gültiger Wert für „%2“ (%3).")
                        .arg(text, labelOf(key), QLatin1String(key));
    }
    return value;
}

} // namespace

StatistikSection::Loaded StatistikSection::load(const QString& path)
{
    CSimpleIniA ini;
    SettingsFile::configure(ini);
    SettingsFile::loadInto(ini, path);
    Loaded loaded;
    StatistikSettings& s = loaded.settings;
    s.allowanceMinutes = readValue<qint64>(ini, AllowanceKey, allowanceFromText, loaded.problems);
    s.warnPercent = readValue<int>(ini, WarnPercentKey, warnPercentFromText, loaded.problems)
                        .value_or(StatistikSettings::DefaultWarnPercent);
    s.priceMilliCent = readValue<qint64>(ini, PriceKey, priceFromText, loaded.problems);
    s.volumeMegabytes = readValue<qint64>(ini, VolumeKey, volumeFromText, loaded.problems);
    return loaded;
}

void StatistikSection::save(const QString& path, const StatistikSettings& settings)
{
    CSimpleIniA ini;
    SettingsFile::configure(ini);
    SettingsFile::loadForWriting(ini, path);
    const auto set = [&ini](const char* key, const QString& value) {
        ini.SetValue(Section, key, value.toUtf8().constData());
    };
    set(AllowanceKey, settings.allowanceMinutes ? allowanceText(*settings.allowanceMinutes) : QString());
    set(WarnPercentKey, QString::number(settings.warnPercent));
    set(PriceKey, settings.priceMilliCent ? priceText(*settings.priceMilliCent) : QString());
    // Added later than the others: a file of someone who never set it stays as it was.
    if (settings.volumeMegabytes) {
        set(VolumeKey, QString::number(*settings.volumeMegabytes));
    } else {
        ini.Delete(Section, VolumeKey);
    }
    SettingsFile::write(ini, path);
}
