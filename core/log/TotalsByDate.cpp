/*
 * Adds up durations per date text straight from the bytes of the lines. addLines() finds the
 * fields, evaluate() turns them into a place and seconds, and add() books the seconds there;
 * sums() and between() then read the places without the lines. A place points into one of three
 * containers, so entries must not move or go before clear(). The line given to setPending() is
 * evaluated but not booked: the queries count it on top, so it can be replaced at any time.
 */
#include "core/log/TotalsByDate.h"

#include "core/Errors.h"
#include "core/LineScan.h"
#include "core/TextCodec.h"
#include "core/TextConversions.h"
#include "core/log/LogLine.h"

#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

struct Fields
{
    std::string_view datum;
    std::string_view dauer;
};

// The reading rule from the separators a block's marks found: the n-th field exists only when
// the n-th ';' does. The fast path of takeField(), held against it by tst_logtotals.
Fields fieldsOf(const char* const (&cut)[5], int found)
{
    // cut[2] is not read here, so addLines() may leave it unset when it has five separators.
    Fields fields;
    if (found >= 2) {
        fields.datum = std::string_view(cut[0] + 1, cut[1] - cut[0] - 1);
    }
    if (found == 5) {
        fields.dauer = std::string_view(cut[3] + 1, cut[4] - cut[3] - 1);
    }
    return fields;
}

// Lines without a block of their own.
Fields fieldsOf(std::string_view line)
{
    Fields fields;
    takeField(line);
    fields.datum = takeField(line);
    takeField(line);
    takeField(line);
    fields.dauer = takeField(line);
    return fields;
}

std::string_view withoutCr(const char* p, const char* end)
{
    return std::string_view(p, end > p && end[-1] == '\r' ? end - p - 1 : end - p);
}

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// An empty line, or one of blanks only, holds no period.
bool isBlank(std::string_view line, const Fields& fields)
{
    return fields.dauer.empty() && fields.datum.empty() &&
           std::all_of(line.begin(), line.end(), isAsciiSpace);
}

