#include "core/volume/VolumeTotals.h"

#include "core/ErrorReport.h"
#include "core/Errors.h"
#include "core/PosixFile.h"
#include "core/TextCodec.h"
#include "core/UniqueFd.h"
#include "core/volume/VolumeLine.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

qint64 nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::optional<qint64> bytesOf(QByteArrayView text)
{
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
        const auto end = m_days.upper_bound(last.toJulianDay());
        for (auto it = m_days.lower_bound(first.toJulianDay()); it != end; ++it) {
            sum += it->second;
        }
        if (m_unended && m_unended->first >= first.toJulianDay() && m_unended->first <= last.toJulianDay()) {
            sum += m_unended->second;
        }
        result.push_back(sum);
    }
    return result;
}

void VolumeTotals::refresh()
{
    const QByteArray path = QFile::encodeName(m_path);
    const UniqueFd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st;
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0) {
        if (errno != ENOENT) {
            throw IoError::fromErrno(errno, m_path);
        }
        m_stamp.reset();
        m_days.clear();
        m_unended.reset();
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        throw IoError::notRegular(m_path);
    }
    const Stamp now{qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size), nanoseconds(st.st_mtim),
                    nanoseconds(st.st_ctim)};
    if (m_stamp == now) {
        return;
    }
    const bool grown =
        m_stamp && now.dev == m_stamp->dev && now.ino == m_stamp->ino && now.size > m_stamp->size;
    m_stamp.reset(); // a failed read is tried again at the next look
    if (!grown || !read(fd.get(), m_committed)) {
        m_days.clear();
        m_committed = 0;
        m_before.clear();
        read(fd.get(), 0);
    }
    m_stamp = now;
}

bool VolumeTotals::read(int fd, qint64 from)
{
    const qint64 back = std::min<qint64>(from, 64);
    QByteArray data;
    char buffer[65536];
    for (qint64 at = from - back;;) {
        const ssize_t n = PosixFile::readSomeAt(fd, buffer, sizeof buffer, off_t(at));
        if (n < 0) {
            throw IoError::fromErrno(errno, m_path);
        }
        if (n == 0) {
            break;
        }
        data.append(buffer, n);
        at += n;
    }
    if (data.left(back) != m_before.right(back)) {
        return false;
    }
    const qsizetype lastEnd = data.lastIndexOf('\n');
    const qsizetype complete = lastEnd < back ? back : lastEnd + 1;
    QStringList bad;
    addLines(QByteArrayView(data).sliced(back, complete - back), bad);
    // A last line without its line end (an editor's) counts, and is read again with what follows.
    m_unended.reset();
    if (complete < data.size()) {
        m_unended = lineOf(QByteArrayView(data).sliced(complete), bad);
    }
    m_committed = from + (complete - back);
    m_before = data.left(complete).right(64);
    if (!bad.isEmpty()) {
        m_messages.error(badLinesReportText(bad.first(), bad.size() - 1, QStringLiteral("Volumendatei")));
    }
    return true;
}

void VolumeTotals::addLines(QByteArrayView rest, QStringList& bad)
{
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf('\n');
        const QByteArrayView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (const auto day = lineOf(line, bad)) {
            m_days[day->first] += day->second;
        }
    }
}

std::optional<std::pair<qint64, Volume>> VolumeTotals::lineOf(QByteArrayView line, QStringList& bad)
{
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    if (line.trimmed().isEmpty()) {
        return std::nullopt;
    }
    QByteArrayView rest = line;
    const QByteArrayView datum = takeField(rest);
    takeField(rest); // Startzeit
    const auto received = bytesOf(takeField(rest));
    const auto sent = bytesOf(rest);
    const auto day = dayOf(datum);
    if (!received || !sent || !day) {
        bad << badVolumeLineText(decodeLine(line));
        return std::nullopt;
    }
    return std::pair(*day, Volume{*received, *sent});
}

std::optional<qint64> VolumeTotals::dayOf(QByteArrayView datum)
{
    if (datum == m_lastDatum) {
        return m_lastDay;
    }
    m_lastDatum = datum.toByteArray();
    m_lastDay = newDayOf(datum);
    return m_lastDay;
}

std::optional<qint64> VolumeTotals::newDayOf(QByteArrayView datum)
{
    if (const auto reading = m_numeric.read(std::string_view(datum.data(), size_t(datum.size())))) {
        return reading->julianDay;
    }
    const auto date = tryParseDate(decodeLine(datum), m_dateFormat);
    return date ? std::optional(date->toJulianDay()) : std::nullopt;
}
