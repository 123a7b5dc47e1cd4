#include "core/DateTime.h"

#include <QTest>

#include <cstdlib>
#include <ctime>

// The program's day numbers against Qt's local calendar.
class TestDateTime : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theDayAloneIsTheDayOfTheLocalTime_data();
    void theDayAloneIsTheDayOfTheLocalTime();
};

void TestDateTime::initTestCase()
{
    // Days with an hour missing and an hour twice.
    qputenv("TZ", "Europe/Berlin");
    tzset();
}

void TestDateTime::theDayAloneIsTheDayOfTheLocalTime_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<int>("hours");
    QTest::newRow("before the epoch's day") << QDateTime(QDate(1899, 12, 28), QTime(0, 0)) << 96;
    QTest::newRow("summer time begins") << QDateTime(QDate(2026, 3, 28), QTime(0, 0)) << 72;
    QTest::newRow("summer time ends") << QDateTime(QDate(2026, 10, 24), QTime(0, 0)) << 72;
    QTest::newRow("the year's turn") << QDateTime(QDate(2026, 12, 31), QTime(0, 0)) << 48;
}

void TestDateTime::theDayAloneIsTheDayOfTheLocalTime()
{
    QFETCH(QDateTime, from);
    QFETCH(int, hours);
    const DateTime start = toDateTime(from);
    // Every 7 minutes and a second either side of each, so every rounding edge near midnight.
    for (qint64 s = 0; s <= qint64(hours) * 3600; s += 420) {
        for (const qint64 nudge : {-1, 0, 1}) {
            const DateTime moment = start + fromSeconds(s + nudge);
            QCOMPARE(toQDate(moment), toQDateTime(moment).date());
        }
    }
    // Fractions of a second round as the seconds do.
    QCOMPARE(toQDate(toDateTime(QDateTime(QDate(2026, 6, 1), QTime(0, 0))) - 0.4 / SecondsPerDay),
             QDate(2026, 6, 1));
    QCOMPARE(toQDate(toDateTime(QDateTime(QDate(2026, 6, 1), QTime(0, 0))) - 0.6 / SecondsPerDay),
             QDate(2026, 5, 31));
}

QTEST_GUILESS_MAIN(TestDateTime)
#include "tst_datetime.moc"
