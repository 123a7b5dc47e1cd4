#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// The settings file beside the program, read and written one section at a time; a save of one
// section keeps every other section and key as it was.
namespace SettingsFile {

// How a section's values are kept: in double quotes where needed, so that spaces at their ends
// and quotes of their own survive (read without one pair of quotes, spaces at their ends kept).
enum class Quoting { Plain, WhereNeeded };

struct SectionTexts
{
    // The section's keys as the file holds them; absent keys are missing.
    QHash<QString, QString> texts;
    // False when the file holds lines the reader drops (a NUL byte, a line that is no setting, a
    // key twice): a save would lose them, so it is refused.
    bool whole = true;
};

// Whether a text can stand as a value or a section name: it holds nothing that a reader of the
// file (this one or another) takes for the end of a line, and no NUL, which ends the text for some.
bool fitsOnOneLine(const QString& text);

// A missing file gives no texts. Raises IoError.
SectionTexts readSection(const QString& path, const char* section, Quoting quoting);
// Sets these keys of the section (added in this order where new; one without a text is left out) and rewrites
// the file as a whole, readable by its owner only. Raises ZvlError "In <path> kann nicht geschrieben werden"
// (also when the file holds lines the save would lose, or a text does not fit on one line); the old
// file then stays as it was.
void writeSection(const QString& path, const char* section,
                  const QList<QPair<const char*, std::optional<QString>>>& values, Quoting quoting);

// The names of the file's sections, in the order the file has them. Raises IoError.
QStringList sectionNames(const QString& path);
// Takes a section out with all its keys, keeping the rest; raises as writeSection() does.
void removeSection(const QString& path, const char* section);

} // namespace SettingsFile
