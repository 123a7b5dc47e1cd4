/*
 * Checks how the Statistik window shows data volume: the switch between time and volume charts,
 * the figures and bars from a volume file, the volume of a period still running, and the volume
 * allowance from input field to ini file and chart line. Each test starts from a new Rig with the
 * same volume file and a clock set to 30 December 2026, 20:00. Tests then click widgets, hand the
 * window a recorder tick or save, and read the result from labels, chart series or the file.
 */
#include "core/log/LogTotals.h"
#include "core/recording/Recorder.h"
#include "core/volume/VolumeTotals.h"
#include "settings/LiveSettings.h"
#include "tests/support/NamedChild.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"
#include "ui/statistik/HistoryChart.h"
#include "ui/statistik/VolumeChart.h"
#include "ui/statistik/uStatistik.h"

#include <QBarSet>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QValueAxis>

namespace {

const QString Format = QStringLiteral("dd.MM.yyyy");
// The last day bar and the last month bar belong to this date, so the chart indexes in the tests
// depend on it.
const QDate Today(2026, 12, 30);

// Today 50 MB received and 1 MB sent in two periods, 2 GB on 1 December, 1,5 GB in November,
// something a year ago.
const QByteArray Volumes = "30.12.2026;10:00:00;40000000;1000000\r\n"
                           "30.12.2026;12:00:00;10000000;0\r\n"
                           "01.12.2026;08:00:00;1500000000;500000000\r\n"
                           "15.11.2026;08:00:00;1000000000;500000000\r\n"
                           "30.12.2025;08:00:00;7;7\r\n";

// The members are declared so that each finds what its initialiser needs, and window is last so
// that it goes first on destruction.
struct Rig
{
    // Only the volume file is written here, neither a log nor an ini, and no plans are given to
    // the window. FormCreate follows showVolume so that the window has its volumes when it fills
    // itself.
    Rig()
    {
        writeFile(dir.programPath + ".vol", Volumes);
        window = std::make_unique<TStatistik>(totals, clock, messages, settings, Format);
        window->showVolume(volumes);
        window->FormCreate();
    }
    template <typename T> T* find(const char* name) const { return namedChild<T>(*window, name); }
    QString text(const char* label) const { return find<QLabel>(label)->text(); }
    // Asks for visibility relative to the window, so a chart inside a hidden parent counts as not
    // shown.
    bool shown(const char* name) const { return find<QWidget>(name)->isVisibleTo(window.get()); }

    ProgramDir dir;
    TestClock clock{QDateTime(Today, QTime(20, 0))};
    RecordingMessages messages;
    LogTotals totals{dir.logPath(), clock, messages, Format};
    VolumeTotals volumes{dir.programPath + ".vol", messages, Format};
    LiveSettings settings{dir.iniPath(), messages};
    std::unique_ptr<TStatistik> window;
};

} // namespace

// The Statistik window's volume, from a volume file.
class TestStatistikVolume : public QObject
{
    Q_OBJECT

private slots:
    void switchShowsTheVolumeChartsInsteadOfTheTimeCharts();
    void chartsAndFiguresShowTheVolumeFile();
    void runningPeriodsVolumeCountsWhileItRuns();
    void volumeAllowanceIsSavedWithTheOtherSettings();
    void volumeAllowanceIsALineOverTheMonthBars();
};

// The time charts are what the window opens with. Both charts of a kind have to change together,
// and switching back must hide the volume charts again.
void TestStatistikVolume::switchShowsTheVolumeChartsInsteadOfTheTimeCharts()
{
    Rig r;
    r.window->show();
    QVERIFY(r.shown("chartTage") && r.shown("chartMonate"));
    QVERIFY(!r.shown("chartVolumenTage") && !r.shown("chartVolumenMonate"));
    QTest::mouseClick(r.find<QRadioButton>("radioDatenvolumen"), Qt::LeftButton);
    QVERIFY(!r.shown("chartTage") && !r.shown("chartMonate"));
    QVERIFY(r.shown("chartVolumenTage") && r.shown("chartVolumenMonate"));
    QTest::mouseClick(r.find<QRadioButton>("radioOnlineZeit"), Qt::LeftButton);
    QVERIFY(r.shown("chartTage") && !r.shown("chartVolumenTage"));
}

