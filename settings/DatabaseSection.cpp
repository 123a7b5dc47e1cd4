#include "settings/DatabaseSection.h"

#include "core/TextCodec.h"
#include "settings/SettingsFile.h"

namespace {

constexpr const char* Section = "zvl";

struct TextKey
{
    const char* key;
    QString DatabaseSettings::*field;
};

// In the order they are written to a new file.
constexpr TextKey TextKeys[] = {
    {"mysql_server", &DatabaseSettings::server},     {"mysql_login", &DatabaseSettings::login},
    {"mysql_password", &DatabaseSettings::password}, {"mysql_db", &DatabaseSettings::database},
    {"mysql_table", &DatabaseSettings::table},
};
constexpr const char* UseKey = "mysql_use";
constexpr const char* TextLogKey = "mysql_textlog";

void configure(CSimpleIniA& ini)
{
    SettingsFile::configure(ini);
    // A value in double quotes is read without them, spaces at its ends kept.
    ini.SetQuotes(true);
}

// Reading trims a value unless it is in quotes, and takes one pair of quotes off: so a value with
// spaces at an end, or one that is itself in quotes, is written in quotes.
QByteArray quotedWhereNeeded(const QString& value)
{
    const bool spaced = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    const bool inQuotes =
        value.size() >= 2 && value.front() == QLatin1Char('"') && value.back() == QLatin1Char('"');
    const QByteArray bytes = value.toUtf8();
    return spaced || inQuotes ? '"' + bytes + '"' : bytes;
}

bool readBool(const CSimpleIniA& ini, const char* key, bool fallback)
{
    return ini.GetLongValue(Section, key, fallback ? 1 : 0) != 0;
}

} // namespace

DatabaseSettings DatabaseSettings::load(const QString& path)
{
    CSimpleIniA ini;
    configure(ini);
    SettingsFile::loadInto(ini, path);
    DatabaseSettings settings;
    for (const TextKey& t : TextKeys) {
        const char* value = ini.GetValue(Section, t.key, "");
        settings.*t.field = decodeLine(QByteArrayView(value));
    }
    settings.use = readBool(ini, UseKey, settings.use);
    settings.textLog = readBool(ini, TextLogKey, settings.textLog);
    return settings;
}

void DatabaseSettings::save(const QString& path, const DatabaseSettings& settings)
{
    CSimpleIniA ini;
    configure(ini);
    SettingsFile::loadForWriting(ini, path);
    for (const TextKey& t : TextKeys) {
        ini.SetValue(Section, t.key, quotedWhereNeeded(settings.*t.field).constData());
    }
    ini.SetValue(Section, UseKey, settings.use ? "1" : "0");
    ini.SetValue(Section, TextLogKey, settings.textLog ? "1" : "0");
    SettingsFile::write(ini, path);
}
