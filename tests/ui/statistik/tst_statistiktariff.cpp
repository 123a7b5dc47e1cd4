#include "core/log/LogTotals.h"
#include "core/recording/Recorder.h"
#include "core/volume/VolumeTotals.h"
#include "settings/LiveSettings.h"
#include "tests/support/NamedChild.h"
#include "tests/support/RecorderTicks.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"
#include "ui/statistik/HistoryChart.h"
#include "ui/statistik/uStatistik.h"

#include <QBarSet>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

const QString Format = QStringLiteral("dd.MM.yyyy");
const QDate Today(2026, 12, 30);

// Two hours on the 14th (the period before the 15th's), five on the 16th, 5:15 today; 3 GB on
// the 16th and 1 GB today.
const QByteArray Log = "Mo.;14.12.2026;10:00:00;12:00:00;02:00:00;manuell\r\n"
                       "Mi.;16.12.2026;10:00:00;15:00:00;05:00:00;DFÜ: Telekom LTE\r\n"
                       "Mi.;30.12.2026;10:00:00;15:15:00;05:15:00;DFÜ: Telekom LTE\r\n";
const QByteArray Volumes = "16.12.2026;10:00:00;2500000000;500000000\r\n"
                           "30.12.2026;10:00:00;900000000;100000000\r\n";
const QByteArray Ini = "[statistik]\nstat_allowance=30:00\nstat_volume_mb=10000\nstat_cycle_day=15\n"
                       "stat_used_since=2026-12-15\nstat_used_time=01:20\nstat_used_mb=350\n";

struct Rig
{
    explicit Rig(const QByteArray& ini = Ini)
    {
        writeFile(dir.logPath(), Log);
        writeFile(dir.programPath + ".vol", Volumes);
        writeFile(dir.iniPath(), ini);
        window = std::make_unique<TStatistik>(totals, clock, messages, config, Format);
        window->showVolume(volumes, [] { return std::nullopt; });
        window->FormCreate();
    }
    template <typename T> T* find(const char* name) const { return namedChild<T>(*window, name); }
    QString text(const char* label) const { return find<QLabel>(label)->text(); }
    bool shown(const char* label) const { return find<QWidget>(label)->isVisibleTo(window.get()); }

    ProgramDir dir;
    TestClock clock{QDateTime(Today, QTime(20, 0))};
    RecordingMessages messages;
    LogTotals totals{dir.logPath(), clock, messages, Format};
    VolumeTotals volumes{dir.programPath + ".vol", messages, Format};
    LiveSettings config{dir.iniPath(), messages};
    std::unique_ptr<TStatistik> window;
};

} // namespace

// The Statistik window's billing period: the boxes name it, count it, and say where it heads.
class TestStatistikTariff : public QObject
{
    Q_OBJECT

private slots:
    void boxesCountAndNameTheBillingPeriod();
    void forecastDaysLeftAndDailyBudgetOfThePeriodInForce();
    void monthChartShowsBillingPeriodsAndMarksTheForecast();
    void calendarMonthWithoutANewKeyOrRow();
    void cycleDayPaceAndUsedBeforeAreSaved();
};

void TestStatistikTariff::boxesCountAndNameTheBillingPeriod()
{
    Rig r;
    r.window->show();
    QCOMPARE(r.find<QGroupBox>("pAktMonat")->title(), QStringLiteral("Zeitraum 15.12.2026 – 14.01.2027"));
    QCOMPARE(r.find<QGroupBox>("pVorMonat")->title(), QStringLiteral("Vorzeitraum 15.11.2026 – 14.12.2026"));
    QCOMPARE(r.text("pAktOnline"), QStringLiteral("10:15:00"));
    QCOMPARE(r.text("pVorOnline"), QStringLiteral("02:00:00"));
    // What was used before counting began counts against the allowance.
    QCOMPARE(r.text("pAktRest"), QStringLiteral("18:25:00"));
    QCOMPARE(r.text("pVorRest"), QStringLiteral("28:00:00"));
    QCOMPARE(r.text("pAktVolumen"), QStringLiteral("4,0 GB"));
    QCOMPARE(r.text("pVorVolumen"), QStringLiteral("0,0 MB"));
    QCOMPARE(r.messages.errors, QStringList());
}

