/*
 * Drives the Statistik window the way a user would and compares its labels, charts and saved ini
 * file with figures worked out by hand. Each test builds its own Rig, which writes a log, a volume
 * file and an ini into a program directory, sets the clock to 30 December 2026, 20:00, and creates
 * the window from them. From there control goes through named child widgets, through followTick
 * after the clock has moved, or through the save and plan buttons, whose result is read back from
 * the ini. Nothing is shared between tests except the constant fixtures.
 */
#include "core/log/LogTotals.h"
#include "core/recording/Recorder.h"
#include "core/tariff/PlanTotals.h"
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
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

// The log and volume fixtures below write their dates in this pattern, so the two have to change
// together.
const QString Format = QStringLiteral("dd.MM.yyyy");
// Every expected figure hangs on this date and on the clock's 20:00. Moving either changes the
// forecasts, the days left and the chart indexes.
const QDate Today(2026, 12, 30);

// Two hours on the 14th (the period before the 15th's), five on the 16th, 5:15 today; 3 GB on
// the 16th and 1 GB today.
const QByteArray Log = "Mo.;14.12.2026;10:00:00;12:00:00;02:00:00;manuell\r\n"
                       "Mi.;16.12.2026;10:00:00;15:00:00;05:00:00;DFÜ: Telekom LTE\r\n"
                       "Mi.;30.12.2026;10:00:00;15:15:00;05:15:00;DFÜ: Telekom LTE\r\n";
// Each line is date, start time, bytes received and bytes sent. There is no comment in it, so a
// plan's share needs the log as well; date and start time therefore repeat those of the log's
// lines. Units are decimal: 2500000000 + 500000000 bytes are the 3 GB.
const QByteArray Volumes = "16.12.2026;10:00:00;2500000000;500000000\r\n"
                           "30.12.2026;10:00:00;900000000;100000000\r\n";
// The used figures belong to the period that begins on stat_used_since. It has to be a start that
// the cycle day yields, here the 15th, for 1:20 and 350 MB to count in the December period.
const QByteArray Ini = "[statistik]\nstat_allowance=30:00\nstat_volume_mb=10000\nstat_cycle_day=15\n"
                       "stat_used_since=2026-12-15\nstat_used_time=01:20\nstat_used_mb=350\n";

// Member order matters: dir comes first because the other initialisers take their paths from it,
// clock and messages come before the totals that use them, and window comes last so that it is
// destroyed before the objects it was given.
struct Rig
{
    // The members are already constructed when this body writes the files, so the expected figures
    // rely on the files being read afterwards. FormCreate comes last, once the window has its
    // volumes and plans; a test may call it again to refill the input fields.
    explicit Rig(const QByteArray& ini = Ini, const QByteArray& log = Log, const QByteArray& vol = Volumes)
    {
        writeFile(dir.logPath(), log);
        writeFile(dir.programPath + ".vol", vol);
        writeFile(dir.iniPath(), ini);
        window = std::make_unique<TStatistik>(totals, clock, messages, config, Format);
        window->showVolume(volumes);
        window->showPlans(byPlan);
        window->FormCreate();
    }
    template <typename T> T* find(const char* name) const { return namedChild<T>(*window, name); }
    QString text(const char* label) const { return find<QLabel>(label)->text(); }
    // Takes any widget, not just labels. isVisibleTo asks whether the widget would show if the
    // window did, so a hidden parent between the two also makes it false.
    bool shown(const char* label) const { return find<QWidget>(label)->isVisibleTo(window.get()); }

    ProgramDir dir;
    TestClock clock{QDateTime(Today, QTime(20, 0))};
    RecordingMessages messages;
    LogTotals totals{dir.logPath(), clock, messages, Format};
    VolumeTotals volumes{dir.programPath + ".vol", messages, Format};
    LiveSettings config{dir.iniPath(), messages};
    PlanTotals byPlan{dir.logPath(), dir.programPath + ".vol", Format};
    std::unique_ptr<TStatistik> window;
};

} // namespace

// The Statistik window's billing period: the boxes name it, count it, and say where it heads.
class TestStatistikTariff : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds and runs the private slots by itself, in this order; a new test needs only its
    // declaration here and its body.
    void boxesCountAndNameTheBillingPeriod();
    void forecastDaysLeftAndDailyBudgetOfThePeriodInForce();
    void monthChartShowsBillingPeriodsAndMarksTheForecast();
    void calendarMonthWithoutANewKeyOrRow();
    void cycleDayPaceAndUsedBeforeAreSaved();
    void planIsAddedForACommentChosenAndRemoved();
    void twoPlansEachWithItsOwnPeriod();
};