void TestStatistikVolume::chartsAndFiguresShowTheVolumeFile()
{
    Rig r;
    r.window->resize(1000, 820);
    r.window->show();
    QTest::mouseClick(r.find<QRadioButton>("radioDatenvolumen"), Qt::LeftButton);

    auto* days = r.find<VolumeChart>("chartVolumenTage");
    QCOMPARE(days->received()->count(), 31);
    // 1 December's 2 GB puts the whole chart in gigabytes.
    QCOMPARE(days->axis()->titleText(), QStringLiteral("GB"));
    // Index 30 is today, 1 is 1 December and 0 is 30 November. Today's 40 MB + 10 MB are 0.05 in
    // the chart's GB, though the bar's text picks its own unit and says 50,0 MB.
    QCOMPARE(days->received()->at(30), 0.05);
    QCOMPARE(days->sent()->at(30), 0.001);
    QCOMPARE(days->received()->at(1), 1.5);
    QCOMPARE(days->barText(30), QStringLiteral("30.12.2026: 51,0 MB (empfangen 50,0 MB, gesendet 1,0 MB)"));
    QCOMPARE(days->barText(1), QStringLiteral("01.12.2026: 2,0 GB (empfangen 1,5 GB, gesendet 500,0 MB)"));
    QCOMPARE(days->barText(0), QStringLiteral("30.11.2026: 0,0 MB (empfangen 0,0 MB, gesendet 0,0 MB)"));

    auto* months = r.find<VolumeChart>("chartVolumenMonate");
    QCOMPARE(months->received()->count(), 24);
    QCOMPARE(months->axis()->titleText(), QStringLiteral("GB"));
    // December's received bytes are 1500 + 40 + 10 = 1550 MB. The bar keeps 1.55 where the label
    // below rounds to 1,6 GB.
    QCOMPARE(months->received()->at(23), 1.55);
    QCOMPARE(months->sent()->at(22), 0.5);
    // Twelve months before bar 23 is December 2025. QCOMPARE allows doubles only a relative
    // difference, so even 7 bytes, 7e-9 GB, are told apart from zero.
    QCOMPARE(months->received()->at(11), 7e-9);

    QCOMPARE(r.text("pAktEmpfangen"), QStringLiteral("1,6 GB"));
    QCOMPARE(r.text("pAktGesendet"), QStringLiteral("501,0 MB"));
    // The sum is rounded once, from the bytes: 1550 + 501 = 2051 MB gives 2,1 GB.
    QCOMPARE(r.text("pAktVolumen"), QStringLiteral("2,1 GB"));
    QCOMPARE(r.text("pVorEmpfangen"), QStringLiteral("1,0 GB"));
    QCOMPARE(r.text("pVorGesendet"), QStringLiteral("500,0 MB"));
    QCOMPARE(r.text("pVorVolumen"), QStringLiteral("1,5 GB"));
    QVERIFY(r.messages.errors.isEmpty() && r.messages.messages.isEmpty());

    const QString shots = QDir::currentPath() + QStringLiteral("/shots");
    QDir().mkpath(shots);
    QVERIFY(r.window->grab().save(shots + QStringLiteral("/statistik-datenvolumen.png")));
}

