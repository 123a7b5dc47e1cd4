/*
 * Follows the log and the volume file and keeps their sums per comment and Julian day in memory.
 * Both queries go through refresh(), which compares the files' stamps and hands new complete lines
 * to addLogLines() and then to addVolumeLines(). The order matters: a volume line names no
 * comment, so it finds its sums through the day and start that its log line left in m_periodDays.
 * That map and m_daysByBytes point into m_days, so the three must be cleared together.
 */
#include "core/tariff/PlanTotals.h"

#include "core/PosixFile.h"
#include "core/TextCodec.h"
#include "core/log/LogLine.h"

#include <QFile>

#include <charconv>

#include <sys/stat.h>

namespace {

QByteArray bytesOf(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

std::string_view withoutCr(std::string_view line)
{
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

// Each line of `bytes` (all of them ending in LF) without its line end.
template <typename Each> void forEachLine(const QByteArray& bytes, Each each)
{
    std::string_view rest(bytes.constData(), size_t(bytes.size()));
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        each(withoutCr(rest.substr(0, end)));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
}

// A byte count: digits alone, as the volume file writes them.
std::optional<qint64> wholeNumber(std::string_view text)
{
    qint64 value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes a leading minus, so "-0" would pass as 0 without the sign test; "12a" stops
    // before its end and fails, as does a number too large for qint64.
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || text.front() == '-') {
        return std::nullopt;
    }
    return value;
}

} // namespace

PlanTotals::PlanTotals(QString logPath, QString volPath, QString dateFormat)
    : m_logPath(std::move(logPath)), m_volPath(std::move(volPath)), m_dateFormat(std::move(dateFormat))
{}

PlanTotals::Stamp PlanTotals::stampOf(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return {};
    }
    return {qint64(st.st_ino), qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

void PlanTotals::clear()
{
    // m_dates and m_lastDatum stay: what a date text converts to depends on the constant format,
    // not on the files.
    m_log = {};
    m_vol = {};
    m_comments.clear();
    m_days.clear();
    m_daysByBytes.clear();
    m_periodDays.clear();
}

// Grown with the same inode: only the new lines. Else (shrunk, replaced) both files anew, since
// the volume lines pair with the log's.
void PlanTotals::refresh()
{
    const Stamp log = stampOf(m_logPath);
    const Stamp vol = stampOf(m_volPath);
    if (log == m_log.stamp && vol == m_vol.stamp) {
        return;
    }
    const auto grown = [](const Followed& f, const Stamp& now) {
        return now.ino == f.stamp.ino && now.size >= f.read;
    };
    if (!grown(m_log, log) || !grown(m_vol, vol)) {
        clear();
    }
    addLogLines(newLines(m_logPath, m_log, log));
    addVolumeLines(newLines(m_volPath, m_vol, vol));
}

QByteArray PlanTotals::newLines(const QString& path, Followed& followed, const Stamp& now)
{
    // The stamp was taken before the read: lines appended in between are read now, and the next
    // refresh() goes on behind them.
    followed.stamp = now;
    if (now.size < 0 || !PosixFile::exists(path)) {
        followed.read = 0;
        return {};
    }
    // Only what came after the lines already read: a period's end does not read the whole log.
    QByteArray bytes = PosixFile::readFromOffset(path, followed.read);
    // Example: from offset 100 come "ab", LF and "cd", so `end` is 3 and `read` becomes 103; "cd"
    // waits for its LF. With no LF at all, -1 + 1 gives 0 and nothing is taken.
    const qsizetype end = bytes.lastIndexOf('\n') + 1;
    bytes.truncate(end);
    followed.read += end;
    return bytes;
}

std::optional<qint64> PlanTotals::dayOf(std::string_view datum)
{
    // Consecutive lines mostly share their date.
    if (m_lastDatum &&
        datum == std::string_view(m_lastDatum->first.constData(), size_t(m_lastDatum->first.size()))) {
        return m_lastDatum->second;
    }
    // Wraps the bytes without a copy, for the lookup only. What is stored goes through bytesOf(),
    // since the buffer of the lines is gone after refresh().
    const QByteArray key = QByteArray::fromRawData(datum.data(), qsizetype(datum.size()));
    const auto known = m_dates.constFind(key);
    if (known != m_dates.cend()) {
        m_lastDatum = {bytesOf(datum), *known};
        return *known;
    }
    const std::optional<QDate> date = tryParseDate(decodeLine(key), m_dateFormat);
    const std::optional<qint64> day = date ? std::optional<qint64>(date->toJulianDay()) : std::nullopt;
    // A text that does not convert is kept too, as an empty optional, so it is not tried again.
    m_dates.insert(bytesOf(datum), day);
    m_lastDatum = {bytesOf(datum), day};
    return day;
}

PlanTotals::Days& PlanTotals::daysOf(std::string_view comment)
{
    const auto known =
        m_daysByBytes.constFind(QByteArray::fromRawData(comment.data(), qsizetype(comment.size())));
    if (known != m_daysByBytes.cend()) {
        return **known;
    }
    const QByteArray key = bytesOf(comment);
    const QString text = decodeLine(key);
    // Different bytes may decode to the same text; they then share one entry of m_days and one of
    // m_comments.
    if (!m_days.count(text)) {
        m_comments << text;
    }
    // A std::map does not move its elements on insertion, so the pointer holds until clear().
    Days* days = &m_days[text];
    m_daysByBytes.insert(key, days);
    return *days;
}

// A period's day and start: what pairs a volume line with its log line.
void PlanTotals::addLogLines(const QByteArray& bytes)
{
    m_periodDays.reserve(m_periodDays.size() + size_t(bytes.count('\n')));
    forEachLine(bytes, [this](std::string_view rest) {
        const std::string_view line = rest;
        takeField(rest);
        const std::string_view datum = takeField(rest);
        const std::string_view startzeit = takeField(rest);
        const std::string_view period(datum.data(),
                                      size_t(startzeit.data() + startzeit.size() - datum.data()));
        takeField(rest);
        const qint64 seconds = ClockText::fieldSeconds(takeField(rest));
        const std::optional<qint64> day = seconds >= 0 ? dayOf(datum) : std::nullopt;
        if (!day || line.empty()) {
            return;
        }
        Days& days = daysOf(rest);
        // All of a period's seconds go to the day it began, even those past midnight.
        TotalsByDate::Amount& amount = days[*day].time;
        amount.seconds += seconds;
        amount.begunMinutes += begunMinutesOf(seconds);
        const qint64 start = ClockText::fieldSeconds(startzeit);
        if (start >= 0) {
            // Day 2 with start second 5 gives 2 * 86400 + 5 = 172805. A later line of the same day
            // and start takes the key over, and volume lines read after it go to its comment.
            m_periodDays.insert_or_assign(*day * SecondsPerDay + start, &days);
        }
    });
}

void PlanTotals::addVolumeLines(const QByteArray& bytes)
{
    forEachLine(bytes, [this](std::string_view rest) {
        const std::string_view datum = takeField(rest);
        const qint64 start = ClockText::fieldSeconds(takeField(rest));
        const std::optional<qint64> received = wholeNumber(takeField(rest));
        // The rest is taken whole, so a further field makes it fail as a number.
        const std::optional<qint64> sent = wholeNumber(rest);
        const std::optional<qint64> day = received && sent && start >= 0 ? dayOf(datum) : std::nullopt;
        if (!day) {
            return;
        }
        const auto days = m_periodDays.find(*day * SecondsPerDay + start);
        if (days != m_periodDays.end()) {
            (*days->second)[*day].volume += Volume{*received, *sent};
        }
    });
}

PlanTotals::Use PlanTotals::between(const QString& comment, const QDate& first, const QDate& last)
{
    refresh();
    Use use;
    // Looked up with find(), not []: an entry made here would keep daysOf() from listing the
    // comment when the log first brings it.
    const auto days = m_days.find(comment);
    if (days == m_days.end()) {
        return use;
    }
    for (auto day = days->second.lower_bound(first.toJulianDay());
         day != days->second.end() && day->first <= last.toJulianDay(); ++day) {
        use.time.seconds += day->second.time.seconds;
        use.time.begunMinutes += day->second.time.begunMinutes;
        use.volume += day->second.volume;
    }
    return use;
}

QStringList PlanTotals::comments()
{
    refresh();
    return m_comments;
}
