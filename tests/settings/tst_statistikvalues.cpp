/*
 * Checks how the statistics settings are read from text, written back, and turned into the lines
 * of a month summary. Two of the tests are table-driven: QTest runs the function ending in _data
 * first, then calls its partner once per row, with the columns fetched by name. Times are held in
 * minutes and prices in thousandths of a cent, so the parsers and formatters deal in whole
 * numbers. The slots share no state, so each can run alone.
 */
#include "core/statistik/MonthSummary.h"
#include "settings/StatistikSection.h"

#include <QTest>

using OptionalValue = std::optional<qint64>;
// Lets the optional be a column type of the table, so that addColumn, the row data and QFETCH
// agree on it.
Q_DECLARE_METATYPE(OptionalValue)

class TestStatistikValues : public QObject
{
    Q_OBJECT

private slots:
    void valuesAreReadOrRefused_data();
    void valuesAreReadOrRefused();
    void valuesWrittenReadBack();
    void costIsBegunMinutesTimesThePrice_data();
    void costIsBegunMinutesTimesThePrice();
    void summaryShowsOnlyWhatIsSet();
    void monthLabelsAreGerman();
};

// One table serves seven parsers; the key column picks the parser and the value column holds its
// expected result. The rows sit in pairs around each limit, so moving a limit means changing both
// of its neighbours.
void TestStatistikValues::valuesAreReadOrRefused_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptionalValue>("value");

    // An empty optional means the text is refused. That differs from 0, which is a valid result
    // for a price, a used time and a used volume.
    const OptionalValue none;
    // The text is hours and minutes: 30 * 60 + 0 = 1800 minutes.
    QTest::newRow("allowance") << "allowance"
                               << "30:00" << OptionalValue(1800);
    QTest::newRow("allowance with minutes, spaced") << "allowance"
                                                    << " 1:05 " << OptionalValue(65);
    // The limit is a month of 31 days, 31 * 24 = 744 hours or 44640 minutes, and the limit itself
    // is accepted; one minute more is refused.
    QTest::newRow("allowance of a whole month") << "allowance"
                                                << "744:00" << OptionalValue(744 * 60);
    QTest::newRow("allowance longer than a month") << "allowance"
                                                   << "744:01" << none;
    QTest::newRow("allowance of nothing") << "allowance"
                                          << "0:00" << none;
    QTest::newRow("allowance minutes past 59") << "allowance"
                                               << "1:60" << none;
    QTest::newRow("allowance without minutes") << "allowance"
                                               << "30" << none;
    QTest::newRow("allowance negative") << "allowance"
                                        << "-1:00" << none;
    QTest::newRow("share") << "share"
                           << "80" << OptionalValue(80);
    QTest::newRow("share 100") << "share"
                               << "100" << OptionalValue(100);
    QTest::newRow("share 0") << "share"
                             << "0" << none;
    QTest::newRow("share past 100") << "share"
                                    << "101" << none;
    QTest::newRow("share as text") << "share"
                                   << "achtzig" << none;
    QTest::newRow("price whole") << "price"
                                 << "2" << OptionalValue(2000);
    QTest::newRow("price with point") << "price"
                                      << "1.9" << OptionalValue(1900);
    // A comma works as the decimal sign as well as a point. 0,125 ct is 125 thousandths of a cent.
    QTest::newRow("price with comma") << "price"
                                      << "0,125" << OptionalValue(125);
    QTest::newRow("price free") << "price"
                                << "0" << OptionalValue(0);
    // A fourth decimal is finer than a thousandth of a cent, so the text is refused rather than
    // rounded.
    QTest::newRow("price with four decimals") << "price"
                                              << "0.1234" << none;
    QTest::newRow("price negative") << "price"
                                    << "-1" << none;
    QTest::newRow("price with unit") << "price"
                                     << "2 ct" << none;
    QTest::newRow("volume") << "volume"
                            << " 10000 " << OptionalValue(10000);
    // The number counts megabytes: 10^9 of them make 10^15 bytes, the largest volume accepted.
    QTest::newRow("volume of a petabyte") << "volume"
                                          << "1000000000" << OptionalValue(1'000'000'000);
    QTest::newRow("volume past a petabyte") << "volume"
                                            << "1000000001" << none;
    QTest::newRow("volume of nothing") << "volume"
                                       << "0" << none;
    QTest::newRow("volume with unit") << "volume"
                                      << "10 GB" << none;
    QTest::newRow("volume with decimals") << "volume"
                                          << "10,5" << none;
    QTest::newRow("cycle day 1") << "cycle"
                                 << "1" << OptionalValue(1);
    QTest::newRow("cycle day 28") << "cycle"
                                  << " 28 " << OptionalValue(28);
    // Days 1 to 28 exist even in a February without a leap day, so a cycle can begin on such a day
    // in any month.
    QTest::newRow("cycle day 29: not every month has it") << "cycle"
                                                          << "29" << none;
    QTest::newRow("cycle day 0") << "cycle"
                                 << "0" << none;
    QTest::newRow("cycle day as a date") << "cycle"
                                         << "15." << none;
    QTest::newRow("used time") << "used time"
                               << "01:20" << OptionalValue(80);
    // Nothing used yet is a valid state, whereas an allowance of 0:00 is refused above. The upper
    // limit of 744 hours is the same for both.
    QTest::newRow("used time of nothing") << "used time"
                                          << "0:00" << OptionalValue(0);
    QTest::newRow("used time past a month") << "used time"
                                            << "744:01" << none;
    QTest::newRow("used time in minutes") << "used time"
                                          << "80" << none;
    QTest::newRow("used volume") << "used mb"
                                 << "350" << OptionalValue(350);
    QTest::newRow("used volume of nothing") << "used mb"
                                            << "0" << OptionalValue(0);
    QTest::newRow("used volume negative") << "used mb"
                                          << "-1" << none;
}

