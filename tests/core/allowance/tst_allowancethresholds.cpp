/*
 * Checks the warnings for a used-up online allowance on two levels. The first tests give
 * AllowanceThresholds a day and the seconds used, and look at the text it returns; a text counts
 * as delivered once shown() is called. The others run AllowanceMonitor over a real log file with a
 * test clock, where the used time is the log's sum for the month plus the running period. There
 * the callback's return value says whether the message was shown, and so whether it is offered
 * again.
 */
#include "core/allowance/AllowanceMonitor.h"
#include "core/allowance/AllowanceThresholds.h"
#include "core/log/LogTotals.h"
#include "tests/support/RecorderTicks.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTest>

namespace {

const QDate December(2026, 12, 30);
const QDate January(2027, 1, 1);
constexpr qint64 Hour = 3600;

// One call of check(): the day, the seconds used in its month so far, and the text wanted. An
// empty text means no message.
struct Look
{
    QDate day;
    qint64 used;
    QString expected;
};

// Starts of the two messages. The 80 is the share that these tests set or get by default; a test
// with another share cannot use this text.
const QString Share = QStringLiteral("Online-Kontingent zu 80 % verbraucht: ");
const QString Full = QStringLiteral("Online-Kontingent aufgebraucht: ");

} // namespace

// Lets QTest carry the list through addColumn and QFETCH. It has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(QList<Look>)

class TestAllowanceThresholds : public QObject
{
    Q_OBJECT

private slots:
    void eachThresholdWarnsOncePerMonth_data();
    void eachThresholdWarnsOncePerMonth();
    void issueExamples();
    void noAllowanceNoMessage();
    void monitorCountsTheLogAndTheRunningPeriodOfThisMonth();
    void monitorReportsAnUnreadableLogOnceUntilItReadsAgain();
    void messageNothingShowedIsOfferedAgainUntilShown();
};

// An allowance of one hour, warning at 80 %; each look in turn, as one run sees them.
void TestAllowanceThresholds::eachThresholdWarnsOncePerMonth_data()
{
    QTest::addColumn<QList<Look>>("looks");

    // 80 % of 3600 s are 2880 s, or 48 minutes: 47 minutes are silent, 48 exactly already warn,
    // and each further look stays silent until the full hour.
    QTest::newRow("share, then the allowance, each once")
        << QList<Look>{{December, 47 * 60, {}},
                       {December, 48 * 60, Share + "00:48:00 von 01:00:00"},
                       {December, 48 * 60 + 1, {}},
                       {December, 59 * 60, {}},
                       {December, Hour, Full + "01:00:00 von 01:00:00"},
                       {December, 2 * Hour, {}}};
    // In December the full message comes first. January begins with neither shown, so its share
    // message comes again at 50 minutes.
    QTest::newRow("the month's turn starts afresh")
        << QList<Look>{{December, Hour, Full + "01:00:00 von 01:00:00"},
                       {January, 0, {}},
                       {January, 50 * 60, Share + "00:50:00 von 01:00:00"},
                       {January, 50 * 60, {}},
                       {January, Hour + 5, Full + "01:00:05 von 01:00:00"}};
    QTest::newRow("a start past the share warns once")
        << QList<Look>{{December, 55 * 60, Share + "00:55:00 von 01:00:00"}, {December, 55 * 60 + 1, {}}};
    QTest::newRow("a start past the allowance gives only its message")
        << QList<Look>{{December, 3 * Hour, Full + "03:00:00 von 01:00:00"}, {December, 3 * Hour + 1, {}}};
    // 61 minutes pass 48 and 60 at the same look. The message about the share would be out of
    // date, so it is left out.
    QTest::newRow("a jump past both gives only the later")
        << QList<Look>{{December, 10 * 60, {}}, {December, 61 * 60, Full + "01:01:00 von 01:00:00"}};
    // What was shown stays shown for the month, even when the used time falls to 10 minutes and
    // climbs past 48 again.
    QTest::newRow("a log edited back below does not warn again")
        << QList<Look>{{December, 48 * 60, Share + "00:48:00 von 01:00:00"},
                       {December, 10 * 60, {}},
                       {December, 49 * 60, {}}};
}

