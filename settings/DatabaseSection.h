#pragma once

#include <QString>

// The database part of the settings file beside the program: section "zvl", seven "mysql_" keys.
struct DatabaseSettings
{
    QString server;
    QString login;
    QString password;
    QString database;
    QString table;
    bool use = false;
    bool textLog = true;

    // A missing file gives the defaults; an unreadable one raises its IoError.
    static DatabaseSettings load(const QString& path);
    // Rewrites the file as a whole, readable by its owner only; keys and sections it does not
    // know are kept. Raises ZvlError "In <path> kann nicht geschrieben werden" on failure, and the
    // old file stays as it was.
    static void save(const QString& path, const DatabaseSettings& settings);
};
