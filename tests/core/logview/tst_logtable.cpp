/*
 * Checks how log bytes become table rows, how the rows are sorted, and how runs of rows are
 * selected and summed. The broadest test loads odd inputs and compares each field, conversion, run
 * and sort order with a plain reader and std::stable_sort; the others pin single rules with
 * expected values written out. Sorting changes the order inside the table, so later calls see the
 * order the earlier ones left, while each row keeps its line number in the file. The last tests
 * put the same table behind a Qt item model and cut an overlong comment.
 */
#include "core/FollowedFile.h"
#include "core/logview/LogSelection.h"
#include "core/logview/LogTable.h"
#include "core/logview/LogTableModel.h"
#include "tests/fuzz/NaiveLog.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <algorithm>
#include <numeric>
#include <vector>

class TestLogTable : public QObject
{
    Q_OBJECT

private slots:
    void rowStoreReadsAsThePlainReader_data();
    void rowStoreReadsAsThePlainReader();
    void eachLineBecomesOneRow_data();
    void eachLineBecomesOneRow();
    void commentKeepsItsSemicolons();
    void linesThatAreNotUtf8AreReadAsWindows1252();
    void dateAndDurationAreConvertedOnLoading();
    void firstBadRowInFileOrderIsReported_data();
    void firstBadRowInFileOrderIsReported();
    void initialOrderGroupsByWeekdayTextKeepingFileOrder();
    void compareItemsFoldsOnlyAsciiLetters_data();
    void compareItemsFoldsOnlyAsciiLetters();
    void columnSortIsStable();
    void columnSortOrdersAsCompareItems_data();
    void columnSortOrdersAsCompareItems();
    void firstClickSortsDescendingAndEveryFurtherClickReverses();
    void quickSelectionsTakeConvertedDates_data();
    void quickSelectionsTakeConvertedDates();
    void runsCoverConsecutiveMatchingRows();
    void summarySumsDurationsAndBegunMinutes_data();
    void summarySumsDurationsAndBegunMinutes();
    void rowInSeveralRunsCountsOnce();
    void modelSortKeepsSelectedRowsSelected();
    void aLineTooLongIsShownCut();
};

namespace {

// The date format given to the table and to the plain conversion alike; the two must agree or the
// comparison of dates means nothing.
const QString German = QStringLiteral("dd.MM.yyyy");

LogTable load(QByteArrayView bytes)
{
    return LogTable::fromBytes(bytes, German);
}

// Start and stop are the same in each line and need not fit the duration, since the tests read the
// duration from its own field. Texts may be malformed on purpose: nothing is checked here.
QByteArray line(const QString& tag, const QString& date, const QString& duration,
                const QString& comment = QStringLiteral("manuell"))
{
    return (QStringList{tag, date, "20:00:00", "21:00:00", duration, comment}.join(u';')).toUtf8() + "\r\n";
}

// The weekday is derived from the date, so the two agree whatever day a test picks.
QByteArray lineOn(const QDate& date, const QString& duration = QStringLiteral("00:01:00"))
{
    return line(weekdayAbbreviation(date), dateText(date, German), duration);
}

// Reads by position, so after a sort the texts come in sorted order.
QStringList column(const LogTable& table, int c)
{
    QStringList texts;
    for (int i = 0; i < table.size(); ++i) {
        texts << table.row(i).text(c).toString();
    }
    return texts;
}

// Upper and lower case count as different here, unlike in the column sort. The order follows the
// system's locale, so expected values must come from this same collator or hold in any usual one.
QCollator caseSensitive()
{
    QCollator collator(QLocale::system());
    collator.setCaseSensitivity(Qt::CaseSensitive);
    return collator;
}

// compare_items' order the plain way: ASCII letters folded, then UTF-16 code units compared.
QString foldedAscii(QString text)
{
    // Folding goes to capitals, which decides where letters stand against the signs between Z and
    // a: "a" becomes 41 hex and sorts before "_" at 5F, while folding to small letters would put
    // it after.
    for (QChar& c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
            c = QChar(c.unicode() - 'a' + 'A');
        }
    }
    return text;
}

