/*
 * Checks the history of online time that readHistory makes of a log, as one bar per day and per
 * month. The tests put a log under a ProgramDir, open it through LogTotals with a clock set to a
 * fixed moment and compare the bars; a period still running is handed in separately. LogTotals
 * keeps what it has read, so history and totals share one reading of the file and one report of
 * its bad lines.
 */
#include "core/ErrorReport.h"
#include "core/log/LogTotals.h"
#include "core/statistik/OnlineHistory.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"

#include <QTest>

namespace {

const QString Format = QStringLiteral("dd.MM.yyyy");
const QDate Today(2026, 12, 30);

// Weekday and comment are the same in each line. The duration is passed apart from start and stop,
// so a test can write one longer than the clock times show, such as 26:30:00 from 13:00:00 to
// 00:30:00.
QByteArray entry(const QByteArray& datum, const QByteArray& start, const QByteArray& stop,
                 const QByteArray& dauer)
{
    return "Mo.;" + datum + ";" + start + ";" + stop + ";" + dauer + ";manuell\r\n";
}

qint64 hms(int h, int m, int s)
{
    return h * 3600 + m * 60 + s;
}

// Of the days and months that carry time: where they are, what they hold; every other bar is 0.
struct Expected
{
    // The key to the bar: the day itself, or the first of the month.
    QDate first;
    qint64 seconds;
    qint64 begunMinutes;
};

// Walks the bars, not the expectations, so a bar that is not listed is checked to hold zero, and
// an empty list demands zero throughout. A failed check leaves this helper at the first wrong bar.
void compareBars(const std::vector<HistoryBar>& bars, const QList<Expected>& expected)
{
    for (const HistoryBar& bar : bars) {
        const auto it = std::find_if(expected.begin(), expected.end(),
                                     [&](const Expected& e) { return e.first == bar.first; });
        const qint64 seconds = it != expected.end() ? it->seconds : 0;
        const qint64 minutes = it != expected.end() ? it->begunMinutes : 0;
        QVERIFY2(bar.amount.seconds == seconds && bar.amount.begunMinutes == minutes,
                 qPrintable(QStringLiteral("%1: %2 s, %3 min, expected %4 s, %5 min")
                                .arg(bar.first.toString(Qt::ISODate))
                                .arg(bar.amount.seconds)
                                .arg(bar.amount.begunMinutes)
                                .arg(seconds)
                                .arg(minutes)));
    }
}

} // namespace

class TestOnlineHistory : public QObject
{
    Q_OBJECT

private slots:
    void barsCoverTheLastDaysAndMonthsOldestFirst();
    void seriesFollowTheLog();
    void runningPeriodCountsOnItsStartDay();
    void badLineIsLeftOutAndReportedOnceWithTheTotals();
};

void TestOnlineHistory::barsCoverTheLastDaysAndMonthsOldestFirst()
{
    ProgramDir dir;
    TestClock clock(QDateTime(Today, QTime(12, 0)));
    RecordingMessages messages;
    LogTotals totals(dir.logPath(), clock, messages, Format);

    const OnlineHistory h = readHistory(totals, Today, std::nullopt);

    QCOMPARE(h.days.size(), size_t(HistoryDays));
    QCOMPARE(h.days.front().first, QDate(2026, 11, 30));
    QCOMPARE(h.days.back().first, Today);
    QCOMPARE(h.days.back().last, Today);
    QCOMPARE(h.months.size(), size_t(HistoryMonths));
    // January 2025 to December 2026 are 24 month bars. The current month's bar reaches to 31.12.,
    // past today, while the last day bar ends today.
    QCOMPARE(h.months.front().first, QDate(2025, 1, 1));
    QCOMPARE(h.months.front().last, QDate(2025, 1, 31));
    QCOMPARE(h.thisMonth().first, QDate(2026, 12, 1));
    QCOMPARE(h.thisMonth().last, QDate(2026, 12, 31));
    QCOMPARE(h.previousMonth().last, QDate(2026, 11, 30));
    compareBars(h.days, {});
    compareBars(h.months, {});
    QVERIFY(messages.errors.isEmpty()); // no log file is no error
}

