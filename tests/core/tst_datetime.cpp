#include "core/DateTime.h"

#include <QTest>

#include <cstdlib>
#include <ctime>

// The day of a moment: the local time's conversion and the shortcut past it agree.
class TestDateTime : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dateOfIsTheDayOfTheLocalMoment_data();
    void dateOfIsTheDayOfTheLocalMoment();
    void dateOfAgreesAroundTheClockOnDaysThatMatter_data();
    void dateOfAgreesAroundTheClockOnDaysThatMatter();
};

void TestDateTime::initTestCase()
{
    // A zone with summer time, so that a moment in its gap and in its doubled hour is tried.
    qputenv("TZ", "Europe/Berlin");
    tzset();
}

void TestDateTime::dateOfIsTheDayOfTheLocalMoment_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QDate>("day");
    const auto row = [](const char* name, QDate date, QTime time, QDate day) {
        QTest::newRow(name) << QDateTime(date, time) << day;
    };
    row("the epoch", QDate(1899, 12, 30), QTime(0, 0), QDate(1899, 12, 30));
    row("before the epoch", QDate(1899, 12, 29), QTime(23, 59, 59), QDate(1899, 12, 29));
    row("long before it", QDate(1601, 1, 1), QTime(12, 0), QDate(1601, 1, 1));
    row("midnight", QDate(2026, 12, 31), QTime(0, 0), QDate(2026, 12, 31));
    row("the last second of a day", QDate(2026, 12, 30), QTime(23, 59, 59), QDate(2026, 12, 30));
    row("a leap day", QDate(2028, 2, 29), QTime(18, 30, 1), QDate(2028, 2, 29));
    row("the hour summer time skips", QDate(2026, 3, 29), QTime(2, 30), QDate(2026, 3, 29));
    row("the hour winter time repeats", QDate(2026, 10, 25), QTime(2, 30), QDate(2026, 10, 25));
    row("far ahead", QDate(9999, 12, 31), QTime(23, 59, 59), QDate(9999, 12, 31));
}

void TestDateTime::dateOfIsTheDayOfTheLocalMoment()
{
    QFETCH(QDateTime, moment);
    QFETCH(QDate, day);
    const DateTime at = toDateTime(moment);
    QCOMPARE(dateOf(at), day);
    QCOMPARE(dateOf(at), toQDateTime(at).date());
    // Half a second rounds to the next second, as toSeconds does: the last one ends in the next day.
    const DateTime late = at + fromSeconds(1) / 2;
    QCOMPARE(dateOf(late), toQDateTime(late).date());
}

void TestDateTime::dateOfAgreesAroundTheClockOnDaysThatMatter_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<int>("hours");
    QTest::newRow("before the epoch's day") << QDateTime(QDate(1899, 12, 28), QTime(0, 0)) << 96;
    QTest::newRow("summer time begins") << QDateTime(QDate(2026, 3, 28), QTime(0, 0)) << 72;
    QTest::newRow("summer time ends") << QDateTime(QDate(2026, 10, 24), QTime(0, 0)) << 72;
    QTest::newRow("the year's turn") << QDateTime(QDate(2026, 12, 31), QTime(0, 0)) << 48;
}

void TestDateTime::dateOfAgreesAroundTheClockOnDaysThatMatter()
{
    QFETCH(QDateTime, from);
    QFETCH(int, hours);
    const DateTime start = toDateTime(from);
    // Every 7 minutes and a second either side of each, so every rounding edge near midnight.
    for (qint64 s = 0; s <= qint64(hours) * 3600; s += 420) {
        for (const qint64 nudge : {-1, 0, 1}) {
            const DateTime moment = start + fromSeconds(s + nudge);
            QCOMPARE(dateOf(moment), toQDateTime(moment).date());
        }
    }
}

QTEST_GUILESS_MAIN(TestDateTime)
#include "tst_datetime.moc"