// With a cycle day of 15, 30 December falls into 15.12. to 14.01. Counted there are 5:00 and 5:15,
// so 30:00 - 10:15 - 1:20 leaves 18:25. The period before has only the 2:00 of the 14th and none
// of the used time, hence 28:00.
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
    // A fixed size keeps the picture taken below comparable from run to run.
    r.window->resize(1024, 768);
    r.window->show();
    QCOMPARE(r.text("lblAktPrognose"), QStringLiteral("Prognose bis 14.01.:"));
    // The counted and the earlier use are scaled together from 380 elapsed hours to the period's
    // 744. 11:35:00 is 41700 s, times 744 / 380 gives 81644 s or 22:40:44; 4350 MB become 8517 MB,
    // shown as 8,5 GB.
    QCOMPARE(r.text("pAktPrognose"), QStringLiteral("22:40:44 / 8,5 GB"));
    // Today counts as a day left: 30 and 31 December and 14 days of January make 16.
    QCOMPARE(r.text("pAktTage"), QStringLiteral("16"));
    // What remains is spread over those 16 days: 18:25:00 is 66300 s, or 4143 s a day with the
    // fraction dropped, and 10000 - 4350 = 5650 MB make 353,1 MB.
    QCOMPARE(r.text("pAktProTag"), QStringLiteral("01:09:03 / 353,1 MB"));
    QCOMPARE(r.text("pAktVerbraucht"), QStringLiteral("01:20:00 / 350,0 MB"));
    QVERIFY(r.shown("pAktPrognose") && r.shown("pAktProTag") && r.shown("pAktVerbraucht"));

    const QString shots = QDir::currentPath() + QStringLiteral("/shots");
    // QPixmap::save creates no directories, so the folder has to exist first. The picture stays
    // there after the run for someone to look at; only the saving itself is checked.
    QDir().mkpath(shots);
    QVERIFY(r.window->grab().save(shots + QStringLiteral("/statistik-zeitraum.png")));

    // On the period's last day one day is left; the next day starts a new period, without what
    // was used before the old one's counting.
    r.clock.setWallClock(QDateTime(QDate(2027, 1, 14), QTime(12, 0)));
    // Setting the clock alone changes no label; the tick makes the window look at the time again.
    // It is given no running period, so the counted figures stay those of the files.
    r.window->followTick(tickOf(std::nullopt));
    QCOMPARE(r.text("pAktTage"), QStringLiteral("1"));
    r.clock.setWallClock(QDateTime(QDate(2027, 1, 15), QTime(0, 0)));
    r.window->followTick(tickOf(std::nullopt));
    QCOMPARE(r.find<QGroupBox>("pAktMonat")->title(), QStringLiteral("Zeitraum 15.01.2027 – 14.02.2027"));
    QCOMPARE(r.text("pAktTage"), QStringLiteral("31"));
    QVERIFY(!r.shown("pAktPrognose")); // nothing of it has passed yet
    QVERIFY(!r.shown("pAktVerbraucht"));
    // The new period has its full allowance and 31 days, 17 in January and 14 in February: 108000
    // s / 31 is 3483 s or 00:58:03, and 10000 MB / 31 is 322,6 MB.
    QCOMPARE(r.text("pAktProTag"), QStringLiteral("00:58:03 / 322,6 MB"));
}

// Bars are in hours, oldest first: 23 is the running period and 22 the one before. They show
// counted time alone, 10.25 for 10:15, whereas the forecast line also takes in the 1:20 used
// earlier and so stands at the 81644 s of the forecast label.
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
    // The empty price key is there on purpose: the save at the end has to give this text back byte
    // for byte, without dropping the key or adding one for the cycle day.
    const QByteArray ini = "[statistik]\nstat_allowance=30:00\nstat_warn_percent=80\nstat_price_cent=\n";
    Rig r(ini);
    r.window->show();
    QCOMPARE(r.find<QGroupBox>("pAktMonat")->title(), QStringLiteral("akt. Monat: Dez 2026"));
    QCOMPARE(r.find<QGroupBox>("pVorMonat")->title(), QStringLiteral("Vormonat: Nov 2026"));
    // By the calendar month the 14th belongs to December as well: 2:00 + 5:00 + 5:15 = 12:15,
    // against 10:15 with a cycle day of 15.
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
    // Every month has the days 1 to 28, so a period can begin on the chosen day even in February.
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
    // stat_used_since is not typed in anywhere: it is the start of the period running on 30
    // December with the cycle day just set. The time is written as 1:20 while the fixture has
    // 01:20, so both spellings have to be readable.
    for (const char* line : {"stat_cycle_day=15\n", "stat_warn_pace=1\n", "stat_used_since=2026-12-15\n",
                             "stat_used_time=1:20\n", "stat_used_mb=350\n"}) {
        QVERIFY2(file.contains(line), line);
    }
    // The boxes follow the save at once, with no second FormCreate.
    QCOMPARE(r.find<QGroupBox>("pAktMonat")->title(), QStringLiteral("Zeitraum 15.12.2026 – 14.01.2027"));
    QCOMPARE(r.text("pAktVerbraucht"), QStringLiteral("01:20:00 / 350,0 MB"));

    // In the next period the figures entered for the old one are none of its own.
    r.clock.setWallClock(QDateTime(QDate(2027, 1, 20), QTime(12, 0)));
    // 20 January lies in the period from 15.01., but the saved figures carry 2026-12-15. Filling
    // the fields again therefore has to give zeros, or the next save would book the old use to the
    // new period.
    r.window->FormCreate();
    QCOMPARE(r.find<QSpinBox>("editVerbrauchtStunden")->value(), 0);
    QCOMPARE(r.find<QSpinBox>("editVerbrauchtMB")->value(), 0);
    QCOMPARE(r.messages.errors, QStringList());
}