// The array follows the order of the columns in the line, so a column number picks the same field
// here as in LogRow::text. Only 0 to 5 are valid; there is no check.
QString fieldOf(const TLogEintrag& e, int column)
{
    const QString* const fields[] = {&e.Tag, &e.Datum, &e.Startzeit, &e.Stoppzeit, &e.Dauer, &e.Kommentar};
    return *fields[column];
}

// The file line of each row from top to bottom. Two orders can be compared this way even when rows
// have equal texts, which a comparison of texts would miss.
std::vector<int> lines(const LogTable& table)
{
    std::vector<int> order;
    for (int i = 0; i < table.size(); ++i) {
        order.push_back(table.line(i));
    }
    return order;
}

} // namespace

void TestLogTable::rowStoreReadsAsThePlainReader_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("written lines") << line("So.", "10.04.2005", "00:48:38", "DFÜ: Telekom") +
                                          line("Mo.", "11.04.2005", "12:00:00", "manuell");
    // More distinct texts per column than are counted into place at once.
    QByteArray many;
    // The steps spread the values while the rows stay predictable: i = 1 gives 17.05.2005, 7:11:07
    // and "lange Verbindung über DFÜ Nr. 1". 37 and 101 share no factor, so the 150 rows use all
    // 101 dates, and from i = 101 on the dates repeat and give the sort equal keys. Hours have no
    // leading zero, so their text order differs from their order in time.
    for (int i = 0; i < 150; ++i) {
        const QDate day = QDate(2005, 4, 10).addDays(i * 37 % 101);
        many += line(weekdayAbbreviation(day), dateText(day, German),
                     QStringLiteral("%1:%2:07").arg(i * 7 % 13).arg(i * 11 % 60, 2, 10, QLatin1Char('0')),
                     (i % 3 ? QStringLiteral("lange Verbindung über DFÜ Nr. ") : QStringLiteral("Nr. ")) +
                         QString::number(i % 80));
    }
    QTest::newRow("many distinct texts") << many;
    // Lines with fewer than five semicolons, with nothing but empty fields, with blanks around the
    // date or the duration, and with a semicolon inside the comment.
    QTest::newRow("odd lines") << QByteArray("Mo.\r\n;;;;;\r\n;\r\nDi.;1.4.2005;x;y; 00:00:05 ;a;b\r\n"
                                             "Mi.; 10.04.2005 ;;;;\r\nx;10.04.2005;;;1:00:00\r\n");
    // Holds characters of two, three and four UTF-8 bytes; the last takes two UTF-16 units. After
    // folding, the second comment is the beginning of the first, so it sorts before it.
    QTest::newRow("umlauts and more") << line("Sa.", "10.04.2005", "00:00:01", "Grüße ä Ä z € 😀 \uE000 _ [") +
                                             line("Sa.", "10.04.2005", "00:00:01", "grüße");
    // Texts that share their first 16 bytes and more.
    QTest::newRow("long comments alike")
        << line("Mo.", "10.04.2005", "00:00:01", "DFÜ: Provider Nummer 2") +
               line("Mo.", "10.04.2005", "00:00:01", "dfü: provider nummer 10") +
               line("Mo.", "10.04.2005", "00:00:01", "DFÜ: Provider Nummer 2") +
               line("Mo.", "10.04.2005", "00:00:01", "DFÜ: Provider Nummer") +
               line("Mo.", "10.04.2005", "00:00:01", "DFÜ: Provider Nummer 1") +
               line("Mo.", "10.04.2005", "00:00:01", "manuell gestartet, Nummer 2") +
               line("Mo.", "10.04.2005", "00:00:01", "Manuell gestartet, nummer 10") +
               line("Mo.", "10.04.2005", "00:00:01", "manuell gestartet, ");
    // The encoding is chosen for each line by itself. In the last line C3 9C alone would be a
    // UTF-8 "Ü", but the 80 before it makes the line invalid as UTF-8, so all three bytes are read
    // as Windows-1252.
    QTest::newRow("Windows-1252 lines among UTF-8")
        << QByteArray("Mo.;10.04.2005;;;00:00:01;DF\xDC: alt\r\n") +
               line("Di.", "11.04.2005", "00:00:02", "DFÜ: neu") +
               QByteArray("Mi.;12.04.2005;;;00:00:03;\x80\xC3\x9C\r\r\n");
    QTest::newRow("no line end at the end")
        << line("Mo.", "10.04.2005", "00:00:01") + "Di.;11.04.2005;;;00:00:02;x";
    QTest::newRow("empty and blank lines") << "\r\n \t\r\n" + line("Mo.", "10.04.2005", "00:00:01") +
                                                  "\n\n\r\n" + line("Mo.", "09.04.2005", "0:00:02");
    QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + line("Mo.", "10.04.2005", "00:00:01");
    // 1200000 hours are 4,320,000,000 seconds, more than an unsigned 32-bit number holds. The
    // second duration has 99 minutes, and the third ends in an Arabic-Indic digit, which Unicode
    // counts as a digit although it is not ASCII.
    QTest::newRow("durations past 32 bits and bad ones") << line("Mo.", "10.04.2005", "1200000:00:00") +
                                                                line("Mo.", "10.04.2005", "9:99:00") +
                                                                line("Mo.", "10.04.2005", "00:00:0١");
    // A day that February does not have, a year of two digits, and a full-width digit one.
    QTest::newRow("bad dates") << line("Mo.", "31.02.2005", "00:00:01") +
                                      line("Mo.", "10.04.05", "00:00:01") +
                                      line("Mo.", "１0.04.2005", "00:00:01");
}