bool isAscii(std::string_view text)
{
    // For 10 bytes the words cover bytes 0 to 7 and 2 to 9. Below 8 the second would start before
    // the text, above 16 a gap would open between them.
    if (text.size() >= 8 && text.size() <= 16) { // a date text: two overlapping words
        quint64 a, b;
        std::memcpy(&a, text.data(), 8);
        std::memcpy(&b, text.data() + text.size() - 8, 8);
        return ((a | b) & 0x8080'8080'8080'8080ULL) == 0;
    }
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A date text from the middle of a line: a byte order mark at its start is a character of it, as
// when the whole line is decoded.
QString decodeMidLineUtf8(std::string_view text)
{
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8.decode(QByteArrayView(text.data(), qsizetype(text.size())));
}

TLogEintrag decodeEntry(std::string_view line)
{
    return TLogEintrag::fromLine(decodeLine(QByteArrayView(line.data(), qsizetype(line.size()))));
}

// A line that is not UTF-8 is Windows-1252 as a whole; the date text is compared in UTF-8.
std::string datumKey(std::string_view line, std::string_view datum)
{
    // Either way the bytes of the date are already UTF-8 and serve as the key; the whole line is
    // decoded only otherwise.
    if (isAscii(datum) || QByteArrayView(line.data(), qsizetype(line.size())).isValidUtf8()) {
        return std::string(datum);
    }
    return decodeEntry(line).Datum.toUtf8().toStdString();
}

} // namespace

void TotalsByDate::clear()
{
    m_days.clear();
    m_lateDays.clear();
    m_texts.clear();
    // It points into the containers just emptied, as does m_pending below; neither may outlive
    // their entries.
    m_lastPlace.reset();
    m_total = 0;
    m_lines = 0;
    m_pending.reset();
    m_bad.clear();
}

[[gnu::always_inline]] inline TotalsByDate::Place TotalsByDate::placeOf(std::string_view datum,
                                                                        std::string_view line)
{
    if (m_lastPlace && sameShortText(datum, m_lastDatum)) {
        return *m_lastPlace;
    }
    return newPlaceOf(datum, line);
}

TotalsByDate::Place TotalsByDate::newPlaceOf(std::string_view datum, std::string_view line)
{
    if (!isAscii(datum)) {
        m_lastPlace.reset(); // its text depends on how the whole line decodes
        return textPlace(datumKey(line, datum), std::nullopt);
    }
    const auto reading = m_numeric.read(datum);
    // Only the format's exact spelling shares a day's entry. A date spelt otherwise gets an entry
    // under its text, which counts for the month by its day but for today only by comparing texts.
    const Place place =
        reading && reading->exact ? dayPlace(*reading) : textPlace(std::string(datum), reading);
    m_lastDatum.assign(datum);
    m_lastPlace = place;
    return place;
}

[[gnu::always_inline]] inline TotalsByDate::Line
TotalsByDate::evaluate(std::string_view line, std::string_view datum, std::string_view dauer)
{
    // -1 sends the field to the conversion of the decoded text.
    Line l{placeOf(datum, line), ClockText::fieldSeconds(dauer)};
    if (l.seconds < 0) {
        l.seconds = tryParseSeconds(decodeEntry(line).Dauer).value_or(-1);
    }
    // From here on -1 means that both conversions failed. A bad `Datum` with a good `Dauer` is
    // noted here and still booked: its text has no day, so between() passes over it, while m_total
    // grows.
    if (l.seconds < 0 || !l.place.dated()) {
        m_bad.emplace_back(line.data(), qsizetype(line.size()));
    }
    return l;
}

[[gnu::always_inline]] inline void TotalsByDate::add(const Line& l)
{
    if (l.seconds < 0) {
        return;
    }
    l.place.durations->seconds += l.seconds;
    // Rounded per period: two of 61 seconds make 2 + 2 = 4 begun minutes, though 122 seconds
    // together would make 3.
    l.place.durations->begunMinutes += begunMinutesOf(l.seconds);
    m_total += l.seconds;
}

// Lines are shorter than 64 bytes nearly always: the marks of the 64 bytes from a line's start
// hold its end and its separators, with no search per field.
const char* TotalsByDate::addLines(const char* p, const char* end)
{
    const char* cut[5];
    BlockMarks blocks(p, end);
    while (end - p >= 64) {
        const LineMarks marks = blocks.at(p);
        const char* lineEnd = nullptr;
        int found = 0;
        if (marks.lineEnds) {
            const int length = std::countr_zero(marks.lineEnds);
            lineEnd = p + length;
            // Keeps the separators before the line end: for length 40 the mask has bits 0 to 39.
            // length is at most 63, so the shift stays in range.
            const quint64 s0 = marks.separators & ((quint64(1) << length) - 1);
            // x & (x - 1) clears the lowest set bit, so s1 to s4 each lack one more separator from
            // the front, and s4 is non-zero only with five or more.
            const quint64 s1 = s0 & (s0 - 1), s2 = s1 & (s1 - 1), s3 = s2 & (s2 - 1), s4 = s3 & (s3 - 1);
            if (s4) { // the usual five separators, without a loop
                cut[0] = p + std::countr_zero(s0);
                cut[1] = p + std::countr_zero(s1);
                cut[3] = p + std::countr_zero(s3);
                cut[4] = p + std::countr_zero(s4);
                found = 5;
            }
            for (quint64 s = s0; s && found < 5; s &= s - 1) {
                cut[found++] = p + std::countr_zero(s);
            }
        } else {
            // No line end within 64 bytes, so the search goes on to `end`. If none comes, the line
            // is unfinished and its start goes back to the caller, uncounted.
            lineEnd = static_cast<const char*>(std::memchr(p, '\n', end - p));
            if (!lineEnd) {
                return p;
            }
            // Stopping at five keeps cut[] in bounds; a further ";" belongs to the comment.
            for (const char* c = p; c < lineEnd && found < 5; ++c) {
                if (*c == ';') {
                    cut[found++] = c;
                }
            }
        }
        const Fields fields = fieldsOf(cut, found);
        const std::string_view line = withoutCr(p, lineEnd);
        if (!isBlank(line, fields)) {
            add(evaluate(line, fields.datum, fields.dauer));
        }
        ++m_lines;
        p = lineEnd + 1;
    }
    // An empty rest makes memchr() return null, which ends the loop; p is then the first byte not
    // yet used.
    while (const auto* lineEnd = static_cast<const char*>(std::memchr(p, '\n', end - p))) {
        const std::string_view line = withoutCr(p, lineEnd);
        const Fields fields = fieldsOf(line);
        if (!isBlank(line, fields)) {
            add(evaluate(line, fields.datum, fields.dauer));
        }
        ++m_lines;
        p = lineEnd + 1;
    }
    return p;
}

void TotalsByDate::setPending(std::string_view line)
{
    const Fields fields = fieldsOf(line);
    if (isBlank(line, fields)) {
        m_pending.reset();
        return;
    }
    // A new date gets its entry here already, with zero seconds; a bad line is noted in m_bad as
    // well.
    m_pending = evaluate(line, fields.datum, fields.dauer);
}

TotalsByDate::Place TotalsByDate::dayPlace(const NumericDateFormat::Reading& reading)
{
    const qint64 day = reading.julianDay;
    // Days 100, 102, 101: the first two are appended, 101 goes to m_lateDays, and a later 103 is
    // appended again. So m_days stays ascending, as findDay() and between() need.
    if (m_days.empty() || m_days.back().first < day) {
        return {&m_days.push_back({day, Durations{}}).second, day, nullptr};
    }
    if (Durations* known = const_cast<Durations*>(findDay(day))) {
        return {known, day, nullptr};
    }
    return {&m_lateDays[day], day, nullptr};
}

const TotalsByDate::Durations* TotalsByDate::findDay(qint64 day) const
{
    if (const auto* known = m_days.find([day](const auto& entry) { return entry.first < day; });
        known && known->first == day) {
        return &known->second;
    }
    const auto late = m_lateDays.find(day);
    return late != m_lateDays.end() ? &late->second : nullptr;
}

TotalsByDate::Place TotalsByDate::textPlace(std::string key,
                                            const std::optional<NumericDateFormat::Reading>& reading)
{
    auto it = m_texts.find(key);
    if (it == m_texts.end()) {
        Durations durations;
        // Done once per distinct text: one that does not convert keeps NoDay and is not tried
        // again.
        if (reading) {
            durations.textDay = reading->julianDay;
        } else if (const auto date = tryParseDate(decodeMidLineUtf8(key), m_dateFormat)) {
            durations.textDay = date->toJulianDay();
        }
        it = m_texts.emplace(std::move(key), durations).first;
    }
    // Pointers to an unordered_map's elements stay valid when it grows, so the place can be kept.
    return {&it->second, NoDay, &it->first};
}

TotalsByDate::Seconds TotalsByDate::sums(const QDate& today) const
{
    const qint64 day = today.toJulianDay();
    if (day != m_textDay) {
        m_todayText = encodeLine(dateText(today, m_dateFormat)).toStdString();
        m_textDay = day;
    }
    const std::string& text = m_todayText;
    Seconds s;
    s.total = m_total;
    s.month = between(QDate(today.year(), today.month(), 1),
                      QDate(today.year(), today.month(), today.daysInMonth()))
                  .seconds;
    // Today's text may stand under its day or, where the numeric reading did not take it as exact,
    // under its text; both are added.
    if (const Durations* d = findDay(day)) {
        s.today += d->seconds;
    }
    if (const auto it = m_texts.find(text); it != m_texts.end()) {
        s.today += it->second.seconds;
    }
    // The month already has the pending line from between(); the total and today get it here.
    if (m_pending && m_pending->seconds >= 0) {
        const Place& p = m_pending->place;
        s.total += m_pending->seconds;
        s.today += p.day == day || (p.text && *p.text == text) ? m_pending->seconds : 0;
    }
    return s;
}

TotalsByDate::Amount TotalsByDate::between(const QDate& first, const QDate& last) const
{
    const qint64 from = first.toJulianDay(), to = last.toJulianDay();
    Amount amount;
    const auto take = [&](const Durations& d) {
        amount.seconds += d.seconds;
        amount.begunMinutes += d.begunMinutes;
    };
    // The days ascend, so the first one past `to` ends the walk.
    m_days.from([from](const auto& entry) { return entry.first < from; },
                [to, &take](const auto& entry) {
                    if (entry.first > to) {
                        return false;
                    }
                    take(entry.second);
                    return true;
                });
    for (auto late = m_lateDays.lower_bound(from); late != m_lateDays.end() && late->first <= to; ++late) {
        take(late->second);
    }
    // Unordered, so each text is tested. NoDay is the smallest qint64 and falls below the `from`
    // of a valid date.
    for (const auto& [text, durations] : m_texts) {
        if (durations.textDay >= from && durations.textDay <= to) {
            take(durations);
        }
    }
    if (m_pending && m_pending->seconds >= 0) {
        const Place& p = m_pending->place;
        const qint64 day = p.day != NoDay ? p.day : p.durations->textDay;
        if (day >= from && day <= to) {
            amount.seconds += m_pending->seconds;
            amount.begunMinutes += begunMinutesOf(m_pending->seconds);
        }
    }
    return amount;
}

QString TotalsByDate::badLineText(std::string_view line) const
{
    // m_bad keeps bytes only, so the fields are decoded anew for the message.
    const TLogEintrag entry = decodeEntry(line);
    return conversionErrorText(entry.Datum, entry.Dauer, m_dateFormat);
}
