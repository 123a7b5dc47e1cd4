/*
 * Checks how the volume file becomes figures per day and month, and when the volume allowance
 * brings up a message. VolumeTotals reads the file and notices when it has changed;
 * readVolumeHistory and monthVolume take their sums from it and add a running period's volume on
 * the day it began. VolumeThresholds is tested alone with plain byte counts, AllowanceMonitor with
 * a clock, the files and a recorder tick that change between calls.
 */
#include "core/allowance/AllowanceMonitor.h"
#include "core/allowance/VolumeThresholds.h"
#include "core/log/LogTotals.h"
#include "core/recording/Recorder.h"
#include "core/statistik/VolumeHistory.h"
#include "core/volume/VolumeTotals.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"

#include <QTest>

namespace {

// Decimal megabytes, as the texts expect them: 52 * MB is written as "52,0 MB".
constexpr qint64 MB = 1'000'000;
const QDate Today(2026, 12, 30);

} // namespace

// The volume file read back per day and month, and the volume allowance's messages.
class TestVolumeHistory : public QObject
{
    Q_OBJECT

private slots:
    void linesCountOnTheDayTheirPeriodBegan();
    void runningPeriodCountsOnItsStartDay();
    void badLinesAreReportedOncePerReadingAndCountNowhere();
    void changedFileIsReadAgain();
    void grownFileCountsEachLineOnce_data();
    void grownFileCountsEachLineOnce();
    void allowanceWarnsAtTheShareAndWhenUsedUp_data();
    void allowanceWarnsAtTheShareAndWhenUsedUp();
    void allowanceMessagesComeOnceAMonthAndAgainAfterARestart();
};

void TestVolumeHistory::linesCountOnTheDayTheirPeriodBegan()
{
    ProgramDir dir;
    // A one-digit day and a line ended by LF alone must be read like the rest. The line of 2024 is
    // valid but older than the first month bar.
    writeFile(dir.file("zvl.vol"), "30.12.2026;10:00:00;50000000;1000000\r\n"
                                   "30.12.2026;12:00:00;2000000;0\r\n"
                                   "1.12.2026;23:59:59;7;3\r\n"
                                   "15.11.2026;08:00:00;100;100\n"
                                   "30.12.2024;08:00:00;999;999\r\n");
    RecordingMessages messages;
    VolumeTotals totals(dir.file("zvl.vol"), messages, WrittenDateFormat);
    const VolumeHistory h = readVolumeHistory(totals, Today, std::nullopt);
    QCOMPARE(h.days.size(), size_t(HistoryDays));
    QCOMPARE(h.months.size(), size_t(HistoryMonths));
    QCOMPARE(h.days.back().amount, (Volume{52 * MB, 1 * MB}));
    QCOMPARE(h.days.front().first, QDate(2026, 11, 30));
    // The line of 1.12. adds its 7 and 3 bytes to the month, but not to today's 52 and 1 MB.
    QCOMPARE(h.thisMonth().amount, (Volume{52 * MB + 7, 1 * MB + 3}));
    QCOMPARE(h.previousMonth().amount, (Volume{100, 100}));
    QCOMPARE(h.months.front().amount, Volume{}); // Jan 2025: the line of 2024 is older
    const VolumeSummary s = summarizeVolume(h.days.back().amount);
    QCOMPARE(s.received, QStringLiteral("52,0 MB"));
    QCOMPARE(s.sent, QStringLiteral("1,0 MB"));
    QCOMPARE(s.total, QStringLiteral("53,0 MB"));
    QCOMPARE(messages.errors, QStringList());
}

void TestVolumeHistory::runningPeriodCountsOnItsStartDay()
{
    ProgramDir dir;
    RecordingMessages messages;
    VolumeTotals totals(dir.file("zvl.vol"), messages, WrittenDateFormat); // no file yet
    const RunningVolume running{Today.addDays(-1), {5 * MB, 1 * MB}};
    const VolumeHistory h = readVolumeHistory(totals, Today, running);
    QCOMPARE(h.days.back().amount, Volume{});
    QCOMPARE(h.days[h.days.size() - 2].amount, running.volume);
    QCOMPARE(monthVolume(totals, Today, running), running.volume);
    // The running volume belongs to December, so January has none of it.
    QCOMPARE(monthVolume(totals, Today.addMonths(1), running), Volume{});
}