void TestLogTable::rowStoreReadsAsThePlainReader()
{
    QFETCH(QByteArray, bytes);
    // The expected rows are built without the table, so a mistake in its storage cannot hide in
    // both results.
    const QList<QByteArray> plain = naiveLines(bytes);
    std::vector<TLogEintrag> entries;
    for (const QByteArray& l : plain) {
        entries.push_back(naiveEntry(l));
    }
    LogTable table = load(bytes);
    QCOMPARE(table.size(), int(entries.size()));
    for (int i = 0; i < table.size(); ++i) {
        const LogRow row = table.row(i);
        // Before any sort, position and file line are the same.
        QCOMPARE(row.line, i);
        for (int c = 0; c < LogColumnCount; ++c) {
            QCOMPARE(row.text(c).toString(), fieldOf(entries[size_t(i)], c));
            // The same text is reached through the row and straight through the table; both ways
            // have to agree.
            QCOMPARE(table.text(i, c), fieldOf(entries[size_t(i)], c));
        }
        QCOMPARE(row.date, tryParseDate(entries[size_t(i)].Datum, German));
        QCOMPARE(row.seconds, tryParseSeconds(entries[size_t(i)].Dauer));
        QCOMPARE(table.converts(i), row.date && row.seconds);
    }
    const QDate day(2005, 4, 10);
    // The two ready-made searches must find the same runs as a row-by-row test with the matching
    // predicate.
    QCOMPARE(table.runsDatedOn(day), table.runsWhere([&](const LogRow& r) { return isDatedOn(r, day); }));
    QCOMPARE(table.runsInMonthOf(day), table.runsWhere([&](const LogRow& r) { return isInMonthOf(r, day); }));

    std::vector<int> expected(entries.size());
    // Starts as 0, 1, 2 and so on, the file order, and is then sorted by the same keys as the
    // table.
    std::iota(expected.begin(), expected.end(), 0);
    const QCollator collator = caseSensitive();
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        return collator.compare(entries[size_t(a)].Tag, entries[size_t(b)].Tag) < 0;
    });
    table.sortByFirstColumn(collator);
    QCOMPARE(lines(table), expected);
    // Each column in both directions, each sort starting from the order the one before left.
    for (const int direction : {-1, +1}) {
        for (int c = 0; c < LogColumnCount; ++c) {
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                const int sign = foldedAscii(fieldOf(entries[size_t(a)], c))
                                     .compare(foldedAscii(fieldOf(entries[size_t(b)], c)));
                // The direction turns the comparison and not the finished list. Equal rows give 0
                // either way and stay in their order, whereas reversing an ascending result would
                // turn them round.
                return direction * sign < 0;
            });
            table.sortBy(c, direction);
            QCOMPARE(lines(table), expected);
        }
    }
}