void TestStatistikTariff::planIsAddedForACommentChosenAndRemoved()
{
    Rig r;
    r.window->show();
    QVERIFY(r.shown("rowTarif"));
    QVERIFY(!r.shown("comboTarif")); // nothing to choose from yet
    auto* comments = r.find<QComboBox>("comboKommentar");
    QCOMPARE(comments->count(), 0); // asked for when the list opens
    comments->showPopup();
    QCOMPARE(comments->count(), 2);
    // Choosing a comment proposes a plan name without the "DFÜ: " in front. The name becomes the
    // ini section, while tarif_match keeps the whole comment, since that is what the log's lines
    // hold.
    comments->setCurrentIndex(comments->findText(QStringLiteral("DFÜ: Telekom LTE")));
    QCOMPARE(r.find<QLineEdit>("editTarifName")->text(), QStringLiteral("Telekom LTE"));
    QTest::mouseClick(r.find<QPushButton>("btnTarifNeu"), Qt::LeftButton);

    QVERIFY(readFile(r.dir.iniPath()).contains("[tarif Telekom LTE]\ntarif_match=DFÜ: Telekom LTE\n"));
    QVERIFY(r.shown("comboTarif"));
    QCOMPARE(r.find<QComboBox>("comboTarif")->currentText(), QStringLiteral("Telekom LTE"));
    comments->showPopup();
    QCOMPARE(comments->count(), 1); // a comment has one plan
    // The plan's periods alone, without what the general plan had used before.
    QCOMPARE(r.text("pAktOnline"), QStringLiteral("10:15:00"));
    // 30:00 - 10:15 = 19:45: the new plan has the same allowance, but the 1:20 stays with the
    // general plan, which would otherwise leave 18:25.
    QCOMPARE(r.text("pAktRest"), QStringLiteral("19:45:00"));
    QCOMPARE(r.text("pAktVolumen"), QStringLiteral("4,0 GB"));
    QCOMPARE(r.text("pVorOnline"), QStringLiteral("00:00:00"));

    // The general plan keeps the period by hand on the 14th, the period before's.
    r.find<QComboBox>("comboTarif")->setCurrentIndex(0);
    QCOMPARE(r.text("pAktOnline"), QStringLiteral("00:00:00"));
    QCOMPARE(r.text("pVorOnline"), QStringLiteral("02:00:00"));
    QCOMPARE(r.text("pAktVolumen"), QStringLiteral("0,0 MB"));

    r.find<QComboBox>("comboTarif")->setCurrentIndex(1);
    QTest::mouseClick(r.find<QPushButton>("btnTarifEntfernen"), Qt::LeftButton);
    // The search covers both the section heading and the tarif_match key, so removal may leave
    // neither behind.
    QVERIFY(!readFile(r.dir.iniPath()).contains("tarif"));
    QVERIFY(!r.shown("comboTarif"));
    // Without the plan its comment counts for the general plan again, which brings back the 10:15.
    QCOMPARE(r.text("pAktOnline"), QStringLiteral("10:15:00"));
    QCOMPARE(r.messages.errors, QStringList());
}