void TestAllowanceThresholds::eachThresholdWarnsOncePerMonth()
{
    QFETCH(QList<Look>, looks);
    AllowanceThresholds watch;
    for (const Look& look : looks) {
        const QString text = watch.check(look.day, look.used, Hour, 80);
        QCOMPARE(text, look.expected);
        if (!text.isEmpty()) {
            // Marks the text as delivered. Without this call the next look past the same threshold
            // would offer it again.
            watch.shown();
        }
    }
}

// 24 of 30 hours are exactly 80 %, so the share is reached and not just passed.
void TestAllowanceThresholds::issueExamples()
{
    AllowanceThresholds watch;
    QCOMPARE(watch.check(December, 24 * Hour, 30 * Hour, 80),
             QStringLiteral("Online-Kontingent zu 80 % verbraucht: 24:00:00 von 30:00:00"));
    watch.shown();
    QCOMPARE(watch.check(December, 30 * Hour, 30 * Hour, 80),
             QStringLiteral("Online-Kontingent aufgebraucht: 30:00:00 von 30:00:00"));
    // A share of 100 % is the allowance itself: one message.
    AllowanceThresholds whole;
    // One second short of the allowance; at 100 % there is no earlier share to warn of.
    QCOMPARE(whole.check(December, 30 * Hour - 1, 30 * Hour, 100), QString());
    QCOMPARE(whole.check(December, 30 * Hour, 30 * Hour, 100),
             QStringLiteral("Online-Kontingent aufgebraucht: 30:00:00 von 30:00:00"));
}

void TestAllowanceThresholds::noAllowanceNoMessage()
{
    AllowanceThresholds watch;
    // An allowance of 0 means that none is set, so 100 hours give no message.
    QCOMPARE(watch.check(December, 100 * Hour, 0, 80), QString());
    // Set later in the month: the month already past it warns then.
    QCOMPARE(watch.check(December, 100 * Hour, Hour, 80), Full + "100:00:00 von 01:00:00");
}

// Adds the running period to the log's sum to the second, and leaves out what belongs to another
// month.
void TestAllowanceThresholds::monitorCountsTheLogAndTheRunningPeriodOfThisMonth()
{
    ProgramDir dir;
    // 47 minutes this month; a month's turn earlier, 10 hours that are not this month's.
    writeFile(dir.logPath(), "Mo.;30.11.2026;10:00:00;20:00:00;10:00:00;manuell\r\n"
                             "Mi.;30.12.2026;10:00:00;10:47:00;00:47:00;manuell\r\n");
    TestClock clock(QDateTime(December, QTime(20, 0)));
    RecordingMessages boxes;
    // The date format has to match the dates in the log lines written above.
    LogTotals totals(dir.logPath(), clock, boxes, QStringLiteral("dd.MM.yyyy"));
    StatistikSettings settings;
    settings.allowanceMinutes = 60;
    std::optional<RunningPeriod> running;
    QStringList shown;
    AllowanceMonitor monitor(
        totals, clock, boxes, [&] { return settings; },
        [&](const QString& t) {
            shown << t;
            return true;
        });

    monitor.check(tickOf(running));
    // 47 minutes are 2820 s; with 59 s more it is 2879, one short of the share. The 60 s set below
    // reach 2880.
    running = RunningPeriod{December, 59};
    monitor.check(tickOf(running));
    QVERIFY(shown.isEmpty());
    running->seconds = 60;
    monitor.check(tickOf(running));
    // A second look at the same figures must add nothing to the list.
    monitor.check(tickOf(running));
    QCOMPARE(shown, QStringList{Share + "00:48:00 von 01:00:00"});

    // A period begun last month counts there, as its line will.
    shown.clear();
    clock.setWallClock(QDateTime(January, QTime(0, 30)));
    // Three hours would be far past the allowance of one, but a period counts for the day it
    // began, so January stays at 0.
    running = RunningPeriod{December, 3 * Hour};
    monitor.check(tickOf(running));
    QVERIFY(shown.isEmpty());
    QVERIFY(boxes.errors.isEmpty());
}