void TestLogTable::eachLineBecomesOneRow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("tags");

    QTest::newRow("empty file has no rows") << QByteArray() << QStringList{};
    QTest::newRow("CR LF") << QByteArray("Mo.;x\r\nDi.;y\r\n") << QStringList{"Mo.", "Di."};
    QTest::newRow("LF") << QByteArray("Mo.;x\nDi.;y\n") << QStringList{"Mo.", "Di."};
    QTest::newRow("last line without line end") << QByteArray("Mo.;x\r\nDi.;y") << QStringList{"Mo.", "Di."};
    // A line of blanks and a tab counts as empty too, so the row numbers count only lines with
    // content.
    QTest::newRow("empty and blank lines are no rows")
        << QByteArray("Mo.;x\r\n\r\n \t\r\n\nDi.;y\r\n\r\n") << QStringList{"Mo.", "Di."};
}

void TestLogTable::eachLineBecomesOneRow()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, tags);
    QCOMPARE(column(load(bytes), 0), tags);
}

// Only the first five semicolons divide the fields; what follows is the comment as it stands.
void TestLogTable::commentKeepsItsSemicolons()
{
    const LogTable table = load("So.;10.04.2005;20:15:02;21:03:40;00:48:38;DFÜ: a;b;;c\r\n");
    QCOMPARE(table.size(), 1);
    QCOMPARE(table.row(0).text(4).toString(), QStringLiteral("00:48:38"));
    QCOMPARE(table.row(0).text(5).toString(), QStringLiteral("DFÜ: a;b;;c"));
}

void TestLogTable::linesThatAreNotUtf8AreReadAsWindows1252()
{
    // Both encodings in one file: DC in the first line and C3 9C in the second each become "Ü".
    const LogTable table = load("Mo.;x;;;;DF\xDC: alt\r\nDi.;y;;;;DF\xC3\x9C: neu\r\n");
    QCOMPARE(table.row(0).text(5).toString(), QStringLiteral("DFÜ: alt"));
    QCOMPARE(table.row(1).text(5).toString(), QStringLiteral("DFÜ: neu"));
    // Found by fuzzing: a CR at the end of a comment was lost in such a file.
    const LogTable cr = load("Mo.;x;;;;DF\xDC: alt\r\r\n");
    QCOMPARE(cr.row(0).text(5).toString(), QStringLiteral("DFÜ: alt\r"));
}

void TestLogTable::dateAndDurationAreConvertedOnLoading()
{
    // Hours may pass 24: 25:00:01 is 90001 seconds. The second row stays in the table with its
    // texts, but "xx" is no date and "1:00", with two parts instead of three, no duration.
    const LogTable table = load(line("So.", "10.04.2005", "25:00:01") + line("Mo.", "xx", "1:00"));
    QCOMPARE(table.row(0).date, QDate(2005, 4, 10));
    QCOMPARE(table.row(0).seconds, qint64(25 * 3600 + 1));
    QVERIFY(table.row(0).converts());
    QVERIFY(!table.row(1).date);
    QVERIFY(!table.row(1).seconds);
    QVERIFY(!table.row(1).converts());
}

