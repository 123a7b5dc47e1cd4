#pragma once

#include <QString>

// Debian's header ships without ConvertUTF.h; the file is handled as bytes anyway.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

// The settings file beside the program, read and written the same way for each of its sections.
namespace SettingsFile {

// Set up as the file is kept: UTF-8, no spaces around "=". Quotes are left as they are, so a save
// of one section passes the others' values through unchanged.
void configure(CSimpleIniA& ini);
// The file's contents into `ini`; a missing file adds nothing. Raises IoError.
void loadInto(CSimpleIniA& ini, const QString& path);
// The same before a write: a file that cannot be read cannot be written either, and says so.
void loadForWriting(CSimpleIniA& ini, const QString& path);
// The contents of `ini` as the whole file, readable by its owner only. Raises ZvlError "In <path>
// kann nicht geschrieben werden"; the old file then stays as it was.
void write(const CSimpleIniA& ini, const QString& path);

} // namespace SettingsFile
