/*
 * Checks how VolumeTotals adds up the received and sent counts of a semicolon-separated volume
 * file per span of days, and which lines it reports as junk. Each test writes a real file into its
 * own ProgramDir, asks amounts() for spans and compares both the sums and the messages collected
 * by RecordingMessages. Tests of a first reading go through readingOf(), which builds everything
 * anew. Tests of a growing file keep one VolumeTotals over several amounts() calls, because what
 * was already read and reported lives in that object.
 */
#include "core/FollowedFile.h"
#include "core/volume/VolumeTotals.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"

#include <QTest>

namespace {

const QString Format = QStringLiteral("dd.MM.yyyy");
// Both ends belong to the span: lines of 01.12. and of 31.12. are expected in its sum, while one
// of 30.11. is not.
const VolumeTotals::Span December{QDate(2026, 12, 1), QDate(2026, 12, 31)};

void appendFile(const QString& path, const QByteArray& bytes)
{
    // The file is closed when f goes out of scope, so the bytes are written out before the caller
    // asks for amounts again.
    QFile f(path);
    QVERIFY(f.open(QIODevice::Append));
    QCOMPARE(f.write(bytes), bytes.size());
}

// What a first reading of a volume file of `contents` gives for `spans`, and what it reported.
std::pair<std::vector<Volume>, QStringList> readingOf(const QByteArray& contents,
                                                      const std::vector<VolumeTotals::Span>& spans)
{
    ProgramDir dir;
    const QString path = dir.file("zvl.vol");
    writeFile(path, contents);
    RecordingMessages messages;
    TestClock clock;
    VolumeTotals totals(path, messages, Format, &clock);
    // The braces evaluate from left to right, so amounts() has read the file before the errors are
    // copied. With the two swapped, the list would be taken before any line was read.
    return {totals.amounts(spans), messages.errors};
}

} // namespace

class TestVolumeTotals : public QObject
{
    Q_OBJECT

private slots:
    void oddLinesCountOrAreBad_data();
    void oddLinesCountOrAreBad();
    void everySpanOfManyDaysSumsItsDays();
    void junkIsReportedOncePerChangeOfTheJunk();
    void aLineTooLongIsSkippedAndReportedOnce();
};