// 15 days and 20 hours of the 31 passed; 10:15 counted and 1:20 before, 4 GB and 350 MB.
void TestStatistikTariff::forecastDaysLeftAndDailyBudgetOfThePeriodInForce()
{
    Rig r;
    r.window->resize(1024, 768);
    r.window->show();
    QCOMPARE(r.text("lblAktPrognose"), QStringLiteral("Prognose bis 14.01.:"));
    QCOMPARE(r.text("pAktPrognose"), QStringLiteral("22:40:44 / 8,5 GB"));
    QCOMPARE(r.text("pAktTage"), QStringLiteral("16"));
    QCOMPARE(r.text("pAktProTag"), QStringLiteral("01:09:03 / 353,1 MB"));
    QCOMPARE(r.text("pAktVerbraucht"), QStringLiteral("01:20:00 / 350,0 MB"));
    QVERIFY(r.shown("pAktPrognose") && r.shown("pAktProTag") && r.shown("pAktVerbraucht"));

    const QString shots = QDir::currentPath() + QStringLiteral("/shots");
    QDir().mkpath(shots);
    QVERIFY(r.window->grab().save(shots + QStringLiteral("/statistik-zeitraum.png")));

    // On the period's last day one day is left; the next day starts a new period, without what
    // was used before the old one's counting.
    r.clock.setWallClock(QDateTime(QDate(2027, 1, 14), QTime(12, 0)));
    r.window->followTick(tickOf(std::nullopt));
    QCOMPARE(r.text("pAktTage"), QStringLiteral("1"));
    r.clock.setWallClock(QDateTime(QDate(2027, 1, 15), QTime(0, 0)));
    r.window->followTick(tickOf(std::nullopt));
    QCOMPARE(r.find<QGroupBox>("pAktMonat")->title(), QStringLiteral("Zeitraum 15.01.2027 – 14.02.2027"));
    QCOMPARE(r.text("pAktTage"), QStringLiteral("31"));
    QVERIFY(!r.shown("pAktPrognose")); // nothing of it has passed yet
    QVERIFY(!r.shown("pAktVerbraucht"));
    QCOMPARE(r.text("pAktProTag"), QStringLiteral("00:58:03 / 322,6 MB"));
}

void TestStatistikTariff::monthChartShowsBillingPeriodsAndMarksTheForecast()
{
    Rig r;
    r.window->show();
    auto* months = r.find<HistoryChart>("chartMonate");
    QCOMPARE(months->bars()->count(), 24);
    QCOMPARE(months->bars()->at(23), 10.25);
    QCOMPARE(months->bars()->at(22), 2.0);
    QCOMPARE(months->barText(23), QStringLiteral("15.12.2026 – 14.01.2027: 10:15:00"));
    QVERIFY(months->forecastLine()->isVisible());
    QCOMPARE(months->forecastLine()->count(), 2);
    QCOMPARE(months->forecastLine()->at(0).y(), 81644 / 3600.0);
}

// Someone who never set a cycle day: the month as before, and a save writes no new key.
void TestStatistikTariff::calendarMonthWithoutANewKeyOrRow()
{
    const QByteArray ini = "[statistik]\nstat_allowance=30:00\nstat_warn_percent=80\nstat_price_cent=\n";
    Rig r(ini);
    r.window->show();
    QCOMPARE(r.find<QGroupBox>("pAktMonat")->title(), QStringLiteral("akt. Monat: Dez 2026"));
    QCOMPARE(r.find<QGroupBox>("pVorMonat")->title(), QStringLiteral("Vormonat: Nov 2026"));
    QCOMPARE(r.find<HistoryChart>("chartMonate")->barText(23), QStringLiteral("Dez 2026: 12:15:00"));
    QCOMPARE(r.find<QSpinBox>("editZeitraumTag")->text(), QStringLiteral("1."));
    QVERIFY(!r.shown("pAktVerbraucht"));
    QTest::mouseClick(r.find<QPushButton>("btnSave"), Qt::LeftButton);
    QCOMPARE(readFile(r.dir.iniPath()), ini);
}

void TestStatistikTariff::cycleDayPaceAndUsedBeforeAreSaved()
{
    Rig r("");
    r.window->show();
    auto* day = r.find<QSpinBox>("editZeitraumTag");
    QCOMPARE(day->minimum(), 1);
    QCOMPARE(day->maximum(), 28);
    day->setValue(15);
    QCOMPARE(day->text(), QStringLiteral("15."));
    r.find<QCheckBox>("checkTempo")->setChecked(true);
    r.find<QSpinBox>("editVerbrauchtStunden")->setValue(1);
    r.find<QSpinBox>("editVerbrauchtMinuten")->setValue(20);
    r.find<QSpinBox>("editVerbrauchtMB")->setValue(350);
    QTest::mouseClick(r.find<QPushButton>("btnSave"), Qt::LeftButton);
    const QByteArray file = readFile(r.dir.iniPath());
    for (const char* line : {"stat_cycle_day=15\n", "stat_warn_pace=1\n", "stat_used_since=2026-12-15\n",
                             "stat_used_time=1:20\n", "stat_used_mb=350\n"}) {
        QVERIFY2(file.contains(line), line);
    }
    QCOMPARE(r.find<QGroupBox>("pAktMonat")->title(), QStringLiteral("Zeitraum 15.12.2026 – 14.01.2027"));
    QCOMPARE(r.text("pAktVerbraucht"), QStringLiteral("01:20:00 / 350,0 MB"));

    // In the next period the figures entered for the old one are none of its own.
    r.clock.setWallClock(QDateTime(QDate(2027, 1, 20), QTime(12, 0)));
    r.window->FormCreate();
    QCOMPARE(r.find<QSpinBox>("editVerbrauchtStunden")->value(), 0);
    QCOMPARE(r.find<QSpinBox>("editVerbrauchtMB")->value(), 0);
    QCOMPARE(r.messages.errors, QStringList());
}

QTEST_MAIN(TestStatistikTariff)
#include "tst_statistiktariff.moc"