void TestStatistikValues::valuesAreReadOrRefused()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(OptionalValue, value);
    OptionalValue got;
    if (key == QLatin1String("allowance")) {
        got = allowanceFromText(text);
    } else if (key == QLatin1String("share")) {
        // The result is unwrapped and wrapped again, because QCOMPARE needs the same type on both
        // sides; an empty result stays empty.
        const auto share = warnPercentFromText(text);
        got = share ? OptionalValue(*share) : std::nullopt;
    } else if (key == QLatin1String("volume")) {
        got = volumeFromText(text);
    } else if (key == QLatin1String("cycle")) {
        const auto day = cycleDayFromText(text);
        got = day ? OptionalValue(*day) : std::nullopt;
    } else if (key == QLatin1String("used time")) {
        got = usedTimeFromText(text);
    } else if (key == QLatin1String("used mb")) {
        got = usedVolumeFromText(text);
    } else {
        // Rows with the key "price" end here, and so would any key not named above. A new kind of
        // row needs its own branch, or its text is parsed as a price.
        got = priceFromText(text);
    }
    QCOMPARE(got, value);
}

void TestStatistikValues::valuesWrittenReadBack()
{
    // The values lie on both sides of the full hour (59 and 60) and at both ends of the accepted
    // range (1 and 744 * 60). 1805 has a minutes part below ten, which must be written with a
    // leading nought.
    for (const qint64 minutes : {1LL, 59LL, 60LL, 1805LL, 744LL * 60}) {
        QCOMPARE(allowanceFromText(allowanceText(minutes)), OptionalValue(minutes));
    }
    QCOMPARE(allowanceText(1805), QStringLiteral("30:05"));
    // 1 is the smallest step, 0.001 ct, and 123456 uses all three decimals, 123.456 ct. A
    // formatter that lost a decimal would fail here.
    for (const qint64 price : {0LL, 1LL, 10LL, 1900LL, 2000LL, 123456LL}) {
        QCOMPARE(priceFromText(priceText(price)), OptionalValue(price));
    }
    // Trailing noughts are dropped, and so is the point when nothing follows it. The point is
    // written even though a comma can be read too.
    QCOMPARE(priceText(1900), QStringLiteral("1.9"));
    QCOMPARE(priceText(2000), QStringLiteral("2"));
}

