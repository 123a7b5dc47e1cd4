#include "LogTable.h"

#include "Errors.h"
#include "TextCodec.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>

namespace {

// Calls `take` with each line without its line end. A line end at the very end starts no further
// line, but an empty text is one empty line.
template<typename View, typename Take>
void forEachLine(View text, Take&& take)
{
    if (text.isEmpty()) {
        take(View());
        return;
    }
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        if (end < 0) {
            end = text.size();
        }
        if (end > start && text[end - 1] == '\r') {
            --end;
        }
        take(text.sliced(start, end - start));
        start = next;
    }
}

// The German text the throwing conversions give for the row's first field that does not convert.
QString conversionErrorText(const LogRow& row, const QString& dateFormat)
{
    try {
        parseDate(row.entry.Datum, dateFormat);
        parseSeconds(row.entry.Dauer);
    } catch (const ConvertError& e) {
        return e.text();
    }
    return {};
}

// A decade of log has a few thousand distinct dates among a hundred thousand lines.
class DateCache
{
public:
    explicit DateCache(const QString& format) : m_format(format) {}
    std::optional<QDate> convert(const QString& text)
    {
        const auto known = m_dates.constFind(text);
        if (known != m_dates.cend()) {
            return *known;
        }
        const auto date = tryParseDate(text, m_format);
        m_dates.insert(text, date);
        return date;
    }

private:
    const QString& m_format;
    QHash<QString, std::optional<QDate>> m_dates;
};

int foldAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? c - (u'a' - u'A') : c;
}

int compareFoldingAscii(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int ca = foldAscii(a[i].unicode());
        const int cb = foldAscii(b[i].unicode());
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

const QString& LogRow::text(int column) const
{
    switch (column) {
    case 0:
        return entry.Tag;
    case 1:
        return entry.Datum;
    case 2:
        return entry.Startzeit;
    case 3:
        return entry.Stoppzeit;
    case 4:
        return entry.Dauer;
    default:
        return entry.Kommentar;
    }
}

LogTable LogTable::fromBytes(QByteArrayView bytes, const QString& dateFormat)
{
    LogTable table;
    table.m_dateFormat = dateFormat;
    DateCache dates(dateFormat);
    auto addRow = [&](const QString& line) {
        LogRow row;
        row.entry = TLogEintrag::fromLine(line);
        row.line = table.size();
        row.date = dates.convert(row.entry.Datum);
        row.seconds = tryParseSeconds(row.entry.Dauer);
        table.m_rows.push_back(std::move(row));
    };

    // Valid UTF-8 as a whole means valid UTF-8 in every line, as no multi-byte sequence holds a
    // line end; only a file that fails as a whole needs the slower decoding line by line.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        forEachLine(bytes, [&](QByteArrayView line) { addRow(decodeLine(line)); });
    } else {
        forEachLine(QStringView(text), [&](QStringView line) { addRow(line.toString()); });
    }
    return table;
}

void LogTable::sortByFirstColumn(const QCollator& collator)
{
    // Weekday abbreviations are few: rank the distinct texts once, then order the rows by rank.
    QList<QString> distinct;
    QHash<QString, int> rankOf;
    for (const LogRow& row : m_rows) {
        if (!rankOf.contains(row.entry.Tag)) {
            rankOf.insert(row.entry.Tag, 0);
            distinct.append(row.entry.Tag);
        }
    }
    std::sort(distinct.begin(), distinct.end(),
              [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    int rank = 0;
    for (qsizetype i = 0; i < distinct.size(); ++i) {
        if (i > 0 && collator.compare(distinct[i - 1], distinct[i]) != 0) {
            ++rank;
        }
        rankOf[distinct[i]] = rank;
    }
    std::vector<std::pair<int, LogRow*>> keyed;
    keyed.reserve(m_rows.size());
    for (LogRow& row : m_rows) {
        keyed.emplace_back(rankOf.value(row.entry.Tag), &row);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<LogRow> sorted;
    sorted.reserve(m_rows.size());
    for (const auto& [key, row] : keyed) {
        sorted.push_back(std::move(*row));
    }
    m_rows = std::move(sorted);
}

void LogTable::sortBy(int column, int direction)
{
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const LogRow& a, const LogRow& b) {
        return compare_items(a, b, column, direction) < 0;
    });
}

QList<RowRun> LogTable::runsWhere(const std::function<bool(const LogRow&)>& wanted) const
{
    QList<RowRun> runs;
    bool inRun = false;
    for (int i = 0; i < size(); ++i) {
        if (!wanted(row(i))) {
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
    const LogRow* first = nullptr;
    for (const LogRow& row : m_rows) {
        if (!row.converts() && (!first || row.line < first->line)) {
            first = &row;
        }
    }
    if (!first) {
        return std::nullopt;
    }
    return conversionErrorText(*first, m_dateFormat);
}

int compare_items(const LogRow& row1, const LogRow& row2, int column, int direction)
{
    return direction * compareFoldingAscii(row1.text(column), row2.text(column));
}

bool isDatedOn(const LogRow& row, const QDate& day)
{
    return row.converts() && *row.date == day;
}

bool isInMonthOf(const LogRow& row, const QDate& day)
{
    return row.converts() && row.date->year() == day.year() && row.date->month() == day.month();
}