void TestVolumeTotals::oddLinesCountOrAreBad_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("bad");
    QTest::addColumn<Volume>("volume");

    // The rows append the two counts to this date and time. The volume column is what the line
    // adds to 31.12.2026, and a bad line adds nothing, not even a count of it that is well formed.
    const QByteArray day = "31.12.2026;10:00:00;";
    QTest::newRow("plain") << day + "1;2" << false << Volume{1, 2};
    QTest::newRow("no Startzeit") << QByteArray("31.12.2026;;7;8") << false << Volume{7, 8};
    QTest::newRow("any Startzeit") << QByteArray("31.12.2026;Müll;7;8") << false << Volume{7, 8};
    QTest::newRow("zeros") << day + "0;00" << false << Volume{0, 0};
    QTest::newRow("8 and 9 digits") << day + "12345678;123456789" << false << Volume{12345678, 123456789};
    QTest::newRow("16 and 17 digits")
        << day + "1234567890123456;12345678901234567" << false << Volume{1234567890123456, 12345678901234567};
    QTest::newRow("18 digits") << day + "999999999999999999;000000000000000001" << false
                               << Volume{999999999999999999, 1};
    // The limit is the number of digits, not the value: 10^18 would fit a signed 64-bit integer,
    // and the next row's nineteen zeros are just 0, yet both are bad.
    QTest::newRow("19 digits") << day + "1000000000000000000;1" << true << Volume{};
    QTest::newRow("19 zeros") << day + "1;0000000000000000000" << true << Volume{};
    QTest::newRow("empty count") << day + ";2" << true << Volume{};
    QTest::newRow("empty last count") << day + "1;" << true << Volume{};
    // '/' (0x2f) and ':' (0x3a) are the direct neighbours of the digits 0x30 to 0x39, and 0xb9 is
    // '9' with its top bit set. Each byte is tried inside a short count, inside one of 14
    // characters and in front of eight digits.
    for (const char c : {'/', ':', '?', ' ', '+', '-', 'a', '\t', '\x80', '\xb9', '\xff', '\0'}) {
        const QByteArray odd(1, c);
        // The cast to unsigned char comes first because a signed char such as '\x80' would
        // otherwise widen to 0xffffff80 in the row's name.
        QTest::addRow("0x%02x in a count", unsigned(static_cast<unsigned char>(c)))
            << day + "1" + odd + "2;3" << true << Volume{};
        QTest::addRow("0x%02x in a long count", unsigned(static_cast<unsigned char>(c)))
            << day + "1;123456789012" + odd + "4" << true << Volume{};
        QTest::addRow("0x%02x leading a count", unsigned(static_cast<unsigned char>(c)))
            << day + odd + "12345678;3" << true << Volume{};
    }
    // Even when one CR is taken off as part of the line end, at least one stays behind the last
    // count.
    QTest::newRow("CR in the line") << day + "1;2\r\r" << true << Volume{};
    QTest::newRow("three fields") << day + "1" << true << Volume{};
    QTest::newRow("five fields") << day + "1;2;3" << true << Volume{};
    QTest::newRow("separators only") << QByteArray(";;;") << true << Volume{};
    // A line of nothing but white space is no junk: it adds nothing and is not reported, like the
    // empty line below.
    QTest::newRow("blanks") << QByteArray(" \t \v\f") << false << Volume{};
    QTest::newRow("empty") << QByteArray() << false << Volume{};
    QTest::newRow("other day") << QByteArray("30.11.2026;10:00:00;5;5") << false << Volume{};
    QTest::newRow("no date") << QByteArray("31.13.2026;10:00:00;1;2") << true << Volume{};
    // Only the day's digits differ from the line before.
    QTest::newRow("day 32") << QByteArray("32.12.2026;10:00:00;1;2") << true << Volume{};
    QTest::newRow("day 00") << QByteArray("00.12.2026;10:00:00;1;2") << true << Volume{};
    // ':' follows '9' in ASCII, so a conversion that merely subtracts '0' would take it for 10 and
    // read day 40.
    QTest::newRow("colon in the day") << QByteArray("3:.12.2026;10:00:00;1;2") << true << Volume{};
    QTest::newRow("blank before the date") << QByteArray(" 31.12.2026;10:00:00;1;2") << false << Volume{1, 2};
    QTest::newRow("long line") << "31.12.2026;" + QByteArray(60, 'x') + ";1;2" << false << Volume{1, 2};
    QTest::newRow("long line, five fields")
        << "31.12.2026;" + QByteArray(60, 'x') + ";1;2;3" << true << Volume{};
    // The fixed parts are 11 bytes of date and separator, 4 bytes of ";1;2" and the CR, 16 in all.
    // With 48 bytes of filler the LF therefore stands at offset 64 from the start of the line. The
    // next two rows move it to 63 and 65.
    QTest::newRow("line end at 64") << "31.12.2026;" + QByteArray(64 - 16, 'x') + ";1;2" << false
                                    << Volume{1, 2};
    QTest::newRow("line end at 63") << "31.12.2026;" + QByteArray(63 - 16, 'x') + ";1;2" << false
                                    << Volume{1, 2};
    QTest::newRow("line end at 65") << "31.12.2026;" + QByteArray(65 - 16, 'x') + ";1;2" << false
                                    << Volume{1, 2};
    // Here 11 + 49 bytes put the second separator at offset 60, the third at 62 and the fourth,
    // which makes the line bad, at 64.
    QTest::newRow("4th separator at 64")
        << "31.12.2026;" + QByteArray(64 - 15, 'x') + ";1;2;3" << true << Volume{};
}

// Each line between good ones of other days, and as the last line without its line end: what it
// adds to December and whether it is told of.
void TestVolumeTotals::oddLinesCountOrAreBad()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, bad);
    QFETCH(Volume, volume);
    const QByteArray before = "30.12.2026;10:00:00;100;10\r\n", after = "01.12.2026;10:00:00;1000;1000\r\n";
    // times is how often the 01.12. line occurs in the contents. For the row "plain", December
    // must be 2101 and 2012 in the first contents (100 + 2 * 1000 + 1 and 10 + 2 * 1000 + 2), and
    // 1101 and 1012 in the second. A bad line must thus not stop the reading of the lines after
    // it.
    for (const auto& [contents, times] :
         {std::pair(before + line + "\r\n" + after + after, 2), std::pair(before + after + line, 1)}) {
        const auto [amounts, errors] =
            readingOf(contents, {December, {QDate(2026, 12, 31), QDate(2026, 12, 31)}});
        QCOMPARE(amounts.at(0),
                 (Volume{100 + times * 1000 + volume.received, 10 + times * 1000 + volume.sent}));
        // The neighbours lie on other days, so this span holds the tested line's share alone.
        QCOMPARE(amounts.at(1), volume);
        QCOMPARE(errors.size(), bad ? 1 : 0);
    }
}

