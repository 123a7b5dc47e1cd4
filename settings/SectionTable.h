#pragma once

#include "core/Errors.h"
#include "core/TextConversions.h"
#include "settings/SettingsFile.h"

#include <QStringList>

#include <span>

// One key of a section: its name, the label of its field in the window where the section reports
// what is none of its values, how its text becomes part of the values (false: the text is none of
// them, and the key keeps its default), and the text it is saved as.
template <typename Values> struct SectionKey
{
    const char* name;
    const char* label;
    bool (*read)(const QString& text, Values& values);
    std::optional<QString> (*write)(const Values& values); // nothing: left out of the file
    // What its values are, for the message about a text that is none ("ganze Prozent von 1 bis 100").
    const char* valid = nullptr;
};

// Every section of the settings file is one of these: its name, its keys in the order a new file
// lists them, and how its values are kept.
template <typename Values> struct SectionTable
{
    const char* name;
    std::span<const SectionKey<Values>> keys;
    SettingsFile::Quoting quoting;
    // A text that is none of a key's values is reported (else the key quietly keeps its default).
    bool reportsNonValues;
};

template <typename Values> struct SectionRead
{
    Values values;
    // One German text per value that is there but none: it counts as not set.
    QStringList problems;
    // False when the file holds lines the reader drops; it is then never saved (SettingsFile).
    bool whole = true;
};

// A missing file or key gives the defaults. Raises IoError.
template <typename Values>
SectionRead<Values> readSection(const SectionTable<Values>& table, const QString& path)
{
    const SettingsFile::SectionTexts file = SettingsFile::readSection(path, table.name, table.quoting);
    const QHash<QString, QString>& texts = file.texts;
    SectionRead<Values> read;
    read.whole = file.whole;
    for (const SectionKey<Values>& key : table.keys) {
        const auto text = texts.constFind(QLatin1String(key.name));
        if (text == texts.cend() || key.read(*text, read.values) || !table.reportsNonValues) {
            continue;
        }
        QString problem = QStringLiteral("'%1' ist kein gültiger Wert für „%2“ (%3)")
                              .arg(quotedValue(*text), QString::fromUtf8(key.label), QLatin1String(key.name));
        if (key.valid != nullptr) {
            problem += QStringLiteral("; erlaubt sind ") + QString::fromUtf8(key.valid);
        }
        read.problems << problem + QLatin1Char('.');
    }
    return read;
}

// The message for the first value that cannot be saved as it stands (SettingsFile::fitsOnOneLine),
// naming its field; nothing when all can.
template <typename Values>
std::optional<QString> unsavable(const SectionTable<Values>& table, const Values& values)
{
    for (const SectionKey<Values>& key : table.keys) {
        const std::optional<QString> text = key.write(values);
        if (text && !SettingsFile::fitsOnOneLine(*text)) {
            const QString field = QString::fromUtf8(key.label ? key.label : key.name);
            return QStringLiteral("„%1“ darf keinen Zeilenumbruch und kein Nullzeichen enthalten. Die "
                                  "Einstellungen wurden nicht gespeichert.")
                .arg(field);
        }
    }
    return std::nullopt;
}

// Raises ZvlError "In <path> kann nicht geschrieben werden"; the old file then stays as it was.
template <typename Values>
void writeSection(const SectionTable<Values>& table, const QString& path, const Values& values)
{
    if (const std::optional<QString> problem = unsavable(table, values)) {
        throw ZvlError(*problem);
    }
    QList<QPair<const char*, std::optional<QString>>> texts;
    for (const SectionKey<Values>& key : table.keys) {
        texts.append({key.name, key.write(values)});
    }
    SettingsFile::writeSection(path, table.name, texts, table.quoting);
}