// The cost in cents is minutes * price / 1000, rounded to a whole cent and shown in euros the
// German way. For the first row, 100 * 1900 = 190000 thousandths, which is 190 ct or 1,90 €.
void TestStatistikValues::costIsBegunMinutesTimesThePrice_data()
{
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<qint64>("price");
    QTest::addColumn<QString>("cost");
    QTest::newRow("1.9 ct") << 100LL << 1900LL << QStringLiteral("1,90 €");
    // 3 * 1234 = 3702 thousandths, or 3.702 ct, becomes 4 ct. Rounding each minute to 1 ct first
    // would give 3 ct.
    QTest::newRow("rounded to the cent") << 3LL << 1234LL << QStringLiteral("0,04 €");
    QTest::newRow("half a cent rounds up") << 1LL << 500LL << QStringLiteral("0,01 €");
    QTest::newRow("thousands") << 200000LL << 1000LL << QStringLiteral("2.000,00 €");
    QTest::newRow("nothing") << 0LL << 1900LL << QStringLiteral("0,00 €");
}

void TestStatistikValues::costIsBegunMinutesTimesThePrice()
{
    QFETCH(qint64, minutes);
    QFETCH(qint64, price);
    // QTEST takes the expected text from the "cost" column of the current row, so that column
    // needs no QFETCH.
    QTEST(costText(minutes, price), "cost");
}

void TestStatistikValues::summaryShowsOnlyWhatIsSet()
{
    // The bar holds the first and last day, then the seconds online and the begun minutes.
    // 41:07:12 rounded up would be 2468 minutes, not 2475, so the summary must take the minutes
    // from the bar and not work them out from the time.
    const HistoryBar month{QDate(2026, 12, 1), QDate(2026, 12, 31), {41 * 3600 + 7 * 60 + 12, 2475}};
    const MonthSummary bare = summarize(QStringLiteral("akt. Monat"), month, StatistikSettings{});
    QCOMPARE(bare.title, QStringLiteral("akt. Monat: Dez 2026"));
    QCOMPARE(bare.onlineTime, QStringLiteral("41:07:12"));
    QCOMPARE(bare.begunMinutes, QStringLiteral("2.475"));
    // With default settings these texts stay empty, which is how the summary says that a line has
    // nothing to show.
    QVERIFY(bare.allowance.isEmpty() && bare.timeLeft.isEmpty() && bare.cost.isEmpty());

    StatistikSettings set;
    // 60 hours less 41:07:12 leave 18:52:48. The cost is 2475 * 1900 = 4702500 thousandths, or
    // 4702.5 ct, and the half cent rounds up to 47,03 €.
    set.allowanceMinutes = 60 * 60;
    set.priceMilliCent = 1900;
    const MonthSummary full = summarize(QStringLiteral("akt. Monat"), month, set);
    QCOMPARE(full.allowance, QStringLiteral("60:00:00"));
    QCOMPARE(full.timeLeft, QStringLiteral("18:52:48"));
    QCOMPARE(full.cost, QStringLiteral("47,03 €"));

    // One hour is allowed, so 41:07:12 exceeds it by 40:07:12.
    set.allowanceMinutes = 60;
    // Exceeded: by how much, not a bare nought.
    QCOMPARE(summarize(QStringLiteral("Vormonat"), month, set).timeLeft,
             QStringLiteral("überschritten um 40:07:12"));
}

// The day within the month has no effect on the label: a first, a 30th and a last day are tried.
void TestStatistikValues::monthLabelsAreGerman()
{
    QCOMPARE(monthLabel(QDate(2026, 12, 30)), QStringLiteral("Dez 2026"));
    QCOMPARE(monthLabel(QDate(2027, 3, 1)), QStringLiteral("Mär 2027"));
    QCOMPARE(monthLabel(QDate(2027, 5, 31)), QStringLiteral("Mai 2027"));
}

// The main function creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestStatistikValues)
#include "tst_statistikvalues.moc"