void TestOnlineHistory::seriesFollowTheLog()
{
    ProgramDir dir;
    writeFile(dir.logPath(),
              // over midnight: the day it started
              entry("28.12.2026", "23:30:00", "00:45:00", "01:15:00") +
                  // more than a day's worth on one day, one line past 24 hours
                  entry("29.12.2026", "00:00:00", "13:00:00", "13:00:00") +
                  entry("29.12.2026", "13:00:00", "00:30:00", "26:30:00") +
                  // each period's begun minutes: 1 + 1 + 2
                  entry("30.12.2026", "08:00:00", "08:00:01", "00:00:01") +
                  entry("30.12.2026", "09:00:00", "09:01:00", "00:01:00") +
                  entry("30.12.2026", "10:00:00", "10:01:01", "00:01:01") +
                  // a regional form other than the program's own, and a day out of order
                  entry("1.12.2026", "10:00:00", "10:10:00", "00:10:00") +
                  entry("30.11.2026", "10:00:00", "10:00:30", "00:00:30") +
                  // the same month a year ago, and one before the first month shown
                  entry("30.12.2025", "10:00:00", "12:00:00", "02:00:00") +
                  entry("31.12.2024", "10:00:00", "12:00:00", "02:00:00"));
    TestClock clock(QDateTime(Today, QTime(12, 0)));
    RecordingMessages messages;
    LogTotals totals(dir.logPath(), clock, messages, Format);

    const OnlineHistory h = readHistory(totals, Today, std::nullopt);

    // 29.12. is 13:00:00 + 26:30:00 = 39:30:00, or 2370 minutes. 30.12. holds 1 + 60 + 61 = 122
    // seconds but 1 + 1 + 2 = 4 begun minutes, since rounding is done per period; the sum rounded
    // once would give 3.
    compareBars(h.days, {{QDate(2026, 11, 30), 30, 1},
                         {QDate(2026, 12, 1), 600, 10},
                         {QDate(2026, 12, 28), hms(1, 15, 0), 75},
                         {QDate(2026, 12, 29), hms(39, 30, 0), 39 * 60 + 30},
                         {QDate(2026, 12, 30), 122, 4}});
    // The line of 31.12.2024 lies before the first bar and must show up nowhere. December 2026
    // adds its four days up to 147422 seconds and 2459 minutes.
    compareBars(h.months,
                {{QDate(2025, 12, 1), 7200, 120},
                 {QDate(2026, 11, 1), 30, 1},
                 {QDate(2026, 12, 1), 600 + hms(1, 15, 0) + hms(39, 30, 0) + 122, 10 + 75 + 2370 + 4}});
    QVERIFY(messages.errors.isEmpty());
}

void TestOnlineHistory::runningPeriodCountsOnItsStartDay()
{
    ProgramDir dir;
    writeFile(dir.logPath(), entry("30.11.2026", "10:00:00", "11:00:00", "01:00:00"));
    const QDate newYear(2027, 1, 1);
    TestClock clock(QDateTime(newYear, QTime(0, 30)));
    RecordingMessages messages;
    LogTotals totals(dir.logPath(), clock, messages, Format);

    // Started at 23:00 on the last day of the old year, still running half an hour into the new one.
    const OnlineHistory h = readHistory(totals, newYear, RunningPeriod{QDate(2026, 12, 31), 5400 + 1});

    // 23:00 to 0:30 is 5400 seconds, and the one more begins a 91st minute. The whole amount goes
    // to 31 December. The logged period of 30.11. is too old for the day bars, which start at 2
    // December here, but still counts in its month.
    compareBars(h.days, {{QDate(2026, 12, 31), 5401, 91}});
    QCOMPARE(h.days.back().amount.seconds, 0);
    compareBars(h.months, {{QDate(2026, 11, 1), 3600, 60}, {QDate(2026, 12, 1), 5401, 91}});
    QCOMPARE(h.thisMonth().amount.seconds, 0);
}

void TestOnlineHistory::badLineIsLeftOutAndReportedOnceWithTheTotals()
{
    ProgramDir dir;
    writeFile(dir.logPath(), entry("30.12.2026", "10:00:00", "11:00:00", "01:00:00") +
                                 entry("30.12.2026", "10:00:00", "11:00:00", "01:75:00") +
                                 entry("3O.12.2026", "10:00:00", "11:00:00", "00:00:05"));
    TestClock clock(QDateTime(Today, QTime(12, 0)));
    RecordingMessages messages;
    LogTotals totals(dir.logPath(), clock, messages, Format);

    const OnlineHistory h = readHistory(totals, Today, std::nullopt);
    QCOMPARE(h.days.back().amount.seconds, 3600);
    QCOMPARE(h.thisMonth().amount.seconds, 3600);
    // One line has 75 minutes in its duration, another a letter O in its date. The report quotes
    // the first and counts the second as one further line, hence the 1.
    QCOMPARE(messages.errors,
             QStringList{badLinesReportText(QStringLiteral("'01:75:00' ist keine gültige Uhrzeit"), 1)});

    // The totals read the same cache: nothing is reported twice, and they agree.
    QCOMPARE(toSeconds(totals.sums().month), 3600);
    readHistory(totals, Today, std::nullopt);
    QCOMPARE(messages.errors.size(), 1);
}

QTEST_GUILESS_MAIN(TestOnlineHistory)
#include "tst_onlinehistory.moc"
