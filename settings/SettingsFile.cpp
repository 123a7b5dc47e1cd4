#include "settings/SettingsFile.h"

#include "core/Errors.h"
#include "core/PosixFile.h"
#include "core/TextCodec.h"

// Debian's header ships without ConvertUTF.h; the file is handled as bytes anyway.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <cerrno>
#include <list>
#include <string>

namespace {

// UTF-8, no spaces around "="; quotes are parsed only where the section keeps them, so a save of
// one section passes the others' values through unchanged.
void configure(CSimpleIniA& ini, SettingsFile::Quoting quoting)
{
    ini.SetUnicode(true);
    ini.SetSpaces(false);
    ini.SetQuotes(quoting == SettingsFile::Quoting::WhereNeeded);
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

ZvlError cannotWrite(const QString& path)
{
    return ZvlError(QStringLiteral("In %1 kann nicht geschrieben werden").arg(path));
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

} // namespace

QHash<QString, QString> SettingsFile::readSection(const QString& path, const char* section, Quoting quoting)
{
    CSimpleIniA ini;
    configure(ini, quoting);
    loadInto(ini, path);
    QHash<QString, QString> texts;
    std::list<CSimpleIniA::Entry> keys;
    ini.GetAllKeys(section, keys);
    for (const CSimpleIniA::Entry& key : keys) {
        texts.insert(QString::fromUtf8(key.pItem),
                     decodeLine(QByteArrayView(ini.GetValue(section, key.pItem, ""))));
    }
    return texts;
}

void SettingsFile::writeSection(const QString& path, const char* section,
                                const QList<QPair<const char*, std::optional<QString>>>& values,
                                Quoting quoting)
{
    CSimpleIniA ini;
    configure(ini, quoting);
    try {
        // A file that cannot be read cannot be written either, and says so.
        loadInto(ini, path);
    } catch (const IoError&) {
        throw cannotWrite(path);
    }
    for (const auto& [key, value] : values) {
        if (!value) {
            ini.Delete(section, key);
            continue;
        }
        const QByteArray bytes =
            quoting == Quoting::WhereNeeded ? quotedWhereNeeded(*value) : value->toUtf8();
        ini.SetValue(section, key, bytes.constData());
    }
    std::string out;
    if (ini.Save(out) < 0) {
        throw cannotWrite(path);
    }
    try {
        PosixFile::replace(path, QByteArray::fromStdString(out), PosixFile::Access::OwnerOnly);
    } catch (const IoError&) {
        throw cannotWrite(path);
    }
}
