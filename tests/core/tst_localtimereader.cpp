/*
 * Compares LocalTimeReader with QTimeZone's own conversion, tick by tick, across zone changes,
 * jumps of the wall clock and a change of the zone itself. The reader asks through two callbacks,
 * one for the offset at a UTC second and one for the zone's id; Zone answers both and counts the
 * offset lookups. TestClock supplies the moments, so an hour passes without waiting.
 */
#include "core/LocalTimeReader.h"
#include "tests/support/TestClock.h"

#include <QTest>
#include <QTimeZone>

namespace {

const QTimeZone Berlin("Europe/Berlin");
const QTimeZone Kolkata("Asia/Kolkata");

// The zone the test has in force, as the system would report it.
struct Zone
{
    QTimeZone zone = Berlin;
    int lookups = 0;

    // Both callbacks hold this Zone's address: it must outlive the reader and stay in place, and a
    // new value in `zone` is seen at the next call.
    LocalTimeReader reader()
    {
        return LocalTimeReader(
            [this](qint64 utcSeconds) {
                ++lookups;
                return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC));
            },
            [this] { return zone.id(); });
    }
};

QDateTime utc(QDate date, QTime time)
{
    return QDateTime(date, time, Qt::UTC);
}

// What the reader gives must be the zone's own local date and time, and the same moment.
bool sameAsZone(const QDateTime& read, qint64 ms, const QTimeZone& zone)
{
    // Date and time are compared apart from the moment, because QDateTime's == looks at the moment
    // only and would let a wrong offset through.
    const QDateTime expected = QDateTime::fromMSecsSinceEpoch(ms, zone);
    return read.toMSecsSinceEpoch() == ms && read.date() == expected.date() && read.time() == expected.time();
}

} // namespace

class TestLocalTimeReader : public QObject
{
    Q_OBJECT

private slots:
    void everySecondIsTheZonesLocalTime_data();
    void everySecondIsTheZonesLocalTime();
    void theZoneIsLookedUpOncePerQuarterHour();
    void aChangedZoneShowsWithinAMinute();
};

void TestLocalTimeReader::everySecondIsTheZonesLocalTime_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<int>("seconds");
    // Where the wall clock is set to after the first half, as a user or NTP would; none: it runs on.
    QTest::addColumn<QDateTime>("setTo");
    // 02:00 CET becomes 03:00 CEST at 01:00 UTC, and back on the last Sunday of October.
    QTest::newRow("summer time begins") << utc({2027, 3, 28}, {0, 58, 30}) << 180 << QDateTime();
    QTest::newRow("summer time ends") << utc({2027, 10, 31}, {0, 58, 30}) << 180 << QDateTime();
    QTest::newRow("a night without change") << utc({2027, 1, 5}, {22, 58, 30}) << 180 << QDateTime();
    // After 60 ticks, near 01:01:30 UTC, the clock falls back to 00:59:58 and passes the change a
    // second time.
    QTest::newRow("clock set back over the change")
        << utc({2027, 3, 28}, {1, 0, 30}) << 120 << utc({2027, 3, 28}, {0, 59, 58});
    // 60 ticks end at 00:59:59.980 UTC, so the jump to 01:14:59 leaps over the change itself; a
    // second later the next quarter hour begins.
    QTest::newRow("clock set ahead over the change")
        << utc({2027, 10, 31}, {0, 59, 0}) << 120 << utc({2027, 10, 31}, {1, 14, 59});
    QTest::newRow("midnight of the year's turn") << utc({2026, 12, 31}, {22, 59, 0}) << 120 << QDateTime();
}

void TestLocalTimeReader::everySecondIsTheZonesLocalTime()
{
    QFETCH(QDateTime, start);
    QFETCH(int, seconds);
    QFETCH(QDateTime, setTo);
    Zone zone;
    LocalTimeReader reader = zone.reader();
    TestClock clock(start);
    for (int i = 0; i < seconds; ++i) {
        if (i == seconds / 2 && setTo.isValid()) {
            clock.setWallClock(setTo);
        }
        const qint64 ms = clock.now().toMSecsSinceEpoch();
        QVERIFY2(sameAsZone(reader.at(ms), ms, Berlin),
                 qPrintable(QStringLiteral("%1: %2").arg(clock.now().toString(Qt::ISODate),
                                                         reader.at(ms).toString(Qt::ISODate))));
        clock.advanceMs(i % 3 == 0 ? 999 : 1000); // a tick now and then a little early
    }
}

void TestLocalTimeReader::theZoneIsLookedUpOncePerQuarterHour()
{
    Zone zone;
    LocalTimeReader reader = zone.reader();
    TestClock clock(utc({2027, 3, 28}, {0, 0, 0}));
    for (int i = 0; i < 3600; ++i) {
        reader.at(clock.now().toMSecsSinceEpoch());
        clock.advanceSecond();
    }
    // Reads run from 00:00:00 to 00:59:59, one lookup each for the quarters at 00, 15, 30 and 45
    // minutes.
    QCOMPARE(zone.lookups, 4);
}

void TestLocalTimeReader::aChangedZoneShowsWithinAMinute()
{
    Zone zone;
    LocalTimeReader reader = zone.reader();
    TestClock clock(utc({2027, 6, 1}, {10, 0, 20}));
    reader.at(clock.now().toMSecsSinceEpoch());
    clock.advanceSecond();
    zone.zone = Kolkata;
    // Reads from 10:00:21 to 10:01:21 UTC cross one full minute, enough for the new zone to be
    // noticed.
    for (int i = 0; i < 61; ++i) {
        reader.at(clock.now().toMSecsSinceEpoch());
        clock.advanceSecond();
    }
    const qint64 ms = clock.now().toMSecsSinceEpoch();
    QVERIFY(sameAsZone(reader.at(ms), ms, Kolkata));
    // 10:01:22 UTC plus 5:30 hours.
    QCOMPARE(reader.at(ms).time(), QTime(15, 31, 22));
}

QTEST_GUILESS_MAIN(TestLocalTimeReader)
#include "tst_localtimereader.moc"
