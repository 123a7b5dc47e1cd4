#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Where the log, the checkpoint and the settings file live. A copy run from anywhere keeps them
// beside itself (portable use). The installed copy cannot: no user may write its folder, so it
// keeps them per user in the XDG base directories.
struct FileLocations
{
    // The log and the checkpoint are this with ".log" and ".tmp" appended.
    QString dataBase;
    // The settings file is this with ".ini" appended.
    QString settingsBase;
    // Folders to make (0700) before the first file is written; empty beside the program.
    QStringList folders;

    // The data files are the program's full path with the extensions appended.
    static FileLocations beside(const QString& programPath);
    // $XDG_DATA_HOME/zvl/zvl and $XDG_CONFIG_HOME/zvl/zvl, defaults under $HOME.
    static FileLocations perUser(const QProcessEnvironment& env);
    // Per user when the program runs from `installedBinDir`, else beside it.
    static FileLocations forProgram(const QString& programPath, const QString& installedBinDir,
                                    const QProcessEnvironment& env);

    // Makes the missing folders, each missing parent too, with mode 0700; IoError naming the
    // folder that cannot be made.
    void createFolders() const;
};