// LTE from the 15th with 10 GB, DSL by the calendar month with 30 hours, and the general plan.
void TestStatistikTariff::twoPlansEachWithItsOwnPeriod()
{
    const QByteArray log = Log + "Fr.;04.12.2026;10:00:00;13:00:00;03:00:00;DFÜ: DSL\r\n"
                                 "Mo.;28.12.2026;10:00:00;18:00:00;08:00:00;DFÜ: DSL\r\n";
    const QByteArray vol = Volumes + "04.12.2026;10:00:00;800000000;20000000\r\n"
                                     "28.12.2026;10:00:00;1500000000;100000000\r\n";
    const QByteArray ini = "[statistik]\nstat_allowance=10:00\n"
                           "[tarif Telekom LTE]\ntarif_match=DFÜ: Telekom LTE\nstat_volume_mb=10000\n"
                           "stat_cycle_day=15\nstat_warn_pace=1\n"
                           "[tarif DSL]\ntarif_match=DFÜ: DSL\nstat_allowance=30:00\nstat_price_cent=0.5\n";
    Rig r(ini, log, vol);
    r.window->resize(1024, 768);
    r.window->show();
    auto* plans = r.find<QComboBox>("comboTarif");
    QCOMPARE(plans->count(), 3);
    plans->setCurrentIndex(1);
    QCOMPARE(r.find<QGroupBox>("pAktMonat")->title(), QStringLiteral("Zeitraum 15.12.2026 – 14.01.2027"));
    // No used time here, so 10:15:00 alone is scaled: 36900 s times 744 / 380 gives 72246 s or
    // 20:04:06, and 4000 MB give 7,8 GB.
    QCOMPARE(r.text("pAktPrognose"), QStringLiteral("20:04:06 / 7,8 GB"));
    // Only the volume has a daily budget, (10000 - 4000) / 16 = 375 MB. This plan sets no time
    // allowance and does not take over the general section's 10:00.
    QCOMPARE(r.text("pAktProTag"), QStringLiteral("375,0 MB"));
    QCOMPARE(r.find<QSpinBox>("editZeitraumTag")->value(), 15);
    QVERIFY(r.find<QCheckBox>("checkTempo")->isChecked());
    // The charts hold the plan's periods alone: DSL's 8 hours on the 28th are not LTE's.
    auto* months = r.find<HistoryChart>("chartMonate");
    auto* days = r.find<HistoryChart>("chartTage");
    QCOMPARE(months->bars()->at(23), 10.25);
    // The day chart ends with today at 30, so in this fixture a December day's index equals its
    // date: 28 is the 28th.
    QCOMPARE(days->bars()->at(28), 0.0);
    QCOMPARE(days->bars()->at(30), 5.25);
    const QString shots = QDir::currentPath() + QStringLiteral("/shots");
    QDir().mkpath(shots);
    QVERIFY(r.window->grab().save(shots + QStringLiteral("/statistik-zwei-tarife.png")));

    plans->setCurrentIndex(2);
    QCOMPARE(r.find<QGroupBox>("pAktMonat")->title(), QStringLiteral("akt. Monat: Dez 2026"));
    QCOMPARE(r.text("pAktOnline"), QStringLiteral("11:00:00"));
    // The price is per minute: 3:00 + 8:00 are 660 minutes, times 0.5 cent makes 330 cents.
    QCOMPARE(r.text("pAktKosten"), QStringLiteral("3,30 €"));
    QCOMPARE(months->bars()->at(23), 11.0);
    QCOMPARE(days->bars()->at(28), 8.0);
    QCOMPARE(r.text("pAktVolumen"), QStringLiteral("2,4 GB"));
    QCOMPARE(r.find<QSpinBox>("editZeitraumTag")->value(), 1);
    // Saved into the plan's own section.
    r.find<QSpinBox>("editZeitraumTag")->setValue(5);
    QTest::mouseClick(r.find<QPushButton>("btnSave"), Qt::LeftButton);
    QVERIFY(readFile(r.dir.iniPath()).contains("[tarif DSL]\ntarif_match=DFÜ: DSL\nstat_allowance=30:00\n"));
    // The LTE section's stat_cycle_day=15 cannot satisfy this search, because the 5 has to follow
    // the equals sign directly.
    QVERIFY(readFile(r.dir.iniPath()).contains("stat_cycle_day=5\n"));
    QVERIFY(readFile(r.dir.iniPath()).startsWith("[statistik]\nstat_allowance=10:00\n"));

    // The general plan by the calendar month: the period by hand on the 14th.
    plans->setCurrentIndex(0);
    QCOMPARE(r.text("pAktOnline"), QStringLiteral("02:00:00"));
    QCOMPARE(r.text("pVorOnline"), QStringLiteral("00:00:00"));
    QCOMPARE(months->bars()->at(23), 2.0);
    QCOMPARE(days->bars()->at(30), 0.0);
    QCOMPARE(r.messages.errors, QStringList());
}

// The class with Q_OBJECT sits in a .cpp file, so its generated moc code is included at the end,
// after the class is known.
QTEST_MAIN(TestStatistikTariff)
#include "tst_statistiktariff.moc"
