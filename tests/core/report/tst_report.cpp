/*
 * Checks how a period log and its volume lines become report rows, how those rows are summed by
 * day and month, and how they are written as CSV and JSON. Log and Vol are the shared input:
 * rowsOf joins them through periodRows, and the tests pass the result on to groupRows,
 * ReportCsv::write or ReportJson::write. The expected figures follow from those lines, so changing
 * one of them changes the numbers in several tests.
 */
#include "core/report/ReportCsv.h"
#include "core/report/ReportJson.h"
#include "core/report/ReportRows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// The lines cover the cases the tests count on: a period over midnight, a comment holding the
// separator and quotes, a line that is no entry, a duration beyond 24 hours, and a period in the
// next month with an empty comment. "kaputt" still takes index 2 in the table, which
// selectedRowsInTheirOrder relies on.
const QByteArray Log = "Mo.;28.12.2026;23:30:00;00:30:00;1:00:00;=HYPERLINK(\"x\")\r\n"
                       "Di.;29.12.2026;10:00:00;10:00:30;0:00:30;Büro; Projekt \"A\"\r\n"
                       "kaputt\r\n"
                       "Mi.;30.12.2026;10:00:00;11:00:01;25:00:01;DFÜ: Telekom LTE\r\n"
                       "Do.;01.01.2027;09:00:00;09:01:00;0:01:00;\r\n";
// Pairs with the log by date and start time. The periods of 29.12. and 01.01. have no line here,
// so their rows must come out without a volume rather than with zero bytes.
const QByteArray Vol = "28.12.2026;23:30:00;1000;2000\r\n"
                       "30.12.2026;10:00:00;52428800;3145728\r\n"
                       "no volume line\r\n";

std::vector<ReportRow> rowsOf(const ReportRange& range, std::optional<qint64> price = std::nullopt)
{
    const LogTable table = LogTable::fromBytes(Log, WrittenDateFormat);
    // The empty second argument selects no particular rows, which periodRows takes as the whole
    // table; compare {3, 0, 2} in selectedRowsInTheirOrder.
    return periodRows(table, {}, VolumeIndex::fromBytes(Vol, WrittenDateFormat), range, price);
}

} // namespace

// The log's periods as report rows, their sums, and the CSV and JSON they are written as.
class TestReport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests. A slot's _data partner is called first and fills a
    // table, then the test runs once per row.
    void csvFieldIsMadeHarmlessAndQuoted_data();
    void csvFieldIsMadeHarmlessAndQuoted();
    void eurosHaveADecimalComma_data();
    void eurosHaveADecimalComma();
    void periodsInTheRangeWithTheirVolumeAndCost();
    void sumsPerDayAndMonth();
    void csvIsWhatAGermanSpreadsheetOpens();
    void jsonHasLocalIsoMomentsAcrossMidnightAndDays();
    void selectedRowsInTheirOrder();
    void volumeLinesPairByDateAndStartAndAddUp();
};

void TestReport::csvFieldIsMadeHarmlessAndQuoted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "DFÜ: Telekom"
                           << "DFÜ: Telekom";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("formula") << "=1+1"
                             << "'=1+1";
    QTest::newRow("plus") << "+49 123"
                          << "'+49 123";
    QTest::newRow("minus") << "-2"
                           << "'-2";
    QTest::newRow("at") << "@SUM(A1)"
                        << "'@SUM(A1)";
    QTest::newRow("tab") << "\tx"
                         << "'\tx";
    QTest::newRow("carriage return") << "\rx"
                                     << "\"'\rx\"";
    QTest::newRow("separator") << "a;b"
                               << "\"a;b\"";
    QTest::newRow("quotes doubled") << "sagt \"hi\""
                                    << "\"sagt \"\"hi\"\"\"";
    QTest::newRow("formula with separator") << "=A1;B1"
                                            << "\"'=A1;B1\"";
    QTest::newRow("inner equals") << "a=b"
                                  << "a=b";
}

void TestReport::csvFieldIsMadeHarmlessAndQuoted()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(ReportCsv::field(text), field);
}

