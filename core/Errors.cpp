/*
 * Turns errno values into German texts and builds the IoError objects that carry them, with the
 * file's path where it is known.
 */
#include "core/Errors.h"

#include <cerrno>

QString ioErrorText(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("Datei nicht gefunden");
    case ENAMETOOLONG:
    case EINVAL:
        return QStringLiteral("Ungültiger Dateiname");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Zu viele geöffnete Dateien");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("Dateizugriff verweigert");
    // Can share the switch with the system's codes because it is -1 and errno values are positive.
    case ReadPastEnd:
        return QStringLiteral("Versuch hinter dem Dateiende zu lesen");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Zu wenig Speicherplatz");
    case ENOTDIR:
        return QStringLiteral("Kein Ordner");
    default:
        return QStringLiteral("E/A-Fehler %1").arg(error);
    }
}

IoError IoError::fromErrno(int error, const QString& path)
{
    return IoError(ioErrorText(error)).about(path);
}

IoError IoError::about(const QString& path) const
{
    // An error raised without a path can be named by a caller further up; once named, it passes
    // through later calls unchanged.
    if (m_named || path.isEmpty()) {
        return *this;
    }
    IoError named(text() + QLatin1Char('\n') + path);
    named.m_named = true;
    return named;
}

IoError IoError::notRegular(const QString& path)
{
    return fromErrno(EACCES, path);
}