// bad counts the rows that fail to convert, while error names only the first of them in the file.
void TestLogTable::firstBadRowInFileOrderIsReported_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("bad");

    const QByteArray good = line("So.", "10.04.2005", "00:48:38");
    QTest::newRow("all good") << good + good << German << QString() << 0;
    QTest::newRow("bad date") << good + line("Mo.", "32.04.2005", "00:00:01") << German
                              << "'32.04.2005' ist kein gültiges Datum" << 1;
    QTest::newRow("bad duration") << good + line("Mo.", "11.04.2005", "0:61:00") << German
                                  << "'0:61:00' ist keine gültige Uhrzeit" << 1;
    // Sorting by weekday puts "Di." and its "worse" on top, yet the message has to name "bad",
    // which stands first in the file.
    QTest::newRow("first in file, not in sorted order")
        << line("So.", "bad", "00:00:01") + line("Di.", "worse", "00:00:01") << German
        << "'bad' ist kein gültiges Datum" << 2;
    QTest::newRow("empty file") << QByteArray() << German << QString() << 0;
    // Written before the desktop's locale changed.
    QTest::newRow("German dates under another regional format")
        << good + line("Mo.", "4/11/2005", "00:00:01") << QStringLiteral("M/d/yyyy") << QString() << 0;
}

void TestLogTable::firstBadRowInFileOrderIsReported()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, format);
    QFETCH(int, bad);
    LogTable table = LogTable::fromBytes(bytes, format);
    // Sorted first on purpose: the error must then be found by file line, not by position.
    table.sortByFirstColumn(caseSensitive());
    // QTEST fetches the "error" column itself, so there is no QFETCH for it. No error counts as
    // the empty string.
    QTEST(table.firstConversionError().value_or(QString()), "error");
    QCOMPARE(table.unconvertedCount(), bad);
}

void TestLogTable::initialOrderGroupsByWeekdayTextKeepingFileOrder()
{
    // The dates 1 to 9 number the lines and, like the duration "a", do not convert, which must not
    // disturb this order.
    const QByteArray bytes = line("So.", "1", "a") + line("Mo.", "2", "a") + line("Di.", "3", "a") +
                             line("Mi.", "4", "a") + line("Do.", "5", "a") + line("Fr.", "6", "a") +
                             line("Sa.", "7", "a") + line("So.", "8", "a") + line("Mo.", "9", "a");
    LogTable table = load(bytes);
    table.sortByFirstColumn(caseSensitive());
    // Weekdays come in the order of their texts, not of the week: "Di." is first and "So." last.
    // The second column shows the ties in file order, 2 before 9 and 1 before 8.
    QCOMPARE(column(table, 0), QStringList({"Di.", "Do.", "Fr.", "Mi.", "Mo.", "Mo.", "Sa.", "So.", "So."}));
    QCOMPARE(column(table, 1), QStringList({"3", "5", "6", "4", "2", "9", "7", "1", "8"}));
}

void TestLogTable::compareItemsFoldsOnlyAsciiLetters_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("sign");

    QTest::newRow("letters ignore case") << "abc"
                                         << "ABC" << 0;
    // By plain code "a" (61) would come after "B" (42); folding puts it before.
    QTest::newRow("a before B") << "a"
                                << "B" << -1;
    QTest::newRow("b after A") << "b"
                               << "A" << 1;
    QTest::newRow("letters fold to capitals, before _") << "a"
                                                        << "_" << -1;
    // The umlauts keep their own codes, C4 before E4, so these two differ although "a" and "A" do
    // not.
    QTest::newRow("umlauts are not folded") << "Ä"
                                            << "ä" << -1;
    QTest::newRow("umlaut after z by code") << "ä"
                                            << "z" << 1;
    QTest::newRow("prefix first") << "10:00"
                                  << "10:00:00" << -1;
    // Text order looks at the first digit, 0 before 1, so a day in 2005 comes before one in 2004.
    QTest::newRow("dates as text, not as dates") << "02.01.2005"
                                                 << "10.12.2004" << -1;
}