void TestReport::eurosHaveADecimalComma_data()
{
    QTest::addColumn<qint64>("milliCent");
    QTest::addColumn<QString>("euros");
    // The casts matter: a value streamed into a row must have exactly the column's type, and a
    // plain 0 would be an int.
    QTest::newRow("nothing") << qint64(0) << "0,00";
    QTest::newRow("half a cent rounds up") << qint64(500) << "0,01";
    QTest::newRow("below half") << qint64(499) << "0,00";
    QTest::newRow("114 cent") << qint64(60 * 1900) << "1,14";
    // 123456789 thousandths of a cent are 123456.789 cents, which round to 123457 cents.
    QTest::newRow("thousands have no separator") << qint64(123456789) << "1234,57";
}

void TestReport::eurosHaveADecimalComma()
{
    QFETCH(qint64, milliCent);
    QFETCH(QString, euros);
    QCOMPARE(ReportCsv::euros(milliCent), euros);
}

void TestReport::periodsInTheRangeWithTheirVolumeAndCost()
{
    const auto rows = rowsOf({QDate(2026, 12, 28), QDate(2026, 12, 30)}, 1900);
    QCOMPARE(rows.size(), size_t(3));
    QCOMPARE(rows[0].date, QDate(2026, 12, 28));
    QCOMPARE(rows[0].volume, std::optional(Volume{1000, 2000}));
    QCOMPARE(rows[0].comment, QStringLiteral("=HYPERLINK(\"x\")"));
    QCOMPARE(rows[1].seconds, 30);
    QCOMPARE(rows[1].begunMinutes, 1);
    QCOMPARE(rows[1].volume, std::nullopt);
    QCOMPARE(rows[1].comment, QStringLiteral("Büro; Projekt \"A\""));
    QCOMPARE(rows[2].seconds, 90001);
    // 90001 seconds are 1500 minutes and one second, so 1501 minutes are begun and paid for.
    QCOMPARE(rows[2].begunMinutes, 1501);
    QCOMPARE(rows[2].costMilliCent, std::optional<qint64>(1501 * 1900));
    // An open range takes the whole log: five lines less the one that is no entry.
    QCOMPARE(rowsOf({}).size(), size_t(4));
    QCOMPARE(rowsOf({}).front().costMilliCent, std::nullopt);
}

void TestReport::sumsPerDayAndMonth()
{
    const auto months = groupRows(rowsOf({}, 1000), ReportGroup::Month);
    QCOMPARE(months.size(), size_t(2));
    QCOMPARE(months[0].date, QDate(2026, 12, 1));
    QCOMPARE(months[0].periods, 3);
    QCOMPARE(months[0].seconds, 3600 + 30 + 90001);
    // Begun minutes are rounded per period and then added: rounding the month's 93631 seconds once
    // would give 1561, not 1562.
    QCOMPARE(months[0].begunMinutes, 60 + 1 + 1501);
    QCOMPARE(months[0].duration, QStringLiteral("26:00:31"));
    // The period of 29.12. has no volume and adds nothing, but does not void the month's sum.
    // January, where no period has one, stays without a volume.
    QCOMPARE(months[0].volume, std::optional(Volume{1000 + 52428800, 2000 + 3145728}));
    QCOMPARE(months[0].costMilliCent, std::optional<qint64>((60 + 1 + 1501) * 1000));
    QCOMPARE(months[1].volume, std::nullopt);
    const auto days = groupRows(rowsOf({}), ReportGroup::Day);
    QCOMPARE(days.size(), size_t(4));
    QCOMPARE(days[3].date, QDate(2027, 1, 1));
}

