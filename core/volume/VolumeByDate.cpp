#include "core/volume/VolumeByDate.h"

#include "core/LineScan.h"
#include "core/TextCodec.h"
#include "core/TextConversions.h"

#include <algorithm>
#include <bit>
#include <cstddef>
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

#ifdef __SSE2__
// Loaded from `Kept + length`: keeps the last `length` bytes of a vector.
alignas(16) constexpr char Kept[32] = {0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
                                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// The `length` (1 to 16) bytes before `end` as digit values, right-aligned, nought before them; a
// byte that is no digit comes out above 9.
[[gnu::always_inline]] inline __m128i digitValues(const char* end, qsizetype length)
{
    return _mm_and_si128(
        _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16)), _mm_set1_epi8('0')),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(Kept + length)));
}

[[gnu::always_inline]] inline bool allDigits(__m128i values)
{
    const __m128i nine = _mm_set1_epi8(9);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(values, nine), values)) == 0xFFFF;
}

// Sixteen digit values summed in pairs, most significant first: eight numbers of 16 bits.
[[gnu::always_inline]] inline __m128i digitPairs(__m128i values)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i tens = _mm_set1_epi32(0x0001'000A);
    return _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(values, zero), tens),
                           _mm_madd_epi16(_mm_unpackhi_epi8(values, zero), tens));
}
#endif

// [begin, end) of the line that starts at `lineStart`, as bytesOf() reads it.
[[gnu::always_inline]] inline qint64 countOf(const char* lineStart, const char* begin, const char* end)
{
#ifdef __SSE2__
    // 1 to 16 digits with 16 bytes of the line up to their end: all in one vector. The digits are
    // summed in pairs, then fours, then eights, most significant first.
    const qsizetype length = end - begin;
    if (length >= 1 && length <= 16 && end - lineStart >= 16) {
        const __m128i digits = digitValues(end, length);
        if (!allDigits(digits)) {
            return NoCount;
        }
        const __m128i fours = _mm_madd_epi16(digitPairs(digits), _mm_set1_epi32(0x0001'0064));
        const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(0x0001'2710));
        const auto high = quint64(quint32(_mm_cvtsi128_si32(eights)));
        const auto low = quint64(quint32(_mm_cvtsi128_si32(_mm_srli_si128(eights, 4))));
        return qint64(high * 100'000'000 + low);
    }
#endif
    return bytesOf(lineStart, std::string_view(begin, size_t(end - begin)));
}

#ifdef __SSE2__
// Both counts of a line at once, each of 1 to 16 digits: the digits right-aligned in a vector each,
// summed in pairs, fours and eights, then the high eights times 10^8 and the low ones added: the
// received count in the low half of `counts`, the sent one in the high half, as in a Volume.
// `line` has 16 bytes before the end of either count.
[[gnu::always_inline]] inline bool bothCounts(const char* receivedEnd, qsizetype receivedLength,
                                              const char* sentEnd, qsizetype sentLength, __m128i& counts)
{
    const __m128i r = digitValues(receivedEnd, receivedLength);
    const __m128i s = digitValues(sentEnd, sentLength);
    // No byte of either above 9 when none of their larger ones is.
    if (!allDigits(_mm_max_epu8(r, s))) {
        return false;
    }
    const __m128i hundreds = _mm_set1_epi32(0x0001'0064);
    const __m128i fours =
        _mm_packs_epi32(_mm_madd_epi16(digitPairs(r), hundreds), _mm_madd_epi16(digitPairs(s), hundreds));
    // The high and low eight digits of the received count, then of the sent one.
    const __m128i eights = _mm_madd_epi16(fours, _mm_set1_epi32(0x0001'2710));
    // The multiplication takes the low half of each 64 bits: the high eights.
    counts = _mm_add_epi64(_mm_mul_epu32(eights, _mm_set_epi32(0, 100'000'000, 0, 100'000'000)),
                           _mm_srli_epi64(eights, 32));
    return true;
}

// Both counts added with one addition (the sums wrap as the counts' own would).
[[gnu::always_inline]] inline void addCounts(Volume& volume, __m128i counts)
{
    static_assert(sizeof(Volume) == 16 && offsetof(Volume, received) == 0 && offsetof(Volume, sent) == 8);
    auto* const at = reinterpret_cast<__m128i*>(&volume);
    _mm_storeu_si128(at, _mm_add_epi64(_mm_loadu_si128(at), counts));
}

// The marks of 48 bytes.
[[gnu::always_inline]] inline quint64 marksOf(__m128i a, __m128i b, __m128i c, char of)
{
    const __m128i x = _mm_set1_epi8(of);
    return quint64(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, x)))) |
           (quint64(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(b, x)))) << 16) |
           (quint64(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(c, x)))) << 32);
}
#endif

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
    m_lastVolume = nullptr;
    m_headLength = -1;
    m_days.clear();
    m_newestDay = NoDay;
    m_lateDays.clear();
    m_pending.reset();
    m_lines = 0;
    m_bad.clear();
}

