/*
 * Chooses where the program's files go by comparing the folder it runs from with the installed
 * one. forProgram() makes the choice and returns base paths, to which the extensions are still to
 * be added. Nothing is made on disk until createFolders(), which has to run before the first write
 * to per-user locations.
 */
#include "core/FileLocations.h"

#include "core/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString FileName = QStringLiteral("zvl");

QString homeFolder(const QProcessEnvironment& env)
{
    QString home = env.value(QStringLiteral("HOME"));
    if (!home.isEmpty()) {
        return home;
    }
    // With HOME unset or empty, the password database's entry for the real user id decides.
    const passwd* entry = ::getpwuid(::getuid());
    return entry ? QFile::decodeName(entry->pw_dir) : QString();
}

// A relative path in these variables is invalid and ignored, as is an empty one.
QString baseFolder(const QProcessEnvironment& env, const QString& variable, const QString& fallbackUnderHome)
{
    const QString value = env.value(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) {
        return QDir::cleanPath(value);
    }
    return QDir::cleanPath(homeFolder(env) + QLatin1Char('/') + fallbackUnderHome);
}

// Symbolic links (/bin -> usr/bin) and a trailing slash must not make it look like another folder.
QString canonicalFolder(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The canonical path is empty for a folder that does not exist; the cleaned one still gives
    // something to compare.
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

void makeFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    // stat follows links, so a link to a folder is accepted, and a folder that exists keeps its
    // mode.
    if (::stat(native.constData(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            throw IoError::fromErrno(ENOTDIR, path);
        }
        return;
    }
    // mkdir makes one level only, so parents come first. The recursion ends at a folder that
    // exists or where a path is its own parent, as "/" is.
    const QString parent = QFileInfo(path).path();
    if (parent != path) {
        makeFolder(parent);
    }
    // EEXIST is no failure: another process may have made the folder since the stat above.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        throw IoError::fromErrno(errno, path);
    }
}

} // namespace

FileLocations FileLocations::beside(const QString& programPath)
{
    // The empty folder list leaves createFolders() nothing to do.
    return {programPath, programPath, {}};
}

FileLocations FileLocations::perUser(const QProcessEnvironment& env)
{
    const QString data = baseFolder(env, QStringLiteral("XDG_DATA_HOME"), QStringLiteral(".local/share")) +
                         QStringLiteral("/zvl");
    const QString config = baseFolder(env, QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral(".config")) +
                           QStringLiteral("/zvl");
    return {data + QLatin1Char('/') + FileName, config + QLatin1Char('/') + FileName, {data, config}};
}

FileLocations FileLocations::forProgram(const QString& programPath, const QString& installedBinDir,
                                        const QProcessEnvironment& env)
{
    const QString programFolder = canonicalFolder(QFileInfo(programPath).path());
    if (programFolder == canonicalFolder(installedBinDir)) {
        return perUser(env);
    }
    return beside(programPath);
}

void FileLocations::createFolders() const
{
    for (const QString& folder : folders) {
        makeFolder(folder);
    }
}
