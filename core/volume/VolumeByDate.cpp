#include "core/volume/VolumeByDate.h"

#include "core/LineScan.h"
#include "core/TextCodec.h"
#include "core/TextConversions.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr qint64 NoCount = -1;

// 1 to 18 decimal digits, so no count overflows; NoCount for anything else.
qint64 slowBytesOf(std::string_view text)
{
    if (text.empty() || text.size() > 18) {
        return NoCount;
    }
    qint64 value = 0;
    for (const char c : text) {
        const unsigned digit = unsigned(c) - '0';
        if (digit > 9) {
            return NoCount;
        }
        value = value * 10 + digit;
    }
    return value;
}

// The `count` (1 to 8) digits that end at `end`, read as one word: the lengths of the counts
// vary from line to line, which a loop per digit mispredicts.
[[gnu::always_inline]] inline bool digitsBefore(const char* end, qsizetype count, quint64& value)
{
    quint64 x;
    std::memcpy(&x, end - 8, 8);
    if (count < 8) {
        const quint64 pad = (quint64(1) << (8 * (8 - count))) - 1;
        x = (x & ~pad) | (0x3030303030303030ULL & pad);
    }
    // Every byte from '0' to '9': its high half is 3, and adding 6 keeps it 3.
    if (((x & 0xF0F0F0F0F0F0F0F0ULL) | (((x + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) >> 4)) !=
        0x3333333333333333ULL) {
        return false;
    }
    quint64 v = x - 0x3030303030303030ULL;
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
         (((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
        32;
    value = v;
    return true;
}

// The bytes of the line from `lineStart` on may be read before `text`.
[[gnu::always_inline]] inline qint64 bytesOf(const char* lineStart, std::string_view text)
{
    const qsizetype length = qsizetype(text.size());
    const char* const end = text.data() + length;
    if constexpr (std::endian::native != std::endian::little) {
        return slowBytesOf(text);
    }
    if (length == 0 || length > 16 || end - lineStart < (length > 8 ? 16 : 8)) {
        return slowBytesOf(text);
    }
    quint64 low = 0, high = 0;
    if (!digitsBefore(end, std::min<qsizetype>(length, 8), low) ||
        (length > 8 && !digitsBefore(end - 8, length - 8, high))) {
        return NoCount;
    }
    return qint64(high * 100'000'000 + low);
}

bool isBlank(std::string_view line)
{
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

std::string_view withoutCr(const char* p, const char* end)
{
    return std::string_view(p, end > p && end[-1] == '\r' ? end - p - 1 : end - p);
}

// The first three separators of a line, by a search: for lines without a block of their own.
int separatorsOf(std::string_view line, qsizetype (&cut)[3])
{
    int found = 0;
    for (qsizetype i = 0; i < qsizetype(line.size()); ++i) {
        if (line[size_t(i)] == ';') {
            if (found < 3) {
                cut[found] = i;
            }
            ++found;
        }
    }
    return found;
}

} // namespace

VolumeByDate::VolumeByDate(QString dateFormat) : m_dateFormat(std::move(dateFormat)), m_numeric(m_dateFormat)
{}

void VolumeByDate::clear()
{
    m_days.clear();
    m_lateDays.clear();
    m_pending.reset();
    m_lines = 0;
    m_bad.clear();
}

// Lines are shorter than 64 bytes nearly always: the marks of the 64 bytes from a line's start
// hold its end and its separators, with no search per field.
const char* VolumeByDate::addLines(const char* p, const char* end)
{
    qsizetype cut[3] = {};
    while (end - p >= 64) {
        const LineMarks marks = lineMarksOf(p);
        if (!marks.lineEnds) {
            const auto* lineEnd = static_cast<const char*>(std::memchr(p + 64, '\n', size_t(end - p - 64)));
            if (!lineEnd) {
                return p;
            }
            const std::string_view line = withoutCr(p, lineEnd);
            addLine(line, cut, separatorsOf(line, cut));
            ++m_lines;
            p = lineEnd + 1;
            continue;
        }
        const int length = std::countr_zero(marks.lineEnds);
        const quint64 s0 = marks.separators & ((quint64(1) << length) - 1);
        const quint64 s1 = s0 & (s0 - 1), s2 = s1 & (s1 - 1), s3 = s2 & (s2 - 1);
        // Exactly three is all that is read; more or fewer make the line bad.
        const int found = s2 && !s3 ? 3 : 0;
        if (found) {
            cut[0] = std::countr_zero(s0);
            cut[1] = std::countr_zero(s1);
            cut[2] = std::countr_zero(s2);
        }
        addLine(withoutCr(p, p + length), cut, found);
        ++m_lines;
        p += length + 1;
    }
    while (const auto* lineEnd = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))) {
        const std::string_view line = withoutCr(p, lineEnd);
        const int found = separatorsOf(line, cut);
        addLine(line, cut, found);
        ++m_lines;
        p = lineEnd + 1;
    }
    return p;
}

void VolumeByDate::setPending(std::string_view line)
{
    qsizetype cut[3] = {};
    const int found = separatorsOf(line, cut);
    m_pending = entryOf(line, cut, found);
}

void VolumeByDate::addLine(std::string_view line, const qsizetype (&cut)[3], int found)
{
    if (const auto entry = entryOf(line, cut, found)) {
        add(*entry);
    }
}

// Exactly four fields: a fifth separator leaves one in the sent bytes, fewer leave a count empty.
std::optional<VolumeByDate::Entry> VolumeByDate::entryOf(std::string_view line, const qsizetype (&cut)[3],
                                                         int found)
{
    if (found != 3) {
        if (!isBlank(line)) {
            m_bad.emplace_back(line.data(), qsizetype(line.size()));
        }
        return std::nullopt;
    }
    const auto received = bytesOf(line.data(), line.substr(size_t(cut[1] + 1), size_t(cut[2] - cut[1] - 1)));
    const auto sent = bytesOf(line.data(), line.substr(size_t(cut[2] + 1)));
    const auto day = received >= 0 && sent >= 0 ? dayOf(line.substr(0, size_t(cut[0]))) : std::nullopt;
    if (!day) {
        m_bad.emplace_back(line.data(), qsizetype(line.size()));
        return std::nullopt;
    }
    return Entry{*day, Volume{received, sent}};
}

std::optional<qint64> VolumeByDate::dayOf(std::string_view datum)
{
    if (!sameShortText(datum, m_lastDatum)) {
        m_lastDatum.assign(datum);
        m_lastDay = newDayOf(datum);
    }
    return m_lastDay;
}

std::optional<qint64> VolumeByDate::newDayOf(std::string_view datum) const
{
    if (const auto reading = m_numeric.read(datum)) {
        return reading->julianDay;
    }
    const auto date =
        tryParseDate(decodeLine(QByteArrayView(datum.data(), qsizetype(datum.size()))), m_dateFormat);
    return date ? std::optional(date->toJulianDay()) : std::nullopt;
}

void VolumeByDate::add(const Entry& entry)
{
    if (m_days.empty() || m_days.back().day < entry.day) {
        m_days.push_back(entry);
        return;
    }
    if (m_days.back().day == entry.day) {
        m_days.back().volume += entry.volume;
        return;
    }
    const auto it = std::lower_bound(m_days.begin(), m_days.end(), entry.day,
                                     [](const Entry& e, qint64 day) { return e.day < day; });
    if (it != m_days.end() && it->day == entry.day) {
        it->volume += entry.volume;
    } else {
        m_lateDays[entry.day] += entry.volume;
    }
}

Volume VolumeByDate::between(const QDate& first, const QDate& last) const
{
    const qint64 from = first.toJulianDay(), to = last.toJulianDay();
    Volume sum;
    auto it = std::lower_bound(m_days.begin(), m_days.end(), from,
                               [](const Entry& e, qint64 day) { return e.day < day; });
    for (; it != m_days.end() && it->day <= to; ++it) {
        sum += it->volume;
    }
    for (auto late = m_lateDays.lower_bound(from); late != m_lateDays.end() && late->first <= to; ++late) {
        sum += late->second;
    }
    if (m_pending && m_pending->day >= from && m_pending->day <= to) {
        sum += m_pending->volume;
    }
    return sum;
}