void TestVolumeHistory::badLinesAreReportedOncePerReadingAndCountNowhere()
{
    ProgramDir dir;
    writeFile(dir.file("zvl.vol"), "30.12.2026;10:00:00;100;10\r\n"
                                   "30.12.2026;11:00:00;viel;10\r\n"
                                   "gestern;11:00:00;5;5\r\n"
                                   "\r\n"
                                   "30.12.2026;12:00:00;1;1\r\n");
    RecordingMessages messages;
    VolumeTotals totals(dir.file("zvl.vol"), messages, WrittenDateFormat);
    QCOMPARE(readVolumeHistory(totals, Today, std::nullopt).days.back().amount, (Volume{101, 11}));
    readVolumeHistory(totals, Today, std::nullopt);
    // The message quotes the first bad line and counts the other one. The blank line is not a bad
    // line, or two more would be reported. The second reading adds no message, as the file has not
    // changed.
    QCOMPARE(messages.errors,
             QStringList{"'30.12.2026;11:00:00;viel;10' ist keine gültige Zeile der Volumendatei.\n"
                         "Eine weitere Zeile der Volumendatei konnte nicht gelesen werden."});
}

void TestVolumeHistory::changedFileIsReadAgain()
{
    ProgramDir dir;
    const QString path = dir.file("zvl.vol");
    writeFile(path, "30.12.2026;10:00:00;100;10\r\n");
    RecordingMessages messages;
    VolumeTotals totals(path, messages, WrittenDateFormat);
    QCOMPARE(monthVolume(totals, Today, std::nullopt), (Volume{100, 10}));
    writeFile(path, "30.12.2026;10:00:00;100;10\r\n30.12.2026;11:00:00;1;2\r\n");
    QCOMPARE(monthVolume(totals, Today, std::nullopt), (Volume{101, 12}));
    QFile::remove(path);
    // A file that has gone counts as empty, not as its last known content.
    QCOMPARE(monthVolume(totals, Today, std::nullopt), Volume{});
}

void TestVolumeHistory::grownFileCountsEachLineOnce_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<qint64>("received");

    // a brings 1 byte and b 20, so the sum shows which lines were counted and how often.
    const QByteArray a = "30.12.2026;10:00:00;1;0\r\n", b = "30.12.2026;11:00:00;20;0\r\n";
    QTest::newRow("a line appended") << a << a + b << qint64(21);
    // Without its CR LF, b already counts in the first reading; once the file goes on behind it,
    // it must not count again: 1 + 20 + 1.
    QTest::newRow("a last line without its line end, then ended and another after it")
        << a + b.chopped(2) << a + b + a << qint64(22);
    // The file has grown, yet its beginning is different: adding the new tail to the old sum would
    // give 21 instead of 320.
    QTest::newRow("rewritten before it grew") << a << "30.12.2026;10:00:00;300;0\r\n" + b << qint64(320);
    QTest::newRow("shortened") << a + b << b << qint64(20);
}

void TestVolumeHistory::grownFileCountsEachLineOnce()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(qint64, received);

    ProgramDir dir;
    const QString path = dir.file("zvl.vol");
    writeFile(path, before);
    RecordingMessages messages;
    VolumeTotals totals(path, messages, WrittenDateFormat);
    // This call makes VolumeTotals read the old content; without it the next one would be a first
    // reading and the growth would not be exercised.
    monthVolume(totals, Today, std::nullopt);
    writeFile(path, after);
    QCOMPARE(monthVolume(totals, Today, std::nullopt).received, received);
    QCOMPARE(messages.errors, QStringList());
}