void TestLogTable::compareItemsFoldsOnlyAsciiLetters()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, sign);
    const LogTable table = load(line("Mo.", "d", "t", left) + line("Mo.", "d", "t", right));
    // A comparison may return a number of any size; only its sign is fixed.
    const auto signOf = [](int v) { return (v > 0) - (v < 0); };
    QCOMPARE(signOf(compare_items(table.row(0), table.row(1), 5, +1)), sign);
    // The other direction turns the sign, and equal texts stay at 0.
    QCOMPARE(signOf(compare_items(table.row(0), table.row(1), 5, -1)), -sign);
}

// Also when the rows are sorted a few at a time and merged, as a long log is.
void TestLogTable::columnSortIsStable()
{
    for (const int chunkRows : {LogTable::DefaultSortChunk, 1, 3}) {
        LogTable table =
            load(line("a", "1", "x") + line("B", "2", "x") + line("A", "3", "x") + line("b", "4", "x"));
        table.sortBy(0, +1, chunkRows);
        QCOMPARE(column(table, 1), QStringList({"1", "3", "2", "4"}));
        table.sortBy(0, -1, chunkRows);
        // Sorted from the ascending order 1, 3, 2, 4: the two b rows move up as 2, 4 and the a
        // rows follow as 1, 3. A mere reversal would give 4, 2, 3, 1.
        QCOMPARE(column(table, 1), QStringList({"2", "4", "1", "3"}));
    }
}

void TestLogTable::columnSortOrdersAsCompareItems_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("chunkRows");
    QTest::newRow("ascending") << +1 << LogTable::DefaultSortChunk;
    QTest::newRow("descending") << -1 << LogTable::DefaultSortChunk;
    // The 16 comments make 16 chunks of one row here, six chunks by threes and four by fives, the
    // last chunk holding one row in each case.
    QTest::newRow("ascending, merged one by one") << +1 << 1;
    QTest::newRow("descending, merged by threes") << -1 << 3;
    QTest::newRow("ascending, merged by fives") << +1 << 5;
}

void TestLogTable::columnSortOrdersAsCompareItems()
{
    QFETCH(int, direction);
    QFETCH(int, chunkRows);
    QByteArray bytes;
    // Long texts alike in their first 16 bytes are told apart in full, within a stretch and across.
    for (const char* comment : {"b", "_x", "A", "ä", "Z", "a", "[", "ab", "", "Ab", "DFÜ: x", "dfü: y", "€",
                                "a long comment that goes on: b", "a long comment that goes on: a",
                                "A LONG COMMENT THAT GOES ON: c"}) {
        bytes += line("Mo.", "1", "x", QString::fromUtf8(comment));
    }
    LogTable table = load(bytes);
    table.sortBy(5, direction, chunkRows);
    // Neighbours are enough, because the order carries over from pair to pair. Equal rows such as
    // "a" and "A" may stand either way here; their order is the stability test's concern.
    for (int i = 1; i < table.size(); ++i) {
        QVERIFY2(compare_items(table.row(i - 1), table.row(i), 5, direction) <= 0,
                 qPrintable(table.row(i - 1).text(5).toString() + QStringLiteral(" / ") +
                            table.row(i).text(5).toString()));
    }
}

// The direction belongs to the whole table and not to a column: clicking another column turns it
// as well, so column 4 starts ascending after column 1 went descending.
void TestLogTable::firstClickSortsDescendingAndEveryFurtherClickReverses()
{
    LogSortState sort;
    sort.columnClicked(1);
    QCOMPARE(sort.sortColumn, 1);
    QCOMPARE(sort.sortDirection, -1);
    sort.columnClicked(4);
    QCOMPARE(sort.sortColumn, 4);
    QCOMPARE(sort.sortDirection, +1);
    sort.columnClicked(4);
    QCOMPARE(sort.sortDirection, -1);
}

