#include "db/DatabaseSettings.h"

#include "core/Errors.h"
#include "core/PosixFile.h"
#include "core/TextCodec.h"

// Debian's header ships without ConvertUTF.h; the file is handled as bytes anyway.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <cerrno>
#include <string>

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
    ini.SetUnicode(true);
    ini.SetSpaces(false);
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

void loadInto(CSimpleIniA& ini, const QString& path)
{
    if (!PosixFile::exists(path)) {
        return;
    }
    const QByteArray bytes = PosixFile::readAll(path);
    // Without conversion the parser can only run out of memory.
    if (ini.LoadData(bytes.constData(), static_cast<size_t>(bytes.size())) < 0) {
        throw IoError::fromErrno(ENOMEM);
    }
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
    loadInto(ini, path);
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
    const ZvlError cannotWrite(QStringLiteral("In %1 kann nicht geschrieben werden").arg(path));
    CSimpleIniA ini;
    configure(ini);
    std::string out;
    try {
        loadInto(ini, path);
        for (const TextKey& t : TextKeys) {
            ini.SetValue(Section, t.key, quotedWhereNeeded(settings.*t.field).constData());
        }
        ini.SetValue(Section, UseKey, settings.use ? "1" : "0");
        ini.SetValue(Section, TextLogKey, settings.textLog ? "1" : "0");
        if (ini.Save(out) < 0) {
            throw cannotWrite;
        }
        PosixFile::replace(path, QByteArray::fromStdString(out), PosixFile::Access::OwnerOnly);
    } catch (const IoError&) {
        throw cannotWrite;
    }
}