void TestVolumeHistory::allowanceWarnsAtTheShareAndWhenUsedUp_data()
{
    QTest::addColumn<QList<qint64>>("usedMb");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("below the share") << QList<qint64>{100, 7999} << QStringList{};
    // 80 % of 10000 MB are 8000 MB: 7999 is silent, 8000 warns and 9000 does not repeat it.
    QTest::newRow("the share, once") << QList<qint64>{7999, 8000, 9000}
                                     << QStringList{"", "Datenvolumen zu 80 % verbraucht: 8,0 GB von 10,0 GB",
                                                    ""};
    QTest::newRow("the share, then used up")
        << QList<qint64>{8000, 10200, 11000}
        << QStringList{"Datenvolumen zu 80 % verbraucht: 8,0 GB von 10,0 GB",
                       "Datenvolumen aufgebraucht: 10,2 GB von 10,0 GB", ""};
    QTest::newRow("past both at the first look: the later message only")
        << QList<qint64>{10200} << QStringList{"Datenvolumen aufgebraucht: 10,2 GB von 10,0 GB"};
}

void TestVolumeHistory::allowanceWarnsAtTheShareAndWhenUsedUp()
{
    QFETCH(QList<qint64>, usedMb);
    QFETCH(QStringList, shown);

    VolumeThresholds thresholds;
    QStringList texts;
    for (const qint64 mb : usedMb) {
        texts << thresholds.check(Today, mb * MB, 10'000 * MB, 80);
        thresholds.shown();
    }
    // check gives an empty text when there is nothing to say. The empties are dropped from both
    // lists, so a row may write them in to show at which step a message comes.
    texts.removeAll(QString());
    shown.removeAll(QString());
    QCOMPARE(texts, shown);
}

// Through the monitor, as the program runs it: the clock passed in, the volume file and the
// running period's volume.
void TestVolumeHistory::allowanceMessagesComeOnceAMonthAndAgainAfterARestart()
{
    ProgramDir dir;
    TestClock clock(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 0)));
    RecordingMessages messages;
    LogTotals logTotals(dir.logPath(), clock, messages, WrittenDateFormat);
    VolumeTotals volumeTotals(dir.file("zvl.vol"), messages, WrittenDateFormat);
    // 7.5 GB received and 0.5 GB sent count together and reach exactly 80 % of 10 GB.
    writeFile(dir.file("zvl.vol"), "30.12.2026;10:00:00;7500000000;500000000\r\n");
    StatistikSettings settings;
    settings.volumeMegabytes = 10'000;
    // No period counts its time: only the volume is looked at, the running one's as the tick has it.
    RecorderTick tick;
    QStringList shown;
    // The callbacks hold settings and shown by reference, so both are declared before the monitors
    // and outlive them. shown collects the texts of both monitors in one list.
    const auto monitor = [&] {
        auto m = std::make_unique<AllowanceMonitor>(
            logTotals, clock, messages, [&] { return settings; },
            [&](const QString& text) {
                shown << text;
                return true;
            });
        m->watchVolume(volumeTotals);
        return m;
    };
    auto first = monitor();
    first->check(tick);
    QCOMPARE(shown, QStringList{"Datenvolumen zu 80 % verbraucht: 8,0 GB von 10,0 GB"});
    // The file's 8 GB and the running 3 GB make 11 GB. The second check with the same tick must
    // add nothing.
    tick.volume = RunningVolume{QDate(2026, 12, 31), {3'000'000'000, 0}};
    first->check(tick);
    first->check(tick);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.last(), QStringLiteral("Datenvolumen aufgebraucht: 11,0 GB von 10,0 GB"));

    clock.advanceMs(120'000); // January: December's volume is last month's
    // The file holds nothing for January, so the 8.1 GB are the running period's alone, and the
    // message for the share comes again in the new month.
    tick.volume = RunningVolume{QDate(2027, 1, 1), {8'100'000'000, 0}};
    first->check(tick);
    QCOMPARE(shown.last(), QStringLiteral("Datenvolumen zu 80 % verbraucht: 8,1 GB von 10,0 GB"));

    first.reset(); // a restart: the month past the share says so once more
    // What has been shown is remembered by the monitor itself: a new one over the same
    // volumeTotals starts without it and then keeps quiet at the second check.
    auto second = monitor();
    second->check(tick);
    second->check(tick);
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown.last(), QStringLiteral("Datenvolumen zu 80 % verbraucht: 8,1 GB von 10,0 GB"));
    QCOMPARE(messages.errors, QStringList());
}

QTEST_GUILESS_MAIN(TestVolumeHistory)
#include "tst_volumehistory.moc"
