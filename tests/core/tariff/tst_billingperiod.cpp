/*
 * Checks how a day and a cycle day determine a billing period, how periods follow one another, how
 * they are written out, and how use so far is projected to a period's end. The table-driven tests
 * get their rows from the function of the same name ending in _data, which Qt Test runs first. One
 * test instead walks through consecutive days and carries the last period along to compare
 * neighbours. The pace rows all share one fixed period, so only the moment, the use and the
 * allowance vary.
 */
#include "core/tariff/BillingPeriod.h"
#include "core/tariff/Pace.h"

#include <QTest>

namespace {

constexpr qint64 Hour = 3600;
constexpr qint64 GB = 1'000'000'000;
// Both ends are inclusive: the 14th of January still belongs to the period.
const BillingPeriod December15{QDate(2026, 12, 15), QDate(2027, 1, 14)};

// Hour 0 is the very start of the day, so at(2026, 12, 20) lies exactly five whole days after the
// 15th began.
QDateTime at(int y, int m, int d, int h = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

} // namespace

using OptionalAmount = std::optional<qint64>;
using OptionalDate = std::optional<QDate>;

class TestBillingPeriod : public QObject
{
    Q_OBJECT

private slots:
    void periodHoldingADay_data();
    void periodHoldingADay();
    void periodsOfEveryCycleDayTileTheYearsWithoutGapOrOverlap();
    void periodIsNamedByItsFirstAndLastDay();
    void paceToThePeriodsEnd_data();
    void paceToThePeriodsEnd();
};

void TestBillingPeriod::periodHoldingADay_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("cycleDay");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");

    QTest::newRow("1: the calendar month")
        << QDate(2026, 12, 30) << 1 << QDate(2026, 12, 1) << QDate(2026, 12, 31);
    QTest::newRow("1: February of a leap year")
        << QDate(2028, 2, 10) << 1 << QDate(2028, 2, 1) << QDate(2028, 2, 29);
    QTest::newRow("15: across the year's turn")
        << QDate(2026, 12, 20) << 15 << QDate(2026, 12, 15) << QDate(2027, 1, 14);
    QTest::newRow("15: its last day")
        << QDate(2027, 1, 14) << 15 << QDate(2026, 12, 15) << QDate(2027, 1, 14);
    // A day of the month below the cycle day belongs to the period begun in the month before: 14 <
    // 15, so it starts on 15.11.
    QTest::newRow("15: the day before it begins")
        << QDate(2026, 12, 14) << 15 << QDate(2026, 11, 15) << QDate(2026, 12, 14);
    QTest::newRow("15: January into February")
        << QDate(2027, 2, 1) << 15 << QDate(2027, 1, 15) << QDate(2027, 2, 14);
    QTest::newRow("28: February of a common year, before")
        << QDate(2027, 2, 27) << 28 << QDate(2027, 1, 28) << QDate(2027, 2, 27);
    QTest::newRow("28: February of a common year, on it")
        << QDate(2027, 2, 28) << 28 << QDate(2027, 2, 28) << QDate(2027, 3, 27);
    QTest::newRow("28: March's first day")
        << QDate(2027, 3, 1) << 28 << QDate(2027, 2, 28) << QDate(2027, 3, 27);
    // The leap day is the second day of a period begun on the 28th; it neither starts one nor ends
    // the one before.
    QTest::newRow("28: the 29th of a leap February")
        << QDate(2028, 2, 29) << 28 << QDate(2028, 2, 28) << QDate(2028, 3, 27);
    QTest::newRow("28: the year's turn")
        << QDate(2027, 1, 1) << 28 << QDate(2026, 12, 28) << QDate(2027, 1, 27);
    // A cycle day outside 1 to 28 falls back to 1 and is not clamped to the nearest bound: 29
    // gives the calendar month, not a period from the 28th.
    QTest::newRow("0 counts as 1") << QDate(2026, 12, 30) << 0 << QDate(2026, 12, 1) << QDate(2026, 12, 31);
    QTest::newRow("29 counts as 1") << QDate(2026, 12, 30) << 29 << QDate(2026, 12, 1) << QDate(2026, 12, 31);
}

void TestBillingPeriod::periodHoldingADay()
{
    QFETCH(QDate, day);
    QFETCH(int, cycleDay);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    const BillingPeriod period = BillingPeriod::containing(day, cycleDay);
    QCOMPARE(period.first, first);
    QCOMPARE(period.last, last);
    QVERIFY(period.contains(day));
    // daysTo counts steps between dates, so the inclusive length is one more: 15.12. to 14.01. is
    // 30 steps, 31 days.
    QCOMPARE(period.days(), int(first.daysTo(last)) + 1);
}

