#include "settings/DatabaseSection.h"

#include <QRegularExpression>

namespace {

// Read as an integer, any value other than 0 meaning true; a text that is no integer keeps the
// default. Digits only are looked at, so a number too long for any integer type still counts.
bool readFlag(const QString& text, bool& flag)
{
    static const QRegularExpression decimal(QStringLiteral("^\\s*[+-]?([0-9]+)$"));
    static const QRegularExpression hex(QStringLiteral("^0[xX]([0-9a-fA-F]+)$"));
    QRegularExpressionMatch m = hex.match(text);
    if (!m.hasMatch()) {
        m = decimal.match(text);
    }
    if (!m.hasMatch()) {
        return false;
    }
    flag = m.captured(1).contains(QRegularExpression(QStringLiteral("[^0]")));
    return true;
}

QString flagText(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

template <QString DatabaseSettings::*Field>
SectionKey<DatabaseSettings> textKey(const char* name, const char* label)
{
    return {name, label, [](const QString& text, DatabaseSettings& s) { return (s.*Field = text, true); },
            [](const DatabaseSettings& s) { return std::optional<QString>(s.*Field); }};
}

template <bool DatabaseSettings::*Field> SectionKey<DatabaseSettings> flagKey(const char* name)
{
    return {name, nullptr, [](const QString& text, DatabaseSettings& s) { return readFlag(text, s.*Field); },
            [](const DatabaseSettings& s) { return std::optional<QString>(flagText(s.*Field)); }};
}

// In the order they are written to a new file.
const SectionKey<DatabaseSettings> Keys[] = {
    textKey<&DatabaseSettings::server>("mysql_server", "MySQL-Server"),
    textKey<&DatabaseSettings::login>("mysql_login", "Benutzername"),
    textKey<&DatabaseSettings::password>("mysql_password", "Passwort"),
    textKey<&DatabaseSettings::database>("mysql_db", "Datenbank"),
    textKey<&DatabaseSettings::table>("mysql_table", "Tabelle"),
    flagKey<&DatabaseSettings::use>("mysql_use"),
    flagKey<&DatabaseSettings::textLog>("mysql_textlog"),
    // A file of someone who never named the PC is not given the key.
    {"mysql_hostname", "Rechnername",
     [](const QString& text, DatabaseSettings& s) { return (s.hostname = text, true); },
     [](const DatabaseSettings& s) {
         return s.hostname.isEmpty() ? std::nullopt : std::optional<QString>(s.hostname);
     }},
};

} // namespace

const SectionTable<DatabaseSettings> DatabaseSection::Table{"zvl", Keys, SettingsFile::Quoting::WhereNeeded,
                                                            false};
