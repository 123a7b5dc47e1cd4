#include "core/LogTable.h"

#include "core/Errors.h"
#include "core/TextCodec.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <numeric>

namespace {

// Calls `take` with each line without its line end. A line end at the very end starts no further
// line; an empty text has none.
template <typename View, typename Take> void forEachLine(View text, Take&& take)
{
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

// An empty line, or one of ASCII blanks only, holds no period.
bool isBlank(QStringView line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) {
        return c == QLatin1Char(' ') || (c >= QLatin1Char('\t') && c <= QLatin1Char('\r'));
    });
}

// Valid UTF-8 as a whole means valid UTF-8 in every line, as no multi-byte sequence holds a line
// end; only a file that fails as a whole is decoded line by line.
QString decodeLog(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        return text;
    }
    text.clear();
    // CR LF, not LF: the second pass strips one CR, so a CR that ends the line's own text stays.
    forEachLine(bytes, [&](QByteArrayView line) { text += decodeLine(line) + QLatin1String("\r\n"); });
    return text;
}

// A decade of log has a few thousand distinct dates among a hundred thousand lines.
class DateCache
{
public:
    explicit DateCache(const QString& format) : m_format(format) {}
    std::optional<QDate> convert(QStringView text)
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
    QHash<QStringView, std::optional<QDate>> m_dates;
};

char16_t foldAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

int compareFoldingAscii(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = foldAscii(a[i].unicode());
        const char16_t cb = foldAscii(b[i].unicode());
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

LogTable LogTable::fromBytes(QByteArrayView bytes, const QString& dateFormat)
{
    LogTable table;
    table.m_dateFormat = dateFormat;
    table.m_text = decodeLog(bytes);
    DateCache dates(dateFormat);
    forEachLine(QStringView(table.m_text), [&](QStringView line) {
        if (isBlank(line)) {
            return;
        }
        LogRow row;
        QStringView rest = line;
        for (int field = 0; field < LogColumnCount - 1; ++field) {
            row.fields[static_cast<size_t>(field)] = takeField(rest);
        }
        row.fields[LogColumnCount - 1] = rest;
        row.line = table.size();
        row.date = dates.convert(row.fields[1]);
        row.seconds = tryParseSeconds(row.fields[4]);
        table.m_rows.push_back(row);
    });
    return table;
}

void LogTable::reorder(const std::vector<int>& order)
{
    std::vector<LogRow> sorted;
    sorted.reserve(m_rows.size());
    for (const int index : order) {
        sorted.push_back(m_rows[static_cast<size_t>(index)]);
    }
    m_rows = std::move(sorted);
}

void LogTable::sortByFirstColumn(const QCollator& collator)
{
    // Weekday abbreviations are few: rank the distinct texts once, then order the rows by rank.
    QList<QStringView> distinct;
    QHash<QStringView, int> rankOf;
    for (const LogRow& row : m_rows) {
        if (!rankOf.contains(row.fields[0])) {
            rankOf.insert(row.fields[0], 0);
            distinct.append(row.fields[0]);
        }
    }
    std::sort(distinct.begin(), distinct.end(),
              [&](QStringView a, QStringView b) { return collator.compare(a, b) < 0; });
    int rank = 0;
    for (qsizetype i = 0; i < distinct.size(); ++i) {
        if (i > 0 && collator.compare(distinct[i - 1], distinct[i]) != 0) {
            ++rank;
        }
        rankOf[distinct[i]] = rank;
    }
    std::vector<int> ranks;
    ranks.reserve(m_rows.size());
    for (const LogRow& row : m_rows) {
        ranks.push_back(rankOf.value(row.fields[0]));
    }
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return ranks[static_cast<size_t>(a)] < ranks[static_cast<size_t>(b)];
    });
    reorder(order);
}

void LogTable::sortBy(int column, int direction)
{
    // The same order as compare_items, faster: fold each text once, then compare plain code units.
    QString folded;
    std::vector<QStringView> keys;
    keys.reserve(m_rows.size());
    qsizetype total = 0;
    for (const LogRow& row : m_rows) {
        total += row.text(column).size();
    }
    folded.reserve(total);
    for (const LogRow& row : m_rows) {
        const qsizetype start = folded.size();
        for (const QChar c : row.text(column)) {
            folded.append(QChar(foldAscii(c.unicode())));
        }
        keys.emplace_back(folded.constData() + start, folded.size() - start);
    }
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int sign = keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]);
        return direction * sign < 0;
    });
    reorder(order);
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
    return conversionErrorText(first->fields[1], first->fields[4], m_dateFormat);
}

qsizetype LogTable::unconvertedCount() const
{
    return std::count_if(m_rows.begin(), m_rows.end(), [](const LogRow& row) { return !row.converts(); });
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