// Day by day over four years, each cycle day: the period of a day holds it and begins on the
// cycle day, and the period of the day before a period's first day is its previous one.
void TestBillingPeriod::periodsOfEveryCycleDayTileTheYearsWithoutGapOrOverlap()
{
    for (int cycle = BillingPeriod::FirstCycleDay; cycle <= BillingPeriod::LastCycleDay; ++cycle) {
        // Seeded with the day before the loop starts, so a period beginning on 1.1.2026, as with
        // cycle day 1, is already compared with its predecessor.
        BillingPeriod before = BillingPeriod::containing(QDate(2025, 12, 31), cycle);
        for (QDate day(2026, 1, 1); day.year() < 2030; day = day.addDays(1)) {
            const BillingPeriod period = BillingPeriod::containing(day, cycle);
            QVERIFY2(period.contains(day) && period.first.day() == cycle,
                     qPrintable(QStringLiteral("%1, %2").arg(day.toString(Qt::ISODate)).arg(cycle)));
            // The period may change only on its own first day. A gap, an overlap or a late switch
            // fails one of these three comparisons.
            if (period != before) {
                QCOMPARE(period.first, day);
                QCOMPARE(period.previous(), before);
                QCOMPARE(before.last.addDays(1), day);
            }
            before = period;
        }
    }
}

void TestBillingPeriod::periodIsNamedByItsFirstAndLastDay()
{
    QCOMPARE(December15.text(), QStringLiteral("15.12.2026 – 14.01.2027"));
    QCOMPARE(dayMonthText(December15.last), QStringLiteral("14.01."));
}

// The period 15.12.2026 – 14.01.2027 (31 days).
void TestBillingPeriod::paceToThePeriodsEnd_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<qint64>("used");
    QTest::addColumn<OptionalAmount>("allowance");
    QTest::addColumn<OptionalAmount>("forecast");
    QTest::addColumn<int>("daysLeft");
    QTest::addColumn<OptionalAmount>("daily");
    QTest::addColumn<OptionalDate>("runsOut");
    QTest::addColumn<bool>("settled");

    // No time has passed, so there is no rate to project from, yet the daily budget exists: 31
    // hours over 31 days.
    QTest::newRow("first moment: no forecast yet")
        << at(2026, 12, 15) << qint64(0) << OptionalAmount(31 * Hour) << OptionalAmount() << 31
        << OptionalAmount(Hour) << OptionalDate() << false;
    QTest::newRow("first day, half of it passed")
        << at(2026, 12, 15, 12) << Hour << OptionalAmount(60 * Hour) << OptionalAmount(62 * Hour) << 31
        << OptionalAmount(59 * Hour / 31) << OptionalDate(QDate(2027, 1, 14)) << false;
    // 30 hours in 30.5 days project to 108000 * 31 / 30.5 = 109770 whole seconds. The allowance
    // would last 61 days, so the run-out date may lie beyond the period's end.
    QTest::newRow("last day at noon")
        << at(2027, 1, 14, 12) << 30 * Hour << OptionalAmount(60 * Hour) << OptionalAmount(109770) << 1
        << OptionalAmount(30 * Hour) << OptionalDate(QDate(2027, 2, 14)) << true;
    QTest::newRow("nothing used") << at(2026, 12, 25) << qint64(0) << OptionalAmount(30 * Hour)
                                  << OptionalAmount(0) << 21 << OptionalAmount(30 * Hour / 21)
                                  << OptionalDate() << true;
    // Four hours a day reach 30 hours after 7.5 days, on the 22nd, so the date can be in the past.
    // The budget stops at 0 instead of going negative.
    QTest::newRow("used up: no budget left")
        << at(2026, 12, 25) << 40 * Hour << OptionalAmount(30 * Hour) << OptionalAmount(124 * Hour) << 21
        << OptionalAmount(0) << OptionalDate(QDate(2026, 12, 22)) << true;
    QTest::newRow("no allowance: a forecast only")
        << at(2026, 12, 25) << 10 * Hour << OptionalAmount() << OptionalAmount(31 * Hour) << 21
        << OptionalAmount() << OptionalDate() << true;
    QTest::newRow("4 GB in five days of 10 GB: out on the 27th")
        << at(2026, 12, 20) << 4 * GB << OptionalAmount(10 * GB) << OptionalAmount(24'800'000'000) << 26
        << OptionalAmount(6 * GB / 26) << OptionalDate(QDate(2026, 12, 27)) << true;
    // 71 of the period's 744 hours have passed. One hour per 71 uses up two hours after 142, at
    // 22:00 on the 20th.
    QTest::newRow("two days and a bit: not settled")
        << at(2026, 12, 17, 23) << Hour << OptionalAmount(2 * Hour) << OptionalAmount(3600 * 744 / 71) << 29
        << OptionalAmount(Hour / 29) << OptionalDate(QDate(2026, 12, 20)) << false;
}

void TestBillingPeriod::paceToThePeriodsEnd()
{
    QFETCH(QDateTime, now);
    QFETCH(qint64, used);
    QFETCH(OptionalAmount, allowance);
    const Pace pace = paceOf(December15, now, used, allowance);
    // QTEST compares with the named column of the current row, so these names must match those
    // added in the data function.
    QTEST(pace.forecast, "forecast");
    QTEST(pace.daysLeft, "daysLeft");
    QTEST(pace.dailyBudget, "daily");
    QTEST(pace.runsOut, "runsOut");
    QTEST(pace.settled, "settled");
}

QTEST_GUILESS_MAIN(TestBillingPeriod)
#include "tst_billingperiod.moc"
