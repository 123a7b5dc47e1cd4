/*
 * Adds up log durations per date text straight from each line's bytes, and falls back to decoding
 * the line where the bytes do not settle a field. Each line passes through evaluate(), which cuts
 * out two fields, finds or makes the date's entry in m_dates and reads the seconds. addLine()
 * books the result at once; setPending() merely keeps it for sums() to add. m_last and m_pending
 * point into m_dates, which loses entries only in clear().
 */
#include "LogTally.h"

#include "Errors.h"
#include "LogLine.h"
#include "TextCodec.h"
#include "TextConversions.h"

#include <algorithm>
#include <cstring>

namespace {

struct Fields
{
    std::string_view datum;
    std::string_view dauer;
};

// The reading rule on bytes: the n-th field exists only when the n-th ';' does.
Fields takeFields(std::string_view line)
{
    Fields fields;
    const char* cut[5];
    const char* p = line.data();
    const char* const end = p + line.size();
    int found = 0;
    // cut[] gets the first five ';'. In "A;B;C;D;E;F" the date text is B, between cut[0] and
    // cut[1], and the duration is E, between cut[3] and cut[4].
    for (; found < 5 && p < end; ++found) {
        const auto* semi = static_cast<const char*>(std::memchr(p, ';', end - p));
        if (!semi) {
            break;
        }
        cut[found] = semi;
        p = semi + 1;
    }
    if (found >= 2) {
        fields.datum = std::string_view(cut[0] + 1, cut[1] - cut[0] - 1);
    }
    if (found == 5) {
        fields.dauer = std::string_view(cut[3] + 1, cut[4] - cut[3] - 1);
    }
    return fields;
}

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isAscii(std::string_view text)
{
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and pass.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The time conversion for plain ASCII "H:MM:SS"; -1 sends the field to the full conversion.
qint64 quickSeconds(std::string_view t)
{
    while (!t.empty() && isAsciiSpace(t.front())) {
        t.remove_prefix(1);
    }
    while (!t.empty() && isAsciiSpace(t.back())) {
        t.remove_suffix(1);
    }
    // Exactly six characters, ":MM:SS", must follow the hours. A missing colon gives npos, which
    // fails `colon > 9`; at most nine digits keep the hours from overflowing.
    const size_t colon = t.find(':');
    if (colon < 1 || colon > 9 || t.size() != colon + 6 || t[colon + 3] != ':') {
        return -1;
    }
    qint64 hours = 0;
    for (size_t i = 0; i < colon; ++i) {
        const unsigned d = static_cast<unsigned char>(t[i]) - '0';
        if (d > 9) {
            return -1;
        }
        hours = hours * 10 + d;
    }
    const unsigned m1 = t[colon + 1] - '0', m2 = t[colon + 2] - '0';
    const unsigned s1 = t[colon + 4] - '0', s2 = t[colon + 5] - '0';
    if (m1 > 5 || m2 > 9 || s1 > 5 || s2 > 9) {
        return -1;
    }
    // "1:02:03" gives 3600 + 120 + 3 = 3723.
    return hours * 3600 + (m1 * 10 + m2) * 60 + s1 * 10 + s2;
}

TLogEintrag decodeEntry(std::string_view line)
{
    return TLogEintrag::fromLine(decodeLine(QByteArrayView(line.data(), qsizetype(line.size()))));
}

// A line that is not UTF-8 is Windows-1252 as a whole; the date text is compared in UTF-8.
std::string datumKey(std::string_view line, std::string_view datum)
{
    // The whole line is tested, since a date text can be valid UTF-8 by itself while another field
    // makes the line Windows-1252.
    if (isAscii(datum) || QByteArrayView(line.data(), qsizetype(line.size())).isValidUtf8()) {
        return std::string(datum);
    }
    return decodeEntry(line).Datum.toUtf8().toStdString();
}

} // namespace

void LogTally::clear()
{
    m_dates.clear();
    m_last = nullptr;
    m_total = 0;
    m_pending.reset();
    m_bad.clear();
}

void LogTally::addLine(std::string_view line)
{
    const Line l = evaluate(line);
    // The date need not convert: such a line still counts in the total.
    if (l.seconds >= 0) {
        l.date->second.seconds += l.seconds;
        m_total += l.seconds;
    }
}

void LogTally::setPending(std::string_view line)
{
    m_pending = evaluate(line);
}

LogTally::Line LogTally::evaluate(std::string_view line)
{
    const Fields fields = takeFields(line);
    // The pointer outlives later insertions, because an unordered_map does not move its elements
    // when it grows.
    Line l{&entryFor(fields.datum, line), quickSeconds(fields.dauer)};
    if (l.seconds < 0) {
        l.seconds = tryParseSeconds(decodeEntry(line).Dauer).value_or(-1);
    }
    if (l.seconds < 0 || !l.date->second.date) {
        m_bad.emplace_back(line.data(), qsizetype(line.size()));
    }
    return l;
}

LogTally::Entry& LogTally::entryFor(std::string_view datum, std::string_view line)
{
    if (m_last && datum == m_last->first) {
        return *m_last;
    }
    const bool ascii = isAscii(datum);
    // An ASCII text is looked up as a view; its string is made only for a new entry.
    std::string key = ascii ? std::string() : datumKey(line, datum);
    auto it = ascii ? m_dates.find(datum) : m_dates.find(key);
    if (it == m_dates.end()) {
        if (ascii) {
            key = std::string(datum);
        }
        // Converted once per entry; a failure is stored too, so later lines do not try it again.
        const auto date = tryParseDate(QString::fromUtf8(key.data(), qsizetype(key.size())), m_dateFormat);
        it = m_dates.emplace(std::move(key), Durations{date, 0}).first;
    }
    // Only an ASCII date text reads the same in every line.
    m_last = ascii ? &*it : nullptr;
    return *it;
}

LogTally::Seconds LogTally::sums(const QDate& today) const
{
    // Today is matched by text, so another spelling of the same day does not count here.
    const std::string todayKey = encodeLine(dateText(today, m_dateFormat)).toStdString();
    const auto inMonth = [&](const Durations& d) {
        return d.date && d.date->year() == today.year() && d.date->month() == today.month();
    };
    Seconds s;
    s.total = m_total;
    if (const auto it = m_dates.find(todayKey); it != m_dates.end()) {
        s.today = it->second.seconds;
    }
    for (const auto& [key, durations] : m_dates) {
        if (inMonth(durations)) {
            s.month += durations.seconds;
        }
    }
    if (m_pending && m_pending->seconds >= 0) {
        s.total += m_pending->seconds;
        s.today += m_pending->date->first == todayKey ? m_pending->seconds : 0;
        s.month += inMonth(m_pending->date->second) ? m_pending->seconds : 0;
    }
    return s;
}

QString LogTally::conversionErrorText(std::string_view line) const
{
    const TLogEintrag entry = decodeEntry(line);
    // The date is tried first, so its error is the one returned when both fields fail.
    try {
        parseDate(entry.Datum, m_dateFormat);
        parseSeconds(entry.Dauer);
    } catch (const ConvertError& error) {
        return error.text();
    }
    return {};
}
