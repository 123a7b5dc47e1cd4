/*
 * Compares the settings file before and after a rewrite as two collections of trimmed lines. Both
 * texts are split into lines that carry their section along, with section names and keys in lower
 * case. The new lines are counted, each old line then uses up one of them, and the first old line
 * left without a partner makes the answer false.
 */
#include "settings/SettingsLines.h"

#include <QHash>
#include <QSet>

namespace {

struct Line
{
    enum class Kind { Section, Setting, Other };
    Kind kind = Kind::Other;
    QByteArray section; // a section's name, lower case, as the reader compares them
    QByteArray text;    // what must survive
};

Line lineOf(const QByteArray& raw, const QByteArray& section)
{
    const QByteArray t = raw.trimmed();
    if (t.startsWith('[') && t.endsWith(']')) {
        const QByteArray name = t.mid(1, t.size() - 2).trimmed().toLower();
        return {Line::Kind::Section, name, name};
    }
    const qsizetype eq = t.indexOf('=');
    if (t.startsWith(';') || t.startsWith('#') || eq <= 0) {
        return {Line::Kind::Other, section, t};
    }
    const QByteArray key = t.left(eq).trimmed().toLower();
    // The section is part of the text, so a key moved to another section counts as lost. The line
    // feed, which no split line contains, keeps section and key apart.
    return {Line::Kind::Setting, section, section + '\n' + key + '=' + t.mid(eq + 1).trimmed()};
}

// Every line that says something, with the section it stands in.
QList<Line> linesOf(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    QList<Line> lines;
    QByteArray section;
    for (const QByteArray& raw : bytes.split('\n')) {
        if (raw.trimmed().isEmpty()) {
            continue;
        }
        const Line line = lineOf(raw, section);
        if (line.kind == Line::Kind::Section) {
            section = line.section;
        }
        lines << line;
    }
    return lines;
}

} // namespace

bool SettingsLines::keeps(const QByteArray& before, const std::string& after)
{
    QSet<QByteArray> sections;
    QHash<QByteArray, int> texts;
    for (const Line& line : linesOf(QByteArray::fromStdString(after))) {
        if (line.kind == Line::Kind::Section) {
            sections.insert(line.section);
        } else {
            ++texts[line.text];
        }
    }
    for (const Line& line : linesOf(before)) {
        if (line.kind == Line::Kind::Section) {
            if (!sections.contains(line.section)) {
                return false;
            }
        } else if (--texts[line.text] < 0) {
            // A setting there twice before but once after counts 1, 0, -1 and fails here; a text
            // that is missing starts from 0.
            return false;
        }
    }
    return true;
}
