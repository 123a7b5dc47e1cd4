/*
 * Loads a whole log into a compact table and answers queries on it. Loader walks the bytes once
 * and stores a start, a day and a duration per line that is not blank, with reserved values for
 * what does not convert. These arrays stay in file order; m_order maps a shown row to its line, so
 * queries by row go through line() first. Texts are found again from the stored start and decoded
 * on demand, while sums and date searches use the numbers alone. The bytes must stay as loaded,
 * since the starts are offsets into them.
 */
#include "core/logview/LogTable.h"

#include "core/FollowedFile.h"

#include "core/NumericDateFormat.h"
#include "core/TextCodec.h"
#include "core/logview/LogTableText.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>

namespace {

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// An empty line, or one of ASCII blanks only, holds no period.
bool isBlank(std::string_view line)
{
    return std::all_of(line.begin(), line.end(), isAsciiSpace);
}

bool startsWithMark(std::string_view line)
{
    return line.substr(0, 3) == "\xEF\xBB\xBF";
}

qsizetype countLineEnds(const QByteArray& bytes)
{
    qsizetype count = 0;
    const char* at = bytes.constData();
    const char* const end = at + bytes.size();
    while ((at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at))))) {
        ++count;
        ++at;
    }
    return count;
}

} // namespace

// Reads every line once: where it starts, and its date and duration as numbers.
class LogTable::Loader
{
public:
    explicit Loader(LogTable& table) : m_table(table), m_numeric(table.m_dateFormat) {}

    void load()
    {
        const QByteArray& bytes = m_table.m_bytes;
        m_table.m_utf8 = QByteArrayView(bytes).isValidUtf8();
        // An upper bound: the last line may lack its line end, and blank lines get no row. Two
        // texts with an empty line between them have 2 line ends, reserve 3 and store 2.
        const qsizetype lines = countLineEnds(bytes) + 1;
        m_table.m_starts.reserve(size_t(lines));
        m_table.m_days.reserve(size_t(lines));
        m_table.m_seconds.reserve(size_t(lines));

        const char* const data = bytes.constData();
        qsizetype at = 0;
        while (at < bytes.size()) {
            const auto* lineEnd =
                static_cast<const char*>(std::memchr(data + at, '\n', size_t(bytes.size() - at)));
            const qsizetype end = lineEnd ? lineEnd - data : bytes.size();
            std::string_view line(data + at, size_t(end - at));
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            add(at, line);
            at = end + 1;
        }
    }

private:
    void add(qint64 start, std::string_view line)
    {
        const bool utf8 = m_table.m_utf8 || QByteArrayView(line).isValidUtf8();
        // The decoder drops a byte order mark at the start of what it decodes: the file's, or a
        // line's where lines are decoded one by one.
        if (utf8 && startsWithMark(line) && (start == 0 || !m_table.m_utf8)) {
            start += 3;
            line.remove_prefix(3);
        }
        // Tested after the mark is gone, so a first line holding only the mark gives no row.
        // Returning before the first push_back keeps the three arrays the same length.
        if (isBlank(line)) {
            return;
        }
        const int row = int(m_table.m_starts.size());
        m_table.m_starts.push_back(quint32(quint64(start)));
        // A start of 5 GiB shifted right by 32 gives 1, so the first row at or past 4 GiB is
        // entered once. A single line spanning several such borders enters the next row several
        // times.
        while (quint64(start) >> 32 > m_table.m_highStarts.size()) {
            m_table.m_highStarts.push_back(row);
        }
        std::string_view rest = line;
        // Each call moves rest on past one field, so the calls must run in column order: fields 1
        // and 4 are kept, 0, 2 and 3 skipped.
        takeField(rest);
        const std::string_view datum = takeField(rest);
        takeField(rest);
        takeField(rest);
        const std::string_view dauer = takeField(rest);
        m_table.m_days.push_back(dayOf(datum, line, utf8));
        addSeconds(row, dauer, line, utf8);
    }

    qint32 dayOf(std::string_view datum, std::string_view line, bool utf8)
    {
        // Consecutive lines mostly share their date.
        if (m_haveLast && datum == m_lastDatum) {
            return m_lastDay;
        }
        if (const auto reading = m_numeric.read(datum)) {
            m_lastDatum.assign(datum);
            m_lastDay = qint32(reading->julianDay);
            // Set only after a reading succeeded; until then an empty date would match the still
            // empty m_lastDatum.
            m_haveLast = true;
            return m_lastDay;
        }
        // Other formats, and dates written under another one: a few distinct texts among many lines.
        std::string key(1, utf8 ? 'u' : 'w');
        key.append(datum);
        // The prefix keeps apart equal bytes that decode differently. Texts that failed are
        // remembered too, as NoDay, so they are not parsed again.
        const auto known = m_otherDates.find(key);
        if (known != m_otherDates.end()) {
            return known->second;
        }
        const QString text = utf8 ? decodeUtf8Field(datum) : fieldOfDecodedLine(line, 1);
        const auto date = tryParseDate(text, m_table.m_dateFormat);
        const qint32 day = date ? qint32(date->toJulianDay()) : NoDay;
        m_otherDates.emplace(std::move(key), day);
        return day;
    }