void TestReport::csvIsWhatAGermanSpreadsheetOpens()
{
    const QByteArray csv =
        ReportCsv::write(rowsOf({QDate(2026, 12, 28), QDate(2026, 12, 29)}, 1900), ReportGroup::Period);
    // The byte order mark stands in a literal of its own: a hex escape takes as many hex digits as
    // follow and would swallow the "Da" of "Datum". The 0,02 of the second row is one begun minute
    // at 1.9 cents, rounded.
    QCOMPARE(csv,
             QByteArray(
                 "\xEF\xBB\xBF"
                 "Datum;Startzeit;Stoppzeit;Dauer (Sekunden);Dauer;Angefangene Minuten;Empfangen (Bytes);"
                 "Gesendet (Bytes);Kosten (€);Kommentar\r\n"
                 "28.12.2026;23:30:00;00:30:00;3600;1:00:00;60;1000;2000;1,14;\"'=HYPERLINK(\"\"x\"\")\"\r\n"
                 "29.12.2026;10:00:00;10:00:30;30;0:00:30;1;;;0,02;\"Büro; Projekt \"\"A\"\"\"\r\n"));
    const QByteArray months = ReportCsv::write(groupRows(rowsOf({}), ReportGroup::Month), ReportGroup::Month);
    // The line ends on both sides make this match a whole line. The cost after the last separator
    // is empty because rowsOf got no price.
    QVERIFY(months.contains("\r\n01.12.2026;3;93631;26:00:31;1562;52429800;3147728;\r\n"));
}

void TestReport::jsonHasLocalIsoMomentsAcrossMidnightAndDays()
{
    const QJsonObject report =
        QJsonDocument::fromJson(ReportJson::write(rowsOf({}, 1900), ReportGroup::Period)).object();
    QCOMPARE(report.value("version").toInt(), 1);
    const QJsonArray periods = report.value("periods").toArray();
    QCOMPARE(periods.size(), 4);
    QCOMPARE(periods[0]["start"].toString(), QStringLiteral("2026-12-28T23:30:00"));
    QCOMPARE(periods[0]["stop"].toString(), QStringLiteral("2026-12-29T00:30:00"));
    QCOMPARE(periods[0]["received"].toInteger(), 1000);
    QCOMPARE(periods[0]["cost"].toDouble(), 1.14);
    // isNull is false for a missing key, so the figure has to be there as an explicit null.
    QVERIFY(periods[1]["received"].isNull());
    // 10:00:00 plus 25:00:01 ends at 11:00:01 a day later; the two clock times alone would suggest
    // one hour.
    QCOMPARE(periods[2]["stop"].toString(), QStringLiteral("2026-12-31T11:00:01"));
    QCOMPARE(periods[2]["seconds"].toInteger(), 90001);
    QCOMPARE(periods[3]["comment"].toString(), QString());
}

void TestReport::selectedRowsInTheirOrder()
{
    const LogTable table = LogTable::fromBytes(Log, WrittenDateFormat);
    // The third line does not convert: a selected row that is no entry is left out.
    const auto rows =
        periodRows(table, {3, 0, 2}, VolumeIndex::fromBytes(Vol, WrittenDateFormat), {}, std::nullopt);
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows[0].date, QDate(2026, 12, 30));
    QCOMPARE(rows[1].date, QDate(2026, 12, 28));
}

void TestReport::volumeLinesPairByDateAndStartAndAddUp()
{
    // Out of order, one period twice, a one-digit day, a bad byte count, a line without its end.
    const VolumeIndex index = VolumeIndex::fromBytes("30.12.2026;10:00:00;5;6\r\n"
                                                     "1.12.2026;08:00:00;1;2\n"
                                                     "30.12.2026;10:00:00;10;20\r\n"
                                                     "29.12.2026;10:00:00;x;1\r\n"
                                                     "28.12.2026;23:59:59;7;8",
                                                     WrittenDateFormat);
    // The two lines of this start are added, 5 + 10 received and 6 + 20 sent, though another date
    // stands between them.
    QCOMPARE(index.find(QDate(2026, 12, 30), u"10:00:00"), std::optional(Volume{15, 26}));
    QCOMPARE(index.find(QDate(2026, 12, 1), u"08:00:00"), std::optional(Volume{1, 2}));
    QCOMPARE(index.find(QDate(2026, 12, 29), u"10:00:00"), std::nullopt);
    QCOMPARE(index.find(QDate(2026, 12, 28), u"23:59:59"), std::optional(Volume{7, 8}));
    QCOMPARE(index.find(QDate(2026, 12, 30), u"10:00:01"), std::nullopt);
    QCOMPARE(index.find(QDate(2026, 12, 30), u"kaputt"), std::nullopt);
}

QTEST_GUILESS_MAIN(TestReport)
#include "tst_report.moc"
