/*
 * Checks two German texts, a count with dots between the thousands and the time left of an
 * allowance, which turns into "überschritten um" and the excess once more is used than allowed.
 */
#include "core/GermanNumbers.h"
#include "core/statistik/AllowanceLeft.h"

#include <QTest>

// Figures the Statistik window and the viewer write themselves.
class TestStatistikTexts : public QObject
{
    Q_OBJECT

private slots:
    void countsHaveGermanThousands_data();
    void countsHaveGermanThousands();
    void exceededAllowanceSaysByHowMuch_data();
    void exceededAllowanceSaysByHowMuch();
};

void TestStatistikTexts::countsHaveGermanThousands_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << qint64(0) << "0";
    QTest::newRow("below a thousand") << qint64(999) << "999";
    QTest::newRow("a month's minutes") << qint64(4606) << "4.606";
    QTest::newRow("a big sum") << qint64(72002) << "72.002";
    QTest::newRow("millions") << qint64(1234567) << "1.234.567";
}

void TestStatistikTexts::countsHaveGermanThousands()
{
    QFETCH(qint64, count);
    QFETCH(QString, text);
    // Whatever the regional settings: the texts are German.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // In the US locale set above, 4606 would read 4,606, so the dot shows that countText does not
    // follow the default locale.
    QCOMPARE(countText(count), text);
    // The default locale is process-wide; it is set to C for the tests that run next.
    QLocale::setDefault(QLocale::c());
}

void TestStatistikTexts::exceededAllowanceSaysByHowMuch_data()
{
    QTest::addColumn<qint64>("allowance");
    QTest::addColumn<qint64>("used");
    QTest::addColumn<QString>("text");
    QTest::newRow("time left") << qint64(30 * 3600) << qint64(18 * 3600) << "12:00:00";
    // Using an allowance up to its last second is not exceeding it: nothing left is still written
    // as a time.
    QTest::newRow("used up exactly") << qint64(30 * 3600) << qint64(30 * 3600) << "00:00:00";
    QTest::newRow("exceeded") << qint64(30 * 3600) << qint64(42 * 3600 + 47 * 60 + 44)
                              << "überschritten um 12:47:44";
    QTest::newRow("exceeded by a second") << qint64(60) << qint64(61) << "überschritten um 00:00:01";
    // Hours are not folded into days: 4570 hours used of 1 are an excess of 4569 hours.
    QTest::newRow("exceeded by days keeps its hours")
        << qint64(3600) << qint64(4570 * 3600) << "überschritten um 4569:00:00";
}

void TestStatistikTexts::exceededAllowanceSaysByHowMuch()
{
    QFETCH(qint64, allowance);
    QFETCH(qint64, used);
    QFETCH(QString, text);
    QCOMPARE(timeLeftText(allowance, used), text);
}

QTEST_GUILESS_MAIN(TestStatistikTexts)
#include "tst_statistiktexts.moc"
