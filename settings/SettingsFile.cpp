#include "settings/SettingsFile.h"

#include "core/Errors.h"
#include "core/PosixFile.h"
#include "core/TextCodec.h"
#include "settings/SettingsLines.h"

// Debian's header ships without ConvertUTF.h; the file is handled as bytes anyway.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <algorithm>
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

// The parser stops at a NUL byte, and reads a section name not closed on its line into the next
// lines; without such lines, the lines after them are read all the same.
bool misleadsTheParser(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    return line.contains('\0') || (t.startsWith('[') && !t.contains(']'));
}

QByteArray parseable(const QByteArray& bytes)
{
    QByteArray kept;
    kept.reserve(bytes.size());
    for (const QByteArray& line : bytes.split('\n')) {
        if (!misleadsTheParser(line)) {
            kept += line + '\n';
        }
    }
    return kept;
}

// The file's bytes, empty for a missing file. Raises IoError.
QByteArray loadInto(CSimpleIniA& ini, const QString& path)
{
    if (!PosixFile::exists(path)) {
        return {};
    }
    QByteArray bytes = PosixFile::readAll(path);
    const QByteArray parsed = parseable(bytes);
    // Without conversion the parser can only run out of memory.
    if (ini.LoadData(parsed.constData(), static_cast<size_t>(parsed.size())) < 0) {
        throw IoError::fromErrno(ENOMEM);
    }
    return bytes;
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

// A value that ended a line would cut itself short and make the rest of it lines of their own.
void checkFitsOnOneLine(const QString& path, const char* section,
                        const QList<QPair<const char*, std::optional<QString>>>& values)
{
    const QString name = QString::fromUtf8(section);
    bool fits = SettingsFile::fitsOnOneLine(name) && !name.contains(QLatin1Char(']'));
    for (const auto& [key, value] : values) {
        fits = fits && (!value || SettingsFile::fitsOnOneLine(*value));
    }
    if (!fits) {
        throw ZvlError(QStringLiteral("In %1 kann nicht geschrieben werden: ein Wert von [%2] enthält einen "
                                      "Zeilenumbruch oder ein Nullzeichen")
                           .arg(path, name));
    }
}

std::string saved(const CSimpleIniA& ini, const QString& path)
{
    std::string out;
    if (ini.Save(out) < 0) {
        throw cannotWrite(path);
    }
    return out;
}

// Whether the reader takes every line: parsed without quotes, so that each value passes through
// as it stands and only lines the reader drops make a difference.
bool isWhole(const QByteArray& bytes, const QString& path)
{
    CSimpleIniA ini;
    configure(ini, SettingsFile::Quoting::Plain);
    const QByteArray parsed = parseable(bytes);
    if (ini.LoadData(parsed.constData(), static_cast<size_t>(parsed.size())) < 0) {
        throw IoError::fromErrno(ENOMEM);
    }
    return SettingsLines::keeps(bytes, saved(ini, path));
}

// The file as it is, for a save: raises ZvlError where it cannot be read or holds lines a save
// would lose.
QByteArray loadForWriting(CSimpleIniA& ini, const QString& path)
{
    QByteArray before;
    try {
        // A file that cannot be read cannot be written either, and says so.
        before = loadInto(ini, path);
    } catch (const IoError&) {
        throw cannotWrite(path);
    }
    // What the reader drops would be gone after the save: the file stays as it is.
    if (!isWhole(before, path)) {
        throw ZvlError(QStringLiteral("In %1 kann nicht geschrieben werden, ohne Zeilen zu verlieren, die "
                                      "nicht gelesen werden können")
                           .arg(path));
    }
    return before;
}

void replaceWith(const CSimpleIniA& ini, const QString& path)
{
    const std::string out = saved(ini, path);
    try {
        PosixFile::replace(path, QByteArray::fromStdString(out), PosixFile::Access::OwnerOnly);
    } catch (const IoError&) {
        throw cannotWrite(path);
    }
}

} // namespace

bool SettingsFile::fitsOnOneLine(const QString& text)
{
    // What Python's splitlines() takes for line ends, a superset of what INI readers split at.
    static const QString lineEnds = QStringLiteral("\n\r\v\f\x1c\x1d\x1e\x85\u2028\u2029");
    return std::none_of(text.cbegin(), text.cend(),
                        [](QChar c) { return c.isNull() || lineEnds.contains(c); });
}

SettingsFile::SectionTexts SettingsFile::readSection(const QString& path, const char* section,
                                                     Quoting quoting)
{
    CSimpleIniA ini;
    configure(ini, quoting);
    const QByteArray bytes = loadInto(ini, path);
    SectionTexts read;
    std::list<CSimpleIniA::Entry> keys;
    ini.GetAllKeys(section, keys);
    for (const CSimpleIniA::Entry& key : keys) {
        read.texts.insert(QString::fromUtf8(key.pItem),
                          decodeLine(QByteArrayView(ini.GetValue(section, key.pItem, ""))));
    }
    read.whole = isWhole(bytes, path);
    return read;
}

QStringList SettingsFile::sectionNames(const QString& path)
{
    CSimpleIniA ini;
    configure(ini, Quoting::Plain);
    loadInto(ini, path);
    std::list<CSimpleIniA::Entry> sections;
    ini.GetAllSections(sections);
    sections.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList names;
    for (const CSimpleIniA::Entry& section : sections) {
        names << QString::fromUtf8(section.pItem);
    }
    return names;
}

void SettingsFile::removeSection(const QString& path, const char* section)
{
    CSimpleIniA ini;
    configure(ini, Quoting::Plain);
    loadForWriting(ini, path);
    ini.Delete(section, nullptr);
    replaceWith(ini, path);
}

void SettingsFile::writeSection(const QString& path, const char* section,
                                const QList<QPair<const char*, std::optional<QString>>>& values,
                                Quoting quoting)
{
    checkFitsOnOneLine(path, section, values);
    CSimpleIniA ini;
    configure(ini, quoting);
    loadForWriting(ini, path); // raises where the file cannot be read or a save would lose lines
    for (const auto& [key, value] : values) {
        if (!value) {
            ini.Delete(section, key);
            continue;
        }
        const QByteArray bytes =
            quoting == Quoting::WhereNeeded ? quotedWhereNeeded(*value) : value->toUtf8();
        ini.SetValue(section, key, bytes.constData());
    }
    const std::string out = saved(ini, path);
    try {
        PosixFile::replace(path, QByteArray::fromStdString(out), PosixFile::Access::OwnerOnly);
    } catch (const IoError&) {
        throw cannotWrite(path);
    }
}