    void addSeconds(int row, std::string_view dauer, std::string_view line, bool utf8)
    {
        qint64 seconds = ClockText::fieldSeconds(dauer);
        // For an ASCII text the refusal of fieldSeconds is final; only other texts are decoded and
        // tried again.
        if (seconds < 0 && !std::all_of(dauer.begin(), dauer.end(), [](char c) { return uchar(c) < 0x80; })) {
            const QString text = utf8 ? decodeUtf8Field(dauer) : fieldOfDecodedLine(line, 4);
            seconds = tryParseSeconds(text).value_or(-1);
        }
        // The two highest 32-bit values are marks, so 4294967293 is the largest figure stored
        // directly. From 4294967294 up the array holds ManySeconds and the map holds the figure,
        // under the row's number in the file, which sorting does not change.
        if (seconds < 0) {
            m_table.m_seconds.push_back(NoSeconds);
        } else if (seconds < qint64(ManySeconds)) {
            m_table.m_seconds.push_back(quint32(seconds));
        } else {
            m_table.m_seconds.push_back(ManySeconds);
            m_table.m_manySeconds.emplace(row, seconds);
        }
    }

    LogTable& m_table;
    NumericDateFormat m_numeric;
    std::string m_lastDatum;
    qint32 m_lastDay = NoDay;
    bool m_haveLast = false;
    std::unordered_map<std::string, qint32> m_otherDates;
};

LogTable LogTable::fromBytes(QByteArrayView bytes, const QString& dateFormat)
{
    return fromOwnedBytes(bytes.toByteArray(), dateFormat);
}

LogTable LogTable::fromOwnedBytes(QByteArray&& bytes, const QString& dateFormat)
{
    LogTable table;
    table.m_bytes = std::move(bytes);
    table.m_dateFormat = dateFormat;
    // The bytes and the date format must be in place first: Loader's constructor builds its date
    // reader from the format, and load() reads the bytes.
    Loader(table).load();
    table.m_order.resize(table.m_starts.size());
    std::iota(table.m_order.begin(), table.m_order.end(), 0);
    return table;
}

qint64 LogTable::startOf(int line) const
{
    const auto high = std::upper_bound(m_highStarts.begin(), m_highStarts.end(), line) - m_highStarts.begin();
    return (qint64(high) << 32) + m_starts[size_t(line)];
}

// The line's end is not stored but searched again from its start, with the same CR rule as in
// load(). The view points into m_bytes and lasts no longer than that buffer.
std::string_view LogTable::bytesOf(int line) const
{
    const qint64 start = startOf(line);
    const char* const begin = m_bytes.constData() + start;
    const auto* end = static_cast<const char*>(std::memchr(begin, '\n', size_t(m_bytes.size() - start)));
    std::string_view bytes(begin, size_t((end ? end : m_bytes.constData() + m_bytes.size()) - begin));
    if (!bytes.empty() && bytes.back() == '\r') {
        bytes.remove_suffix(1);
    }
    return bytes;
}

bool LogTable::isUtf8(std::string_view bytes) const
{
    return m_utf8 || QByteArrayView(bytes).isValidUtf8();
}

QString LogTable::fieldOf(int line, int column) const
{
    const std::string_view bytes = bytesOf(line);
    if (!isUtf8(bytes)) {
        return fieldOfDecodedLine(bytes, column);
    }
    return decodeUtf8Field(nthField(bytes, column));
}

std::optional<qint64> LogTable::secondsOf(int line) const
{
    const quint32 seconds = m_seconds[size_t(line)];
    if (seconds == NoSeconds) {
        return std::nullopt;
    }
    // at() finds an entry because addSeconds writes one whenever it stores ManySeconds.
    return seconds == ManySeconds ? m_manySeconds.at(line) : qint64(seconds);
}

