/*
 * Feeds a volume meter with written-out counter readings and checks the bytes it adds up, then
 * checks how byte counts are shown as text. A period starts with begin(), and each look() adds
 * what the counters gained since the look before; volume() and hadLinks() give the result at any
 * point.
 */
#include "core/volume/Volume.h"
#include "core/volume/VolumeMeter.h"

#include <QTest>

// "ppp0=100/10 wwan0=5/0": the counters (received/sent) of each interface in the period at a look.
static VolumeMeter::Readings readings(const QString& look)
{
    VolumeMeter::Readings r;
    // Empty parts are skipped, so an empty string yields readings without an interface, which
    // means no link is up. Each item needs its "=" and "/", because the parts are taken by index.
    for (const QString& item : look.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList nameAndBytes = item.split(QLatin1Char('='));
        const QStringList bytes = nameAndBytes[1].split(QLatin1Char('/'));
        r.insert(nameAndBytes[0], {bytes[0].toULongLong(), bytes[1].toULongLong()});
    }
    return r;
}

class TestVolumeMeter : public QObject
{
    Q_OBJECT

private slots:
    void countsWhatTheLinksMovedWhileTheyBelonged_data();
    void countsWhatTheLinksMovedWhileTheyBelonged();
    void beginForgetsThePreviousPeriod();
    void volumeText_data();
    void volumeText();
};

void TestVolumeMeter::countsWhatTheLinksMovedWhileTheyBelonged_data()
{
    QTest::addColumn<QStringList>("looks");
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("sent");
    QTest::addColumn<bool>("hadLinks");

    // The first look only sets the starting point: 1300 - 100 = 1200 and 540 - 10 = 530.
    QTest::newRow("one link, from the look it joined at")
        << QStringList{"ppp0=100/10", "ppp0=300/40", "ppp0=1300/540"} << qint64(1200) << qint64(530) << true;
    // ppp1 joins later with 5000 already on its counters, which do not count: 200 + 600 = 800 and
    // 10 + 100 = 110.
    QTest::newRow("two links in one period")
        << QStringList{"ppp0=0/0", "ppp0=100/0 ppp1=5000/5000", "ppp0=200/10 ppp1=5600/5100"} << qint64(800)
        << qint64(110) << true;
    // Coming back at 500 sets a new starting point: 100 + 200 = 300 and 100 + 150 = 250.
    QTest::newRow("a link that goes and comes back: what it did while away is not counted")
        << QStringList{"ppp0=0/0", "ppp0=100/100", "", "ppp0=500/500", "ppp0=700/650"} << qint64(300)
        << qint64(250) << true;
    // 500, then all 300 after the fall from 1500, then 100 more make 900; sent is 200 + 20 + 10 =
    // 230.
    QTest::newRow("an interface made anew: its counter went back, all it holds is new")
        << QStringList{"ppp0=1000/1000", "ppp0=1500/1200", "ppp0=300/20", "ppp0=400/30"} << qint64(900)
        << qint64(230) << true;
    // Received fell, so sent counts from nought too: 2000, not 1990.
    QTest::newRow("made anew with one counter still above the old one")
        << QStringList{"ppp0=1000/10", "ppp0=40/2000"} << qint64(40) << qint64(2000) << true;
    // A volume of nought still counts as having had a link, unlike the row below.
    QTest::newRow("counters that stand still")
        << QStringList{"wwan0=7/7", "wwan0=7/7"} << qint64(0) << qint64(0) << true;
    QTest::newRow("no link at all") << QStringList{"", ""} << qint64(0) << qint64(0) << false;
}

void TestVolumeMeter::countsWhatTheLinksMovedWhileTheyBelonged()
{
    QFETCH(QStringList, looks);
    QFETCH(qint64, received);
    QFETCH(qint64, sent);
    QFETCH(bool, hadLinks);

    VolumeMeter meter;
    meter.begin();
    for (const QString& look : looks) {
        meter.look(readings(look));
    }
    QCOMPARE(meter.volume(), (Volume{received, sent}));
    QCOMPARE(meter.hadLinks(), hadLinks);
}

void TestVolumeMeter::beginForgetsThePreviousPeriod()
{
    VolumeMeter meter;
    meter.begin();
    meter.look(readings("ppp0=0/0"));
    meter.look(readings("ppp0=100/100"));
    meter.begin();
    meter.look(readings("ppp0=150/120"));
    // Counting on from the old reading would give 50 and 20 here; begin() must drop the old
    // starting points along with the sum.
    QCOMPARE(meter.volume(), Volume{});
    meter.look(readings("ppp0=160/125"));
    QCOMPARE(meter.volume(), (Volume{10, 5}));
}

void TestVolumeMeter::volumeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("nothing") << qint64(0) << "0,0 MB";
    QTest::newRow("50 MB") << qint64(50'000'000) << "50,0 MB";
    QTest::newRow("rounded half up") << qint64(50'050'000) << "50,1 MB";
    QTest::newRow("just below a gigabyte") << qint64(999'940'000) << "999,9 MB";
    // Units are decimal. 999.95 MB would round to 1000,0, so the unit has to be chosen with
    // rounding in mind.
    QTest::newRow("what would round to 1000 MB is a gigabyte") << qint64(999'950'000) << "1,0 GB";
    QTest::newRow("10,2 GB") << qint64(10'200'000'000) << "10,2 GB";
    QTest::newRow("thousands of gigabytes grouped") << qint64(1'234'500'000'000) << "1.234,5 GB";
}

void TestVolumeMeter::volumeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    // The leading colons are needed, as the plain name would find this test slot instead of the
    // function.
    QCOMPARE(::volumeText(bytes), text);
}

QTEST_GUILESS_MAIN(TestVolumeMeter)
#include "tst_volumemeter.moc"
