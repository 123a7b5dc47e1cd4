#pragma once

#include "settings/SectionTable.h"

#include <QString>

// The database part of the settings file: section "zvl", seven "mysql_" keys, and "mysql_hostname",
// written only when set.
struct DatabaseSettings
{
    QString server;
    QString login;
    QString password;
    QString database;
    QString table;
    // "Rechnername:", what a table's `host` column gets; empty means the machine's host name.
    QString hostname;
    bool use = false;
    bool textLog = true;

    bool operator==(const DatabaseSettings&) const = default;
};

namespace DatabaseSection {

extern const SectionTable<DatabaseSettings> Table;

// A missing file gives the defaults; an unreadable one raises its IoError.
inline SectionRead<DatabaseSettings> read(const QString& path)
{
    return readSection(Table, path);
}
inline DatabaseSettings load(const QString& path)
{
    return read(path).values;
}
// The message for a field that cannot be saved as it stands (a line break in it); nothing when all can.
inline std::optional<QString> unsavable(const DatabaseSettings& settings)
{
    return unsavable(Table, settings);
}
// Keys and sections it does not know are kept. Raises ZvlError "In <path> kann nicht geschrieben
// werden" on failure, and the old file stays as it was.
inline void save(const QString& path, const DatabaseSettings& settings)
{
    writeSection(Table, path, settings);
}

} // namespace DatabaseSection