// An error box at each tick would flood the user, so a failure is reported once and again only
// after a read has worked in between.
void TestAllowanceThresholds::monitorReportsAnUnreadableLogOnceUntilItReadsAgain()
{
    ProgramDir dir;
    QVERIFY(QDir().mkdir(dir.logPath())); // opens, but every read fails
    TestClock clock(QDateTime(December, QTime(20, 0)));
    RecordingMessages boxes;
    LogTotals totals(dir.logPath(), clock, boxes, QStringLiteral("dd.MM.yyyy"));
    StatistikSettings settings;
    settings.allowanceMinutes = 60;
    QStringList shown;
    AllowanceMonitor monitor(
        totals, clock, boxes, [&] { return settings; },
        [&](const QString& t) {
            shown << t;
            return true;
        });

    for (int i = 0; i < 3; ++i) {
        monitor.check(tickOf(std::nullopt));
    }
    QCOMPARE(boxes.errors.size(), 1);
    // The path becomes a readable log again: the next check counts its hour, which is the whole
    // allowance, and ends the first failure.
    QVERIFY(QDir().rmdir(dir.logPath()));
    writeFile(dir.logPath(), "Mi.;30.12.2026;10:00:00;11:00:00;01:00:00;manuell\r\n");
    monitor.check(tickOf(std::nullopt));
    QCOMPARE(shown, QStringList{Full + "01:00:00 von 01:00:00"});
    QVERIFY(QFile::remove(dir.logPath()));
    QVERIFY(QDir().mkdir(dir.logPath()));
    monitor.check(tickOf(std::nullopt));
    // The first failure and this new one; the three ticks at the start gave a single box.
    QCOMPARE(boxes.errors.size(), 2);
}

// At login the program may look before any notification service or area has come: the warning
// then waits for one, with the figures of the look that shows it, and counts only once shown.
void TestAllowanceThresholds::messageNothingShowedIsOfferedAgainUntilShown()
{
    ProgramDir dir;
    writeFile(dir.logPath(), "Mi.;30.12.2026;10:00:00;10:50:00;00:50:00;manuell\r\n");
    TestClock clock(QDateTime(December, QTime(20, 0)));
    RecordingMessages boxes;
    LogTotals totals(dir.logPath(), clock, boxes, QStringLiteral("dd.MM.yyyy"));
    StatistikSettings settings;
    settings.allowanceMinutes = 60;
    std::optional<RunningPeriod> running;
    // Stands for a notification service: while it is false the callback takes the text but reports
    // that nothing showed it.
    bool wayThere = false;
    QStringList offered;
    QStringList shown;
    AllowanceMonitor monitor(
        totals, clock, boxes, [&] { return settings; },
        [&](const QString& t) {
            offered << t;
            if (wayThere) {
                shown << t;
            }
            return wayThere;
        });

    monitor.check(tickOf(running));
    running = RunningPeriod{December, 60};
    monitor.check(tickOf(running));
    // Offered twice because neither was shown, the second time with the running minute added: 50,
    // then 51 minutes.
    QCOMPARE(offered, (QStringList{Share + "00:50:00 von 01:00:00", Share + "00:51:00 von 01:00:00"}));
    wayThere = true;
    monitor.check(tickOf(running));
    monitor.check(tickOf(running));
    QCOMPARE(shown, QStringList{Share + "00:51:00 von 01:00:00"});
    // Two offers from before and the one that was shown. The check after it offered nothing.
    QCOMPARE(offered.size(), 3);

    // The allowance itself, while nothing shows it: the share's message does not come back.
    wayThere = false;
    // 50 minutes in the log and 10 running make the full hour, so the full message is due while it
    // cannot be shown.
    running->seconds = 10 * 60;
    monitor.check(tickOf(running));
    QCOMPARE(offered.last(), Full + "01:00:00 von 01:00:00");
    wayThere = true;
    running->seconds = 11 * 60;
    monitor.check(tickOf(running));
    monitor.check(tickOf(running));
    // The full message carries the figure of the look that showed it, 50 + 11 = 61 minutes, and
    // the check after that adds no further one.
    QCOMPARE(shown, (QStringList{Share + "00:51:00 von 01:00:00", Full + "01:01:00 von 01:00:00"}));
    QVERIFY(boxes.errors.isEmpty());
}

QTEST_GUILESS_MAIN(TestAllowanceThresholds)
#include "tst_allowancethresholds.moc"