// Lines are shorter than 64 bytes nearly always: the marks of the 64 bytes from a line's start
// hold its end and its separators, with no search per field.
// Built twice, for the processors of the last ten years (AVX2, BMI) and for all, and chosen at
// start: the vector code without copies of its registers, a mask of the low bits in one
// instruction, an eighth fewer instructions a line. A virtual function cannot be built so.
#if defined(__x86_64__) && __has_cpp_attribute(gnu::target_clones)
[[gnu::target_clones("arch=x86-64-v3", "default")]]
#endif
const char*
VolumeByDate::scanLines(const char* p, const char* end)
{
    qsizetype cut[3] = {};
    BlockMarks blocks(p, end);
    // Counted here, not in the member: the stores through m_lastVolume keep the compiler from
    // holding a member in a register.
    qint64 usual = 0;
    while (end - p >= 64) {
        if (const int taken = usualLine(p)) [[likely]] {
            ++usual;
            p += taken;
            continue;
        }
        const LineMarks marks = blocks.at(p);
        if (!marks.lineEnds) {
            const auto* lineEnd = static_cast<const char*>(std::memchr(p + 64, '\n', size_t(end - p - 64)));
            if (!lineEnd) {
                m_lines += usual;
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
        const std::string_view line = withoutCr(p, p + length);
        // Exactly three is all that is read; more or fewer make the line bad.
        if (s2 && !s3) {
            addBlockFields(line, std::countr_zero(s0), std::countr_zero(s1), std::countr_zero(s2));
        } else {
            addLine(line, cut, 0);
        }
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
    m_lines += usual;
    return p;
}

const char* VolumeByDate::addLines(const char* p, const char* end)
{
    return scanLines(p, end);
}

void VolumeByDate::setPending(std::string_view line)
{
    qsizetype cut[3] = {};
    const int found = separatorsOf(line, cut);
    m_pending = entryOf(line, cut, found);
}

void VolumeByDate::addLine(std::string_view line, const qsizetype (&cut)[3], int found)
{
    if (found == 3) {
        addFields(line, cut[0], cut[1], cut[2]);
    } else if (!isBlank(line)) {
        m_bad.emplace_back(line.data(), qsizetype(line.size()));
    }
}

// The line's bytes go where the last line's went while its `Datum` is the same text.
[[gnu::always_inline]] inline void VolumeByDate::addFields(std::string_view line, qsizetype cut0,
                                                           qsizetype cut1, qsizetype cut2)
{
    const char* const l = line.data();
    const qint64 received = countOf(l, l + cut1 + 1, l + cut2);
    const qint64 sent = countOf(l, l + cut2 + 1, l + line.size());
    if ((received | sent) < 0) {
        m_bad.emplace_back(l, qsizetype(line.size()));
        return;
    }
    if (!takeDatum(std::string_view(l, size_t(cut0)))) {
        m_bad.emplace_back(l, qsizetype(line.size()));
        return;
    }
    *m_lastVolume += Volume{received, sent};
}

// Makes m_lastVolume the day's of `datum`; false when it does not convert.
bool VolumeByDate::takeDatum(std::string_view datum)
{
    if (m_lastVolume && sameShortText(datum, m_lastDatum)) [[likely]] {
        return true;
    }
    const qint64 day = dayOf(datum);
    if (day == NoDay) {
        return false;
    }
    m_lastVolume = &volumeOf(day);
    m_headLength = m_lastDatum.size() <= sizeof m_lastHead ? int(m_lastDatum.size()) : -1;
    m_headBits = m_headLength >= 0 ? (quint32(1) << m_headLength) - 1 : 0;
    return true;
}

// A line of up to 48 bytes with 64 to read, of four fields, both counts of 1 to 16 digits and a
// `Datum` that converts, is added here whole: the bytes it took, or 0 for any other line, which is
// then taken as before.
[[gnu::always_inline]] inline int VolumeByDate::usualLine(const char* p)
{
#ifdef __SSE2__
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const quint64 lineEnds = marksOf(a, b, c, '\n');
    if (!lineEnds) {
        return 0;
    }
    // The separators before the line end: the bits up to its own, which is no separator.
    const quint64 s0 = marksOf(a, b, c, ';') & (lineEnds ^ (lineEnds - 1));
    const quint64 s1 = s0 & (s0 - 1), s2 = s1 & (s1 - 1);
    if (!s2 || (s2 & (s2 - 1))) {
        return 0;
    }
    // Positions as wide as pointers, so that none is widened on its way into an address.
    const qsizetype length = std::countr_zero(lineEnds);
    const qsizetype cut0 = std::countr_zero(s0), cut1 = std::countr_zero(s1), cut2 = std::countr_zero(s2);
    const qsizetype fieldEnd = length - (p[length - 1] == '\r');
    const qsizetype receivedLength = cut2 - cut1 - 1, sentLength = fieldEnd - cut2 - 1;
    // The sent count ends after cut2, so 16 bytes before either end are the line's.
    if (cut2 < 16 || size_t(receivedLength - 1) > 15 || size_t(sentLength - 1) > 15) {
        return 0;
    }
    __m128i counts;
    if (!bothCounts(p + cut2, receivedLength, p + fieldEnd, sentLength, counts)) {
        return 0;
    }
    // Any other `Datum` is read here too (a new month, a gap): the slow way would only read the
    // counts again. One that does not convert is left to it, which tells of the line.
    if (!sameOrNextDatum(p, cut0) && !takeDatum(std::string_view(p, size_t(cut0)))) [[unlikely]] {
        return 0;
    }
    addCounts(*m_lastVolume, counts);
    return int(length) + 1;
#else
    (void)p;
    return 0;
#endif
}

[[gnu::always_inline]] inline void VolumeByDate::addBlockFields(std::string_view line, qsizetype cut0,
                                                                qsizetype cut1, qsizetype cut2)
{
    const char* const l = line.data();
    const qint64 received = countOf(l, l + cut1 + 1, l + cut2);
    const qint64 sent = countOf(l, l + cut2 + 1, l + line.size());
    if ((received | sent) < 0 || !sameOrNextDatum(l, cut0)) [[unlikely]] {
        addFields(line, cut0, cut1, cut2);
        return;
    }
    *m_lastVolume += Volume{received, sent};
}

// Whether the `Datum` of `length` characters at `line` is the last line's text, or one that
// differs from it only in the day's digits (the next day, mostly): then m_lastVolume is its day's.
[[gnu::always_inline]] inline bool VolumeByDate::sameOrNextDatum(const char* line, qsizetype length)
{
#ifdef __SSE2__
    if (length != m_headLength) {
        return false;
    }
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
    const __m128i last = _mm_load_si128(reinterpret_cast<const __m128i*>(m_lastHead));
    const quint32 differ = ~quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(head, last))) & m_headBits;
    if (!differ) [[likely]] {
        return true;
    }
    if (differ & ~m_nextDayBits) {
        return false;
    }
    const qint64 day = m_numeric.dayAfter(line, m_lastDayOfMonth, m_lastReading.julianDay, m_lastMonthDays);
    if (!day) {
        return false;
    }
    m_lastDayOfMonth += int(day - m_lastReading.julianDay);
    m_lastReading.julianDay = day;
    m_lastReading.exact = true;
    m_lastDay = day;
    _mm_store_si128(reinterpret_cast<__m128i*>(m_lastHead), head);
    // Eight characters at least, as no numeric format is shorter.
    std::memcpy(m_lastDatum.data(), m_lastHead, 8);
    std::memcpy(m_lastDatum.data() + length - 8, m_lastHead + length - 8, 8);
    m_lastVolume = &volumeOf(day);
    return true;
#else
    (void)line;
    (void)length;
    return false;
#endif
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
    const qint64 day = received >= 0 && sent >= 0 ? dayOf(line.substr(0, size_t(cut[0]))) : NoDay;
    if (day == NoDay) {
        m_bad.emplace_back(line.data(), qsizetype(line.size()));
        return std::nullopt;
    }
    return Entry{day, Volume{received, sent}};
}

// No optionals here: one stored whole is written in pieces and read back wide, which stalls.
qint64 VolumeByDate::dayOf(std::string_view datum)
{
    if (sameShortText(datum, m_lastDatum)) {
        return m_lastDay;
    }
    const auto reading =
        m_lastNumeric ? m_numeric.readAfter(datum, m_lastDatum, m_lastReading) : m_numeric.read(datum);
    const qint64 day = reading ? reading->julianDay : convertedDayOf(datum).value_or(NoDay);
    m_lastNumeric = reading.has_value();
    if (reading) {
        m_lastReading.julianDay = reading->julianDay;
        m_lastReading.year = reading->year;
        m_lastReading.month = reading->month;
        m_lastReading.exact = reading->exact;
        m_lastMonthDays = NumericDateFormat::daysInMonth(reading->year, reading->month);
    }
    m_lastDay = day;
    m_lastDatum.assign(datum);
    std::memcpy(m_lastHead, datum.data(), std::min<size_t>(datum.size(), sizeof m_lastHead));
    m_nextDayBits =
        reading && datum.size() == m_numeric.fixedLength() && datum.size() >= 8 ? m_numeric.dayBits() : 0;
    m_lastDayOfMonth = m_nextDayBits ? m_numeric.dayDigitsOf(datum.data()) : 0;
    m_lastVolume = nullptr;
    m_headLength = -1;
    return day;
}

std::optional<qint64> VolumeByDate::convertedDayOf(std::string_view datum) const
{
    const auto date =
        tryParseDate(decodeLine(QByteArrayView(datum.data(), qsizetype(datum.size()))), m_dateFormat);
    return date ? std::optional(date->toJulianDay()) : std::nullopt;
}

// Where a day's bytes go: mostly a day after all before, appended without a search.
[[gnu::always_inline]] inline Volume& VolumeByDate::volumeOf(qint64 day)
{
    if (day > m_newestDay) [[likely]] {
        Volume& volume = m_days.push_back(Entry{day, {}}).volume;
#ifdef __SSE2__
        // Nought again in one store: the next line loads both counts at once, and a load of what
        // two stores wrote waits until they are in the cache.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&volume), _mm_setzero_si128());
#endif
        m_newestDay = day;
        return volume;
    }
    return earlierVolumeOf(day);
}

// A day not after the newest: there is one.
Volume& VolumeByDate::earlierVolumeOf(qint64 day)
{
    if (m_days.back().day == day) {
        return m_days.back().volume;
    }
    if (Entry* known = m_days.find([day](const Entry& e) { return e.day < day; });
        known && known->day == day) {
        return known->volume;
    }
    return m_lateDays[day];
}

Volume VolumeByDate::between(const QDate& first, const QDate& last) const
{
    const qint64 from = first.toJulianDay(), to = last.toJulianDay();
    Volume sum;
    m_days.from([from](const Entry& e) { return e.day < from; },
                [to, &sum](const Entry& e) {
                    if (e.day > to) {
                        return false;
                    }
                    sum += e.volume;
                    return true;
                });
    for (auto late = m_lateDays.lower_bound(from); late != m_lateDays.end() && late->first <= to; ++late) {
        sum += late->second;
    }
    if (m_pending && m_pending->day >= from && m_pending->day <= to) {
        sum += m_pending->volume;
    }
    return sum;
}
