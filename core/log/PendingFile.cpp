/*
 * Turns ended periods into text lines and back, and keeps those lines in a file. append() writes
 * what pendingLine() makes; read() splits the file by bytes and gives each non-empty line to
 * pendingPeriod(), which takes it apart from the end first. An entry from read() carries its raw
 * bytes, and those are what remove() looks for, so a caller hands back exactly that line. The
 * object holds only the path, so read() and remove() go by the file as it is then.
 */
#include "core/log/PendingFile.h"

#include "core/PosixFile.h"
#include "core/TextCodec.h"
#include "core/TextConversions.h"
#include "core/log/LogLine.h"

#include <QDate>

namespace {

// The file's lines, each with its line end (the last one may have none).
QList<QByteArray> linesWithEnds(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', from);
        // Without a further line end the rest is the last line: "a\nb" gives "a\n" and "b". Joined
        // again, the pieces are the file byte for byte, which remove() relies on.
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        lines << bytes.mid(from, next - from);
        from = next;
    }
    return lines;
}

QByteArray withoutEnd(QByteArray line)
{
    if (line.endsWith('\n')) {
        line.chop(1);
    }
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return line;
}

// Takes the last field off `rest`: the text after its last ";".
std::optional<QStringView> takeLastField(QStringView& rest)
{
    const qsizetype at = rest.lastIndexOf(u';');
    if (at < 0) {
        return std::nullopt;
    }
    const QStringView field = rest.mid(at + 1);
    rest = rest.left(at);
    return field;
}

std::optional<qint64> bytesOf(QStringView text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // toLongLong() alone would take a sign or surrounding blanks, and isDigit() alone the digits
    // of other scripts. A number too large for qint64 fails below.
    for (const QChar c : text) {
        if (!c.isDigit() || c.unicode() > 127) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// The bytes, or no volume when both are empty; false when the fields are neither.
bool readVolume(QStringView received, QStringView sent, std::optional<Volume>& volume)
{
    if (received.isEmpty() && sent.isEmpty()) {
        volume.reset();
        return true;
    }
    const auto r = bytesOf(received);
    const auto s = bytesOf(sent);
    // bytesOf() refuses an empty text, so one count without the other fails here.
    if (!r || !s) {
        return false;
    }
    volume = Volume{*r, *s};
    return true;
}

// Stop is the Stoppzeit on the day that fits the duration best, so a period over midnight ends on
// the next day.
DateTime stopOf(DateTime start, qint64 startSeconds, qint64 stopSeconds, qint64 duration)
{
    const qint64 startDay = toSeconds(start) - startSeconds;
    const qint64 expected = toSeconds(start) + duration;
    // Half a day added before the division rounds to the nearest day. Start 23:50 (85800), stop
    // 00:10 (600), duration 1200: (87000 - 600 + 43200) / 86400 = 1, so the stop falls on the next
    // day at 00:10.
    const qint64 days = (expected - startDay - stopSeconds + SecondsPerDay / 2) / SecondsPerDay;
    return fromSeconds(startDay + days * SecondsPerDay + stopSeconds);
}

} // namespace

QString pendingLine(const EndedPeriod& period)
{
    const TLogEintrag entry =
        makeLogEntry(period.start, period.stop, period.stop - period.start, period.comment);
    const QString received = period.volume ? QString::number(period.volume->received) : QString();
    const QString sent = period.volume ? QString::number(period.volume->sent) : QString();
    // Both separators are written even without a volume: pendingPeriod() counts on two fields at
    // the end.
    return entry.toLine() + u';' + received + u';' + sent;
}

std::optional<EndedPeriod> pendingPeriod(QStringView line)
{
    QStringView rest = line;
    const auto sent = takeLastField(rest);
    const auto received = takeLastField(rest);
    if (!sent || !received) {
        return std::nullopt;
    }
    EndedPeriod period;
    if (!readVolume(*received, *sent, period.volume)) {
        return std::nullopt;
    }
    // At least five separators, not exactly five: further ones belong to the comment.
    if (rest.count(u';') < 5) {
        return std::nullopt;
    }
    const TLogEintrag e = TLogEintrag::fromLine(rest);
    const auto date = tryParseDate(e.Datum);
    const auto startSeconds = tryParseSeconds(e.Startzeit);
    const auto stopSeconds = tryParseSeconds(e.Stoppzeit);
    const auto duration = tryParseSeconds(e.Dauer);
    // Start and stop are times of day and must lie below 24:00, which stopOf() builds on; the
    // duration may be longer.
    if (!date || !startSeconds || !stopSeconds || !duration || *startSeconds >= SecondsPerDay ||
        *stopSeconds >= SecondsPerDay) {
        return std::nullopt;
    }
    period.comment = e.Kommentar;
    period.start = toDateTime(QDateTime(*date, QTime(0, 0))) + fromSeconds(*startSeconds);
    period.stop = stopOf(period.start, *startSeconds, *stopSeconds, *duration);
    return period;
}

void PendingFile::append(const EndedPeriod& period) const
{
    PosixFile::append(m_path, encodeLine(pendingLine(period)) + "\r\n");
}

PendingFile::Contents PendingFile::read() const
{
    Contents contents;
    if (!PosixFile::exists(m_path)) {
        return contents;
    }
    for (const QByteArray& withEnd : linesWithEnds(PosixFile::readAll(m_path, PosixFile::Links::Refuse))) {
        const QByteArray line = withoutEnd(withEnd);
        if (line.isEmpty()) {
            continue;
        }
        if (const auto period = pendingPeriod(decodeLine(line))) {
            contents.periods.append({line, *period});
        } else {
            contents.junk.append(line);
        }
    }
    return contents;
}

void PendingFile::remove(const QByteArray& line) const
{
    QList<QByteArray> lines = linesWithEnds(PosixFile::readAll(m_path, PosixFile::Links::Refuse));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Compared without line ends, as read() gave the line out. One match is taken: of two
        // equal lines the second stays for its own call.
        if (withoutEnd(lines[i]) == line) {
            lines.removeAt(i);
            break;
        }
    }
    const QByteArray rest = lines.join();
    // With nothing but blanks and line ends left, the file goes; read() takes a missing file as no
    // entries.
    if (rest.trimmed().isEmpty()) {
        PosixFile::remove(m_path);
    } else {
        PosixFile::replace(m_path, rest);
    }
}

QString badPendingLinesText(const QString& path, const QList<QByteArray>& junk)
{
    // `junk` must hold at least one line.
    QString text = QStringLiteral("In %1 ist keine gültige Zeile: '%2'")
                       .arg(path, quotedValue(decodeLine(junk.first())));
    if (junk.size() > 1) {
        text += QStringLiteral(" (und %1 weitere)").arg(junk.size() - 1);
    }
    return text + (junk.size() > 1 ? QStringLiteral(". Sie bleiben in der Datei und werden nicht gesendet.")
                                   : QStringLiteral(". Sie bleibt in der Datei und wird nicht gesendet."));
}

QString pendingCountText(int count)
{
    return count == 1 ? QStringLiteral("1 Zeitraum wartet auf den Server.")
                      : QStringLiteral("%1 Zeiträume warten auf den Server.").arg(count);
}