// Three centuries of days, some met again later, and a day before all of them: each span sums
// its days wherever they are kept.
void TestVolumeTotals::everySpanOfManyDaysSumsItsDays()
{
    const QDate first(1900, 1, 1);
    constexpr qint64 Days = 100'000;
    const QList<qint64> again{0, 1, 170, 171, 50'000, 87'381, 87'382, Days - 1};
    QByteArray contents;
    // Day i receives i and sends 1, so a sum shows which days went into it, and its sent part
    // counts them.
    for (qint64 i = 0; i < Days; ++i) {
        contents +=
            first.addDays(i).toString(Format).toLatin1() + ";10:00:00;" + QByteArray::number(i) + ";1\n";
    }
    // The second line of a day adds 1,000,000,000 received and 0 sent, so losing it or counting it
    // twice changes the sum visibly.
    for (const qint64 i : again) {
        contents += first.addDays(i).toString(Format).toLatin1() + ";11:00:00;1000000000;0\n";
    }
    contents += first.addDays(-1).toString(Format).toLatin1() + ";11:00:00;5;5\n";
    // Spans are offsets from first, both ends included. {169, 172} must give 682 + 2,000,000,000
    // received and 4 sent, since 170 and 171 are met again. {Days, Days + 9} lies behind the last
    // day and must be zero. The first span receives 12,999,950,005, more than 32 bits hold.
    const QList<std::pair<qint64, qint64>> spans{{-1, Days - 1},     {-5, -1},         {0, 0},
                                                 {169, 172},         {170, 170},       {1, 87'381},
                                                 {87'382, Days + 3}, {60'000, 60'001}, {Days, Days + 9}};
    std::vector<VolumeTotals::Span> asked;
    for (const auto& [from, to] : spans) {
        asked.emplace_back(first.addDays(from), first.addDays(to));
    }
    const auto [amounts, errors] = readingOf(contents, asked);
    for (qsizetype k = 0; k < spans.size(); ++k) {
        const auto [from, to] = spans[k];
        Volume expected;
        // The loop is clamped to the days written by the first loop; the day before them has its
        // own line and is added below.
        for (qint64 i = std::max<qint64>(from, 0); i <= std::min(to, Days - 1); ++i) {
            expected += Volume{i + (again.contains(i) ? 1'000'000'000 : 0), 1};
        }
        if (from <= -1 && to >= -1) {
            expected += Volume{5, 5};
        }
        QCOMPARE(amounts.at(size_t(k)), expected);
    }
    QVERIFY(errors.isEmpty());
}

// The program appends a line each period: junk read before is not told of again, however the file
// is read; new junk is, alone.
void TestVolumeTotals::junkIsReportedOncePerChangeOfTheJunk()
{
    ProgramDir dir;
    const QString path = dir.file("zvl.vol");
    writeFile(path, "30.12.2026;10:00:00;100;10\r\nMüll\r\n");
    RecordingMessages messages;
    TestClock clock;
    VolumeTotals totals(path, messages, Format, &clock);
    QCOMPARE(totals.amounts({December}).front(), (Volume{100, 10}));
    QCOMPARE(messages.errors, QStringList{"'Müll' ist keine gültige Zeile der Volumendatei."});

    // Each round asks twice, once with a new line in the file and once after three more seconds
    // with the file unchanged. Neither may report the old junk again.
    for (int period = 0; period < 3; ++period) {
        appendFile(path, "30.12.2026;11:00:00;1;1\r\n");
        clock.advanceSecond();
        totals.amounts({December});
        clock.advanceMs(3000);
        totals.amounts({December});
    }
    QCOMPARE(messages.errors.size(), 1);

    appendFile(path, "30.12.2026;12:00:00;eins;1\r\n");
    // The three rounds added 1;1 each, hence 103 and 13; the line with "eins" adds nothing, not
    // even its valid second count.
    QCOMPARE(totals.amounts({December}).front(), (Volume{103, 13}));
    QCOMPARE(messages.errors.size(), 2);
    QCOMPARE(messages.errors.back(),
             "'30.12.2026;12:00:00;eins;1' ist keine gültige Zeile der Volumendatei.");

    // Read again from its start: the same junk, told of already.
    writeFile(path, "Müll\r\n30.12.2026;12:00:00;eins;1\r\n30.12.2026;10:00:00;7;7\r\n");
    // The new contents replace the old sums: 7 and 7, not 110 and 20.
    QCOMPARE(totals.amounts({December}).front(), (Volume{7, 7}));
    QCOMPARE(messages.errors.size(), 2);
}

void TestVolumeTotals::aLineTooLongIsSkippedAndReportedOnce()
{
    ProgramDir dir;
    const QString path = dir.file("zvl.vol");
    // The first count alone has MaxLine digits, so the whole line is longer than that. The lines
    // around it must still count: 100 + 1 and 10 + 1.
    writeFile(path, "30.12.2026;10:00:00;100;10\r\n30.12.2026;11:00:00;" +
                        QByteArray(FollowedFile::MaxLine, '1') + ";1\r\n30.12.2026;12:00:00;1;1\r\n");
    RecordingMessages messages;
    TestClock clock;
    VolumeTotals totals(path, messages, Format, &clock);
    QCOMPARE(totals.amounts({December}).front(), (Volume{101, 11}));
    appendFile(path, "30.12.2026;13:00:00;1;1\r\n");
    QCOMPARE(totals.amounts({December}).front(), (Volume{102, 12}));
    // Comparing the whole list proves that the second amounts() did not report the line again.
    // Lines are numbered from 1.
    QCOMPARE(messages.errors, QStringList{"Zeile 2 der Volumendatei ist zu lang und wird übergangen."});
}

QTEST_GUILESS_MAIN(TestVolumeTotals)
#include "tst_volumetotals.moc"