void TestLogTable::quickSelectionsTakeConvertedDates_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("today");
    QTest::addColumn<bool>("thisMonth");

    // Must stay the same day as now in the test function, since the expected values are worked out
    // for it.
    const QDate today(2026, 3, 15);
    QTest::newRow("today") << lineOn(today) << true << true;
    QTest::newRow("today with one-digit day and month")
        << line("So.", "15.3.2026", "00:00:01") << true << true;
    QTest::newRow("earlier this month") << lineOn(QDate(2026, 3, 1)) << false << true;
    QTest::newRow("this month a year ago") << lineOn(QDate(2025, 3, 15)) << false << false;
    QTest::newRow("last month") << lineOn(QDate(2026, 2, 28)) << false << false;
    // The whole row has to convert: with a bad duration a row of today is in neither selection.
    QTest::newRow("today, duration bad") << line("So.", dateText(today, German), "later") << false << false;
}

void TestLogTable::quickSelectionsTakeConvertedDates()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, today);
    QFETCH(bool, thisMonth);
    const LogTable table = load(bytes);
    const QDate now(2026, 3, 15);
    QCOMPARE(isDatedOn(table.row(0), now), today);
    QCOMPARE(isInMonthOf(table.row(0), now), thisMonth);
}

void TestLogTable::runsCoverConsecutiveMatchingRows()
{
    // A line without any semicolon is all comment, so each letter is found in column 5.
    const LogTable table = load("a\nb\nb\na\nb\na\na\nb");
    const QList<RowRun> runs =
        table.runsWhere([](const LogRow& r) { return r.text(5) == QLatin1String("b"); });
    // Runs give the first and last row, counted from 0 and both included. The last one ends with
    // the table, with no other row after it to close it.
    QCOMPARE(runs, QList<RowRun>({{1, 2}, {4, 4}, {7, 7}}));
}

void TestLogTable::summarySumsDurationsAndBegunMinutes_data()
{
    QTest::addColumn<QStringList>("durations");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("minutes");

    QTest::newRow("nothing") << QStringList{} << "Markiert: 00:00:00, 0 Einträge"
                             << "angefangene Minuten: 0";
    QTest::newRow("one row") << QStringList{"00:10:30"} << "Markiert: 00:10:30, 1 Eintrag"
                             << "angefangene Minuten: 11";
    // The begun minutes are the whole minutes of the sum plus one for each counted row: 60 seconds
    // give 1, plus 2 rows makes 3. Rounding each row up by itself would give 2. Likewise 00:10:30
    // gives 10 + 1 = 11.
    QTest::newRow("two half minutes")
        << QStringList{"00:00:30", "00:00:30"} << "Markiert: 00:01:00, 2 Einträge"
        << "angefangene Minuten: 3";
    // Hours run on past 24 instead of wrapping to 06:00:00. 1800 minutes plus 2 rows are 1802,
    // shown with the German thousands dot.
    QTest::newRow("30 hours keep their day")
        << QStringList{"15:00:00", "15:00:00"} << "Markiert: 30:00:00, 2 Einträge"
        << "angefangene Minuten: 1.802";
    QTest::newRow("one row of more than a day") << QStringList{"25:00:00"} << "Markiert: 25:00:00, 1 Eintrag"
                                                << "angefangene Minuten: 1.501";
    // 72,000 minutes plus 2 rows; an unsigned 16-bit number would end at 65,535.
    QTest::newRow("minutes past 16 bits")
        << QStringList{"1100:00:00", "100:00:00"} << "Markiert: 1200:00:00, 2 Einträge"
        << "angefangene Minuten: 72.002";
    QTest::newRow("a bad row is left out")
        << QStringList{"00:10:30", "kaputt"} << "Markiert: 00:10:30, 1 Eintrag"
        << "angefangene Minuten: 11";
    QTest::newRow("only bad rows") << QStringList{"kaputt"} << "Markiert: 00:00:00, 0 Einträge"
                                   << "angefangene Minuten: 0";
}

