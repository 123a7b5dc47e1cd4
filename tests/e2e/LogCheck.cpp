/*
 * Reads and builds log lines whose fields are separated by semicolons and which end in CR LF.
 * parseLog() cuts the bytes into lines and lets checkLine() test and convert each one; it stops at
 * the first bad line, keeping the good ones before it and a text about the problem. The file
 * functions hand it a whole log, or only what was added after a known beginning. logLine() builds
 * a line of the same format from a start, a duration and a comment.
 */
#include "tests/e2e/LogCheck.h"

#include "tests/e2e/Command.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Monday comes first because QDate::dayOfWeek() counts from Monday as 1: the index is that number
// less one, so Sunday, 7, finds "So." at 6.
const char* const Weekdays[] = {"Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa.", "So."};

const QRegularExpression& lineFormat()
{
    // The hours of the duration may have more than two digits, as in 100:00:00. The comment is the
    // last field and takes the rest of the line, so it may hold semicolons itself.
    static const QRegularExpression format(QStringLiteral(
        "^(So|Mo|Di|Mi|Do|Fr|Sa)\\.;(\\d{2}\\.\\d{2}\\.\\d{4});(\\d{2}:\\d{2}:\\d{2});(\\d{2}:\\d{2}:\\d{2});"
        "(\\d{2,}):(\\d{2}):(\\d{2});(.*)\\r\\n$"));
    return format;
}

QString checkLine(const QByteArray& raw, LoggedLine& line)
{
    const QString text = QString::fromUtf8(raw);
    // Invalid bytes are replaced when decoding, so encoding the text again gives different bytes.
    if (text.toUtf8() != raw) {
        return QStringLiteral("not UTF-8");
    }
    const QRegularExpressionMatch m = lineFormat().match(text);
    if (!m.hasMatch()) {
        return QStringLiteral("does not match the line format");
    }
    const QDate date = QDate::fromString(m.captured(2), QStringLiteral("dd.MM.yyyy"));
    const QTime start = QTime::fromString(m.captured(3), QStringLiteral("HH:mm:ss"));
    const QTime stop = QTime::fromString(m.captured(4), QStringLiteral("HH:mm:ss"));
    // The pattern only proves digits: 31.02.2024 passes it but is not a date. The hours of the
    // duration have no upper limit.
    if (!date.isValid() || !start.isValid() || !stop.isValid() || m.captured(6).toInt() > 59 ||
        m.captured(7).toInt() > 59) {
        return QStringLiteral("holds an impossible date or time");
    }
    // The capture leaves out the dot that the table holds. 01.01.2024 was a Monday, so that date
    // needs "Mo.".
    line.tag = m.captured(1) + QLatin1Char('.');
    if (line.tag != QLatin1String(Weekdays[date.dayOfWeek() - 1])) {
        return QStringLiteral("names the wrong weekday");
    }
    line.raw = raw;
    line.start = QDateTime(date, start);
    // The line has no date for the stop, so an earlier time means the next day: from 23:50:00 to
    // 00:10:00 crosses midnight. The duration is a field of its own and is not compared with these
    // two times.
    line.stop = QDateTime(stop < start ? date.addDays(1) : date, stop);
    line.durationSeconds =
        m.captured(5).toLongLong() * 3600 + m.captured(6).toInt() * 60 + m.captured(7).toInt();
    line.comment = m.captured(8);
    return {};
}

} // namespace

LoggedLines parseLog(const QByteArray& bytes)
{
    LoggedLines result;
    qsizetype at = 0;
    while (at < bytes.size()) {
        // The CR LF stays part of the raw line because the format demands it. Empty input never
        // gets here and gives no lines and no problem.
        const qsizetype end = bytes.indexOf("\r\n", at);
        if (end < 0) {
            result.problem = QStringLiteral("line %1 has no CR LF: \"%2\"")
                                 .arg(result.lines.size() + 1)
                                 .arg(QString::fromUtf8(bytes.mid(at)));
            return result;
        }
        LoggedLine line;
        const QByteArray raw = bytes.mid(at, end + 2 - at);
        const QString problem = checkLine(raw, line);
        if (!problem.isEmpty()) {
            result.problem = QStringLiteral("line %1 %2: \"%3\"")
                                 .arg(result.lines.size() + 1)
                                 .arg(problem, QString::fromUtf8(raw.chopped(2)));
            return result;
        }
        result.lines.append(line);
        at = end + 2;
    }
    return result;
}

// A file that cannot be read looks the same as an empty one, so readLog() on a missing path
// reports no problem.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

LoggedLines readLog(const QString& path)
{
    return parseLog(readBytes(path));
}

QByteArray logLine(const QDateTime& start, qint64 durationSeconds, const QString& comment)
{
    const QDateTime stop = start.addSecs(durationSeconds);
    // 3725 seconds become 01:02:05; the width of 2 is a minimum, so 360000 seconds become
    // 100:00:00.
    const QString duration = QStringLiteral("%1:%2:%3")
                                 .arg(durationSeconds / 3600, 2, 10, QLatin1Char('0'))
                                 .arg(durationSeconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(durationSeconds % 60, 2, 10, QLatin1Char('0'));
    return (QLatin1String(Weekdays[start.date().dayOfWeek() - 1]) + QLatin1Char(';') +
            start.toString(QStringLiteral("dd.MM.yyyy;HH:mm:ss;")) +
            stop.toString(QStringLiteral("HH:mm:ss;")) + duration + QLatin1Char(';') + comment +
            QStringLiteral("\r\n"))
        .toUtf8();
}

LoggedLines linesAfter(const QString& path, const QByteArray& seed)
{
    const QByteArray bytes = readBytes(path);
    // The old content must be unchanged byte for byte. The seed has to end with a whole line,
    // since parsing starts right behind it.
    if (!bytes.startsWith(seed)) {
        LoggedLines changed;
        changed.problem = QStringLiteral("the log no longer starts with what it held");
        return changed;
    }
    return parseLog(bytes.mid(seed.size()));
}

LoggedLines waitForLinesAfter(const QString& path, const QByteArray& seed, int count, int timeoutMs)
{
    LoggedLines log;
    // Each try reads the file afresh. After a timeout the last reading is returned, perhaps with
    // fewer lines than `count` and no problem set, so callers have to check the number as well.
    waitUntil(
        [&] {
            log = linesAfter(path, seed);
            return !log.ok() || log.lines.size() >= count;
        },
        timeoutMs);
    return log;
}