void TestStatistikVolume::runningPeriodsVolumeCountsWhileItRuns()
{
    Rig r;
    r.window->show();
    QTest::mouseClick(r.find<QRadioButton>("radioDatenvolumen"), Qt::LeftButton);
    QCOMPARE(r.text("pAktEmpfangen"), QStringLiteral("1,6 GB"));
    RecorderTick running;
    // The running volume comes with the tick and is added to what the file holds: 1550 + 500 =
    // 2050 MB received, 501 + 2 = 503 MB sent, and 50 + 500 = 550 MB for today's bar.
    running.volume = RunningVolume{Today, {500'000'000, 2'000'000}};
    r.window->followTick(running);
    QCOMPARE(r.text("pAktEmpfangen"), QStringLiteral("2,1 GB"));
    QCOMPARE(r.text("pAktGesendet"), QStringLiteral("503,0 MB"));
    QCOMPARE(r.find<VolumeChart>("chartVolumenTage")->received()->at(30), 0.55);
    // A line appended to the file shows at the next look, too.
    writeFile(r.dir.programPath + ".vol", Volumes + "30.12.2026;21:00:00;0;1000000\r\n");
    // The same tick again must not add its 2 MB a second time: 501 + 1 from the new line + 2
    // running are 504 MB, not 506.
    r.window->followTick(running);
    QCOMPARE(r.text("pAktGesendet"), QStringLiteral("504,0 MB"));
}

void TestStatistikVolume::volumeAllowanceIsSavedWithTheOtherSettings()
{
    Rig r;
    r.window->show();
    auto* check = r.find<QCheckBox>("checkVolumen");
    auto* edit = r.find<QSpinBox>("editVolumen");
    // Without the tick in the box there is no allowance, and the number field stays disabled until
    // it is set.
    QVERIFY(!check->isChecked() && !edit->isEnabled());
    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(edit->isEnabled());
    edit->setValue(10'000);
    QTest::mouseClick(r.find<QPushButton>("btnSave"), Qt::LeftButton);
    QVERIFY(readFile(r.dir.iniPath()).contains("[statistik]"));
    QVERIFY(readFile(r.dir.iniPath()).contains("stat_volume_mb=10000"));
    // The settings object in use has to know the new value right after the save, not only the
    // file.
    QCOMPARE(r.settings.statistik().volumeMegabytes, std::optional<qint64>(10'000));

    // A second settings object shares nothing with the first but the path, so its value can only
    // come from the file.
    RecordingMessages messages;
    LiveSettings reread(r.dir.iniPath(), messages);
    reread.loadStatistik();
    QCOMPARE(reread.statistik().volumeMegabytes, std::optional<qint64>(10'000));
}

// As the time chart draws its allowance: across the month bars, in the axis's unit, in the legend.
void TestStatistikVolume::volumeAllowanceIsALineOverTheMonthBars()
{
    Rig r;
    r.window->show();
    r.find<QRadioButton>("radioDatenvolumen")->click();
    auto* months = r.find<VolumeChart>("chartVolumenMonate");
    // No allowance is set at first, so the line exists but stays hidden.
    QVERIFY(!months->limitLine()->isVisible());

    r.find<QCheckBox>("checkVolumen")->setChecked(true);
    r.find<QSpinBox>("editVolumen")->setValue(10'000);
    QTest::mouseClick(r.find<QPushButton>("btnSave"), Qt::LeftButton);
    QVERIFY(months->limitLine()->isVisible());
    // 10,0 GB: the bars are in GB here (2,0 GB in December).
    QCOMPARE(months->limitLine()->points(), (QList<QPointF>{{-0.5, 10.0}, {23.5, 10.0}}));
    // The highest bar is only about 2 GB; the axis has to stretch for the allowance, or the line
    // would lie above the visible part.
    QVERIFY(months->axis()->max() >= 10.0);
    const QList<QLegendMarker*> markers = months->chart()->legend()->markers(months->limitLine());
    QVERIFY(!markers.isEmpty() && markers.first()->isVisible());

    // Taking the allowance away takes effect with the save, and the line has to go again.
    r.find<QCheckBox>("checkVolumen")->setChecked(false);
    QTest::mouseClick(r.find<QPushButton>("btnSave"), Qt::LeftButton);
    QVERIFY(!months->limitLine()->isVisible());
}

// The moc include below has to stay after the class, since the generated code needs its full
// definition.
QTEST_MAIN(TestStatistikVolume)
#include "tst_statistikvolume.moc"
