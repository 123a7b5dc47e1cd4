/*
 * Reads and writes the statistics settings in one section of an INI file. Both directions go
 * through loadInto(), which leaves the INI object empty when the file does not exist. Loading
 * gathers unreadable values as problem texts instead of failing, while saving changes its three
 * keys in the existing content and replaces the file.
 */
#include "db/StatisticsSettingsFile.h"

#include "core/Errors.h"
#include "core/PosixFile.h"
#include "core/TextCodec.h"

// Debian's header ships without ConvertUTF.h; the file is handled as bytes anyway.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <cerrno>
#include <string>

namespace {

constexpr const char* Section = "statistik";
constexpr const char* AllowanceKey = "stat_allowance";
constexpr const char* WarnPercentKey = "stat_warn_percent";
constexpr const char* PriceKey = "stat_price_cent";

void loadInto(CSimpleIniA& ini, const QString& path)
{
    ini.SetUnicode(true);
    // Written as key=value, without blanks around the equals sign.
    ini.SetSpaces(false);
    if (!PosixFile::exists(path)) {
        return;
    }
    const QByteArray bytes = PosixFile::readAll(path);
    // Without conversion the parser can only run out of memory.
    if (ini.LoadData(bytes.constData(), static_cast<size_t>(bytes.size())) < 0) {
        throw IoError::fromErrno(ENOMEM);
    }
}

// An absent or empty value is simply not set; anything else must read as a value.
template <typename T, typename Read>
std::optional<T> readValue(const CSimpleIniA& ini, const char* key, Read&& read, QStringList& problems)
{
    // The empty default makes a missing key look the same as an empty one.
    const QString text = decodeLine(QByteArrayView(ini.GetValue(Section, key, ""))).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    std::optional<T> value = read(text);
    if (!value) {
        problems << QStringLiteral("'%1' ist kein gültiger Wert für %2").arg(text, QLatin1String(key));
    }
    return value;
}

} // namespace

StatisticsSettingsFile::Loaded StatisticsSettingsFile::load(const QString& path)
{
    CSimpleIniA ini;
    loadInto(ini, path);
    Loaded loaded;
    StatisticsSettings& s = loaded.settings;
    // An unreadable value is both reported and left unset; an unreadable warning percentage falls
    // back to its default as well.
    s.allowanceMinutes = readValue<qint64>(ini, AllowanceKey, allowanceFromText, loaded.problems);
    s.warnPercent = readValue<int>(ini, WarnPercentKey, warnPercentFromText, loaded.problems)
                        .value_or(StatisticsSettings::DefaultWarnPercent);
    s.priceMilliCent = readValue<qint64>(ini, PriceKey, priceFromText, loaded.problems);
    return loaded;
}

void StatisticsSettingsFile::save(const QString& path, const StatisticsSettings& settings)
{
    const ZvlError cannotWrite(QStringLiteral("In %1 kann nicht geschrieben werden").arg(path));
    CSimpleIniA ini;
    std::string out;
    try {
        // The present content is loaded first so that other sections and keys survive the rewrite.
        // An IoError while reading therefore also ends in the "cannot write" message, and the file
        // is not replaced.
        loadInto(ini, path);
        const auto set = [&ini](const char* key, const QString& value) {
            // An unset allowance or price is stored as an empty value, which load() reads back as
            // unset.
            ini.SetValue(Section, key, value.toUtf8().constData());
        };
        set(AllowanceKey, settings.allowanceMinutes ? allowanceText(*settings.allowanceMinutes) : QString());
        set(WarnPercentKey, QString::number(settings.warnPercent));
        set(PriceKey, settings.priceMilliCent ? priceText(*settings.priceMilliCent) : QString());
        if (ini.Save(out) < 0) {
            throw cannotWrite;
        }
        PosixFile::replace(path, QByteArray::fromStdString(out), PosixFile::Access::OwnerOnly);
    } catch (const IoError&) {
        throw cannotWrite;
    }
}
