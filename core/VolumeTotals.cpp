/*
 * Adds up received and sent bytes per day from a text file and answers sums for spans of days.
 * amounts() first has refresh() compare the file's stamp with the one last read; only a change
 * leads to read(), which refills m_days, keyed by Julian day, through addLine(). Lines that do not
 * parse are collected and reported in one message per read, while the others still count.
 */
#include "core/VolumeTotals.h"

#include "core/ErrorReport.h"
#include "core/Errors.h"
#include "core/PosixFile.h"
#include "core/TextCodec.h"
#include "core/VolumeLine.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace {

qint64 nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::optional<qint64> bytesOf(QByteArrayView text)
{
    // Eighteen digits always fit a qint64, so the loop below cannot overflow.
    if (text.isEmpty() || text.size() > 18) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

QByteArrayView takeField(QByteArrayView& rest)
{
    const qsizetype at = rest.indexOf(';');
    // Without a separator `rest` stays untouched and the field is empty. A line with too few
    // fields thus gives bytesOf() an empty text and ends up among the bad ones.
    if (at < 0) {
        return {};
    }
    const QByteArrayView field = rest.first(at);
    rest = rest.sliced(at + 1);
    return field;
}

} // namespace

VolumeTotals::VolumeTotals(QString volPath, MessageDisplay& messages, QString dateFormat)
    : m_path(std::move(volPath)), m_messages(messages), m_dateFormat(std::move(dateFormat)),
      m_numeric(m_dateFormat)
{}

std::vector<Volume> VolumeTotals::amounts(const std::vector<Span>& spans)
{
    refresh();
    std::vector<Volume> result;
    result.reserve(spans.size());
    for (const auto& [first, last] : spans) {
        Volume sum;
        // The first and the last day both count, since upper_bound gives the entry behind the
        // last; days without an entry add nothing.
        const auto end = m_days.upper_bound(last.toJulianDay());
        for (auto it = m_days.lower_bound(first.toJulianDay()); it != end; ++it) {
            sum += it->second;
        }
        result.push_back(sum);
    }
    return result;
}

void VolumeTotals::refresh()
{
    struct stat st;
    if (::stat(QFile::encodeName(m_path).constData(), &st) != 0) {
        // A file that does not exist means no volume, not an error. The stamp goes too, so the
        // file is read once it appears.
        if (errno != ENOENT) {
            throw IoError::fromErrno(errno, m_path);
        }
        m_stamp.reset();
        m_days.clear();
        return;
    }
    // Taken before the read: lines appended meanwhile give a different stamp at the next look, and
    // the file is read again.
    const Stamp now{qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size), nanoseconds(st.st_mtim),
                    nanoseconds(st.st_ctim)};
    if (m_stamp == now) {
        return;
    }
    m_stamp.reset(); // a failed read is tried again at the next look
    read();
    m_stamp = now;
}

void VolumeTotals::read()
{
    // Read before the old days are cleared, so a failure here leaves the earlier sums in place.
    const QByteArray data = PosixFile::readAll(m_path);
    m_days.clear();
    QStringList bad;
    QByteArrayView rest(data);
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf('\n');
        QByteArrayView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (!line.trimmed().isEmpty()) {
            addLine(line, bad);
        }
    }
    if (!bad.isEmpty()) {
        m_messages.error(badLinesReportText(bad.first(), bad.size() - 1, QStringLiteral("Volumendatei")));
    }
}

void VolumeTotals::addLine(QByteArrayView line, QStringList& bad)
{
    QByteArrayView rest = line;
    const QByteArrayView datum = takeField(rest);
    takeField(rest); // Startzeit
    const auto received = bytesOf(takeField(rest));
    // The last field is all that remains, so a surplus ';' makes the line a bad one.
    const auto sent = bytesOf(rest);
    const auto day = dayOf(datum);
    if (!received || !sent || !day) {
        bad << badVolumeLineText(decodeLine(line));
        return;
    }
    // Several lines of one day add up in the same entry.
    m_days[*day] += Volume{*received, *sent};
}

std::optional<qint64> VolumeTotals::dayOf(QByteArrayView datum)
{
    if (const auto reading = m_numeric.read(std::string_view(datum.data(), size_t(datum.size())))) {
        return reading->julianDay;
    }
    // What m_numeric cannot read gets the slower conversion of the decoded text, which also
    // accepts one-digit days and months and WrittenDateFormat.
    const auto date = tryParseDate(decodeLine(datum), m_dateFormat);
    return date ? std::optional(date->toJulianDay()) : std::nullopt;
}
