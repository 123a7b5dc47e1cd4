// The log viewer's table loader: the input is the log file's bytes.

#include "core/logview/LogTable.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/NaiveLog.h"

#include <QCollator>
#include <QLocale>

#include <vector>

namespace {

const QString Format = QStringLiteral("dd.MM.yyyy");

// A byte order mark may open the file and is dropped there; inside a file it stays part of the
// line only when the whole file is UTF-8. Either way it can only touch the first field.
QStringView withoutMark(QStringView tag)
{
    return tag.startsWith(QChar(0xFEFF)) ? tag.sliced(1) : tag;
}

void checkRows(const LogTable& table, const QList<QByteArray>& lines)
{
    FUZZ_CHECK(table.size() == lines.size());
    for (int i = 0; i < table.size(); ++i) {
        const LogRow& row = table.row(i);
        const TLogEintrag expected = naiveEntry(lines[i]);
        FUZZ_CHECK(row.line == i);
        FUZZ_CHECK(withoutMark(row.text(0)) == withoutMark(expected.Tag));
        FUZZ_CHECK(row.text(1) == expected.Datum);
        FUZZ_CHECK(row.text(2) == expected.Startzeit);
        FUZZ_CHECK(row.text(3) == expected.Stoppzeit);
        FUZZ_CHECK(row.text(4) == expected.Dauer);
        FUZZ_CHECK(row.text(5) == expected.Kommentar);
        FUZZ_CHECK(row.date == tryParseDate(expected.Datum, Format));
        FUZZ_CHECK(row.seconds == tryParseSeconds(expected.Dauer));
    }
}

std::vector<int> order(const LogTable& table)
{
    std::vector<int> lines;
    for (int i = 0; i < table.size(); ++i) {
        lines.push_back(table.row(i).line);
    }
    return lines;
}

bool isPermutation(std::vector<int> lines)
{
    std::sort(lines.begin(), lines.end());
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != int(i)) {
            return false;
        }
    }
    return true;
}

// Sorted by `compare`, and rows that compare equal kept in their order from `before`.
template <typename Compare>
void checkStableOrder(const LogTable& table, const std::vector<int>& before, Compare compare)
{
    std::vector<int> rank(before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        rank[size_t(before[i])] = int(i);
    }
    FUZZ_CHECK(isPermutation(order(table)));
    for (int i = 1; i < table.size(); ++i) {
        const int c = compare(table.row(i - 1), table.row(i));
        FUZZ_CHECK(c <= 0);
        if (c == 0) {
            FUZZ_CHECK(rank[size_t(table.row(i - 1).line)] < rank[size_t(table.row(i).line)]);
        }
    }
}

void checkRuns(const LogTable& table)
{
    const QList<RowRun> runs = table.runsWhere([](const LogRow& row) { return row.converts(); });
    std::vector<bool> covered(size_t(table.size()), false);
    int previousLast = -2;
    for (const RowRun& run : runs) {
        FUZZ_CHECK(run.first > previousLast + 1 && run.first <= run.last && run.last < table.size());
        for (int i = run.first; i <= run.last; ++i) {
            covered[size_t(i)] = true;
        }
        previousLast = run.last;
    }
    for (int i = 0; i < table.size(); ++i) {
        FUZZ_CHECK(covered[size_t(i)] == table.row(i).converts());
    }
}

// The quick selections read the dates converted on loading, as the rows show them.
void checkQuickSelections(const LogTable& table)
{
    if (table.size() == 0 || !table.row(0).date) {
        return;
    }
    const QDate day = *table.row(0).date;
    FUZZ_CHECK(table.runsDatedOn(day) == table.runsWhere([&](const LogRow& r) { return isDatedOn(r, day); }));
    FUZZ_CHECK(table.runsInMonthOf(day) ==
               table.runsWhere([&](const LogRow& r) { return isInMonthOf(r, day); }));
}

void checkFirstError(const LogTable& table, const QList<QByteArray>& lines)
{
    const auto error = table.firstConversionError();
    for (const QByteArray& line : lines) {
        const TLogEintrag e = naiveEntry(line);
        const bool date = tryParseDate(e.Datum, Format).has_value();
        if (date && tryParseSeconds(e.Dauer)) {
            continue;
        }
        FUZZ_CHECK(error && error->contains(date ? e.Dauer : e.Datum));
        return;
    }
    FUZZ_CHECK(!error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QCollator collator(QLocale(QStringLiteral("de_DE")));
    const QByteArrayView bytes = fuzzBytes(data, size);
    const QList<QByteArray> lines = naiveLines(bytes);
    LogTable table = LogTable::fromBytes(bytes, Format);
    checkRows(table, lines);
    checkRuns(table);
    checkQuickSelections(table);
    checkFirstError(table, lines);

    std::vector<int> before = order(table);
    table.sortByFirstColumn(collator);
    checkStableOrder(table, before,
                     [](const LogRow& a, const LogRow& b) { return collator.compare(a.text(0), b.text(0)); });
    // A column and direction for the click, taken from the input so that every one gets its turn.
    const int column = int(size % LogColumnCount);
    const int direction = (size / LogColumnCount) % 2 ? -1 : +1;
    before = order(table);
    table.sortBy(column, direction);
    checkStableOrder(table, before, [&](const LogRow& a, const LogRow& b) {
        return compare_items(a, b, column, direction);
    });
    return 0;
}