void TestLogTable::summarySumsDurationsAndBegunMinutes()
{
    QFETCH(QStringList, durations);
    QFETCH(QString, mark);
    QFETCH(QString, minutes);
    QByteArray bytes;
    for (const QString& duration : durations) {
        bytes += lineOn(QDate(2026, 3, 15), duration);
    }
    // The added hour of 16 March lies outside the selection and would show in both texts if it
    // were summed.
    const LogTable table = load(bytes + lineOn(QDate(2026, 3, 16), "01:00:00"));
    // Without durations the run would go from 0 to -1, so an empty selection is given as no run at
    // all.
    const QList<RowRun> selected =
        durations.isEmpty() ? QList<RowRun>{} : QList<RowRun>{{0, int(durations.size()) - 1}};
    const SelectionSummary summary = summarizeSelection(table, selected);
    QCOMPARE(summary.mark, mark);
    QCOMPARE(summary.minutes, minutes);
}

void TestLogTable::rowInSeveralRunsCountsOnce()
{
    const LogTable table =
        load(lineOn(QDate(2026, 3, 15), "00:10:00") + lineOn(QDate(2026, 3, 15), "00:20:00"));
    // Row 1 lies in both runs. Counted twice it would give 00:50:00 and 3 entries.
    const SelectionSummary summary = summarizeSelection(table, {{0, 1}, {1, 1}});
    QCOMPARE(summary.mark, QStringLiteral("Markiert: 00:30:00, 2 Einträge"));
}

void TestLogTable::modelSortKeepsSelectedRowsSelected()
{
    LogTableModel model;
    // Watches the model's signals and indexes from here on and reports a broken model rule as a
    // test failure, so it has to be attached before the table is set.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setTable(load(line("Mo.", "1", "c") + line("Mo.", "2", "a") + line("Mo.", "3", "b")));
    // Qt's selections hold persistent indexes, so this one stands for a selected row: if it
    // follows its row through the sort, the selection does too.
    const QPersistentModelIndex second(model.index(1, 4));
    QCOMPARE(second.data().toString(), QStringLiteral("a"));

    model.sortRows(4, -1);
    QCOMPARE(model.index(0, 4).data().toString(), QStringLiteral("c"));
    // Descending gives c, b, a, so the row with "a" moves from 1 to 2 and the index has to move
    // with it.
    QCOMPARE(second.row(), 2);
    QCOMPARE(second.column(), 4);
    QCOMPARE(second.data().toString(), QStringLiteral("a"));
    QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Dauer"));
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
}

void TestLogTable::aLineTooLongIsShownCut()
{
    // Makes the line longer than MaxLine however large that is, with the excess in the comment,
    // behind the fields that must stay readable.
    const QByteArray comment(FollowedFile::MaxLine * 2, 'x');
    const LogTable table = load("So.;10.04.2005;20:15:02;21:03:40;00:48:38;DFÜ: " + comment +
                                "\r\nSo.;10.04.2005;22:00:00;22:00:01;00:00:01;manuell\r\n");
    QCOMPARE(table.size(), 2);
    QCOMPARE(table.text(0, 4), QStringLiteral("00:48:38"));
    // "DFÜ: " has 5 characters, and 251 more make 256, followed by the ellipsis. The row after it
    // shows that reading goes on at the next line.
    QCOMPARE(table.text(0, 5), QStringLiteral("DFÜ: ") + QString(251, u'x') + u'…');
    QCOMPARE(table.text(1, 5), QStringLiteral("manuell"));
}

QTEST_GUILESS_MAIN(TestLogTable)
#include "tst_logtable.moc"