LogRow LogTable::row(int index) const
{
    LogRow row;
    row.line = line(index);
    const qint32 day = m_days[size_t(row.line)];
    if (day != NoDay) {
        row.date = QDate::fromJulianDay(day);
    }
    row.seconds = secondsOf(row.line);
    const std::string_view bytes = bytesOf(row.line);
    // Decoded before the split and left alone afterwards, since the fields are views into it.
    row.decoded = isUtf8(bytes) ? decodeUtf8Field(bytes) : decodeLine(QByteArrayView(bytes));
    QStringView rest = row.decoded;
    for (int field = 0; field < LogColumnCount - 1; ++field) {
        row.fields[size_t(field)] = takeField(rest);
    }
    // The last field takes all that is left of the line, so a comment is not split further.
    row.fields[LogColumnCount - 1] = rest;
    return row;
}

QString LogTable::text(int index, int column) const
{
    const int l = line(index);
    const std::string_view bytes = bytesOf(l);
    if (bytes.size() <= size_t(FollowedFile::MaxLine)) {
        return fieldOf(l, column);
    }
    // A line longer than any the totals read: only its start is decoded, each field shown cut.
    constexpr qsizetype Shown = 256;
    const std::string_view start = bytes.substr(0, size_t(FollowedFile::MaxLine));
    QString field =
        isUtf8(start) ? decodeUtf8Field(nthField(start, column)) : fieldOfDecodedLine(start, column);
    if (field.size() > Shown) {
        field.truncate(Shown);
        field += u'…';
    }
    return field;
}

bool LogTable::converts(int index) const
{
    const int l = line(index);
    return m_days[size_t(l)] != NoDay && m_seconds[size_t(l)] != NoSeconds;
}

// Both ends must lie within the table, as line() checks nothing; summarizeSelection clips its runs
// for this. With first above last the sums stay 0.
LogTable::Durations LogTable::durationsOf(int first, int last) const
{
    Durations durations;
    for (int i = first; i <= last; ++i) {
        const int l = line(i);
        const quint32 seconds = m_seconds[size_t(l)];
        if (m_days[size_t(l)] == NoDay || seconds == NoSeconds) {
            continue;
        }
        durations.seconds += seconds == ManySeconds ? m_manySeconds.at(l) : qint64(seconds);
        ++durations.count;
    }
    return durations;
}

QList<RowRun> LogTable::runsWhere(const std::function<bool(const LogRow&)>& wanted) const
{
    return runsOfLines([&](int index) { return wanted(row(index)); });
}

QList<RowRun> LogTable::runsDatedOn(const QDate& day) const
{
    // Kept in 64 bits: Qt gives an invalid date the least qint64 as its Julian day, which no
    // stored 32-bit day can equal.
    const qint64 wanted = day.toJulianDay();
    return runsOfLines([&](int index) { return converts(index) && m_days[size_t(line(index))] == wanted; });
}

QList<RowRun> LogTable::runsInMonthOf(const QDate& day) const
{
    const qint64 first = QDate(day.year(), day.month(), 1).toJulianDay();
    // For 10 February 2024 the month has 29 days, so last is first + 28, the 29th.
    const qint64 last = first + day.daysInMonth() - 1;
    return runsOfLines([&](int index) {
        const qint32 d = m_days[size_t(line(index))];
        return converts(index) && d >= first && d <= last;
    });
}

// Calls wanted with row numbers in the order shown. If rows 0, 1 and 3 are wanted, the runs are
// 0-1 and 3-3: ascending, with at least one unwanted row between them.
template <typename Wanted> QList<RowRun> LogTable::runsOfLines(Wanted wanted) const
{
    QList<RowRun> runs;
    bool inRun = false;
    for (int i = 0; i < size(); ++i) {
        if (!wanted(i)) {
            inRun = false;
        } else if (inRun) {
            runs.back().last = i;
        } else {
            runs.append({i, i});
            inRun = true;
        }
    }
    return runs;
}

std::optional<QString> LogTable::firstConversionError() const
{
    // Goes by line, not by shown row, so a sort does not change which error is reported.
    for (int l = 0; l < int(m_days.size()); ++l) {
        if (m_days[size_t(l)] == NoDay || m_seconds[size_t(l)] == NoSeconds) {
            return conversionErrorText(fieldOf(l, 1), fieldOf(l, 4), m_dateFormat);
        }
    }
    return std::nullopt;
}

qsizetype LogTable::unconvertedCount() const
{
    qsizetype count = 0;
    for (size_t l = 0; l < m_days.size(); ++l) {
        count += m_days[l] == NoDay || m_seconds[l] == NoSeconds;
    }
    return count;
}

bool isDatedOn(const LogRow& row, const QDate& day)
{
    // converts() comes first because it ensures that row.date holds a value to dereference.
    return row.converts() && *row.date == day;
}

bool isInMonthOf(const LogRow& row, const QDate& day)
{
    return row.converts() && row.date->year() == day.year() && row.date->month() == day.month();
}
