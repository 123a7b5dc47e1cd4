/*
 * Tests the statistics window on a real log and INI file in a temporary folder, with a clock moved
 * by hand. Rig writes the files, makes the window and finds its widgets by object name; tests then
 * change the log, the running period, the clock or the fields and read back what the window shows
 * and what the INI file holds. Totals come from the log plus the period still running, which
 * reaches the window through followTick(). Times in the charts are hours as fractions, in the
 * labels texts such as 43:07:12.
 */
#include "core/log/LogTotals.h"
#include "settings/LiveSettings.h"
#include "settings/StatistikSection.h"
#include "tests/support/PlainIniReader.h"
#include "tests/support/RecorderTicks.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"
#include "ui/statistik/HistoryChart.h"
#include "ui/statistik/SavedNote.h"
#include "ui/statistik/uStatistik.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QToolTip>
#include <QValueAxis>

#include <sys/stat.h>

namespace {

const QString Format = QStringLiteral("dd.MM.yyyy");
// The day of the newest log entries; the clock starts on it, so results do not depend on the real
// date.
const QDate Today(2026, 12, 30);

// One log line. Only the date and the duration vary: the weekday and the two clock times are the
// same in each line, and the totals expected below come from the durations alone.
QByteArray entry(const QByteArray& datum, const QByteArray& dauer)
{
    return "Mi.;" + datum + ";10:00:00;11:00:00;" + dauer + ";manuell\r\n";
}

// 41:07:12 today, 2:00:00 on 1 December, 0:30:00 in November, 5 hours a year ago.
const QByteArray Log = entry("30.12.2026", "23:59:59") + entry("30.12.2026", "17:07:13") +
                       entry("01.12.2026", "02:00:00") + entry("15.11.2026", "00:30:00") +
                       entry("30.12.2025", "05:00:00");

// The order of the members matters: totals, settings and window are made from dir, clock and
// messages, so those are declared first. The window is last and is therefore destroyed first,
// while what it was made with still exists.
struct Rig
{
    explicit Rig(const QByteArray& ini = {})
    {
        writeFile(dir.logPath(), Log);
        // Without INI text no file is written, so the window starts as it does for a user who
        // never saved settings.
        if (!ini.isEmpty()) {
            writeFile(dir.iniPath(), ini);
        }
        window = std::make_unique<TStatistik>(totals, clock, messages, settings, Format);
        // The settings are read by the end of this call, so both files must be in place before it.
        window->FormCreate();
    }
    template <typename T> T* find(const char* name) const
    {
        T* child = window->findChild<T*>(QLatin1String(name));
        // A wrong object name ends the run with that name, where a null pointer would crash in the
        // caller.
        if (child == nullptr) {
            qFatal("no %s", name);
        }
        return child;
    }
    QString text(const char* label) const { return find<QLabel>(label)->text(); }
    // Asks whether the label itself would show, which does not depend on the window being open.
    bool shown(const char* label) const { return find<QLabel>(label)->isVisibleTo(window.get()); }
    // Bars run from oldest to newest: index 30 of chartTage is today, index 23 of chartMonate the
    // current month.
    double bar(const char* chart, int index) const { return find<HistoryChart>(chart)->bars()->at(index); }
    // While running is empty, the tick stands for a time with no period open.
    void tick() { window->followTick(tickOf(running)); }

    ProgramDir dir;
    TestClock clock{QDateTime(Today, QTime(20, 0))};
    RecordingMessages messages;
    LogTotals totals{dir.logPath(), clock, messages, Format};
    LiveSettings settings{dir.iniPath(), messages};
    std::optional<RunningPeriod> running;
    std::unique_ptr<TStatistik> window;
};

double hours(int h, int m, int s)
{
    // Divided by 3600.0 to keep the fraction: 41:07:12 is 148032 seconds, or 41.12 hours.
    return (h * 3600 + m * 60 + s) / 3600.0;
}

} // namespace

class TestStatistik : public QObject
{
    Q_OBJECT

private slots:
    void chartsAndSummaryShowTheLog();
    void barTellsItsTimeInFullHoursOnHover();
    void hourAxisCountsInWholeHours_data();
    void hourAxisCountsInWholeHours();
    void followsAChangedLogAtOnceAndTheRunningPeriodOnceAMinute();
    void settingsAreSavedInTheirOwnSectionAndReadBack();
    void pastedTextNeverReachesTheFile_data();
    void pastedTextNeverReachesTheFile();
    void enterSavesWithASignAndClosingRevertsTheUnsaved();
    void priceShowsAsEntered_data();
    void priceShowsAsEntered();
    void opensCentredOnTheScreen();
    void valueThatIsNoValueIsReportedOnceAndNotSet();
    void madeAfterTheStartShowsTheSettingsAndTheRunningPeriod();
};

void TestStatistik::chartsAndSummaryShowTheLog()
{
    // An allowance of 60 hours a month and a price of 1.9 cent a minute, so that the rest and the
    // cost have something to show.
    Rig r("[statistik]\nstat_allowance=60:00\nstat_price_cent=1.9\n");
    r.window->show();

    auto* days = r.find<HistoryChart>("chartTage");
    // Thirty-one days ending today: index 0 is 30 November, index 1 is 1 December and index 30 is
    // 30 December.
    QCOMPARE(days->bars()->count(), 31);
    QCOMPARE(r.bar("chartTage", 30), hours(41, 7, 12));
    QCOMPARE(r.bar("chartTage", 29), 0.0);
    QCOMPARE(r.bar("chartTage", 1), hours(2, 0, 0));
    QCOMPARE(r.bar("chartTage", 0), 0.0); // 30 November
    // Day numbers, upright, one under each bar although 30 November and 30 December share one;
    // the months named once below them.
    const auto* dayAxis = qobject_cast<QBarCategoryAxis*>(days->chart()->axes(Qt::Horizontal).first());
    QCOMPARE(dayAxis->count(), 31);
    // QBarCategoryAxis takes a category only once, so equal labels are kept distinct by a
    // zero-width space. It is removed here to compare what a reader sees.
    const auto visible = [dayAxis](int i) { return dayAxis->at(i).remove(QChar(0x200B)); };
    QCOMPARE(visible(0), QStringLiteral("30"));
    QCOMPARE(visible(1), QStringLiteral("1"));
    QCOMPARE(visible(30), QStringLiteral("30"));
    QCOMPARE(dayAxis->labelsAngle(), 0);
    QCOMPARE(dayAxis->titleText(), QStringLiteral("November – Dezember 2026"));
    QVERIFY(dayAxis->isTitleVisible());

    auto* months = r.find<HistoryChart>("chartMonate");
    QCOMPARE(months->bars()->count(), 24);
    // 41:07:12 of today and 2:00:00 of 1 December.
    QCOMPARE(r.bar("chartMonate", 23), hours(43, 7, 12));
    QCOMPARE(r.bar("chartMonate", 22), hours(0, 30, 0));
    // Index 0 is January 2025, so index 11 is December 2025 with its single entry of five hours.
    QCOMPARE(r.bar("chartMonate", 11), hours(5, 0, 0));
    const auto* monthAxis = qobject_cast<QBarCategoryAxis*>(months->chart()->axes(Qt::Horizontal).first());
    // Whole under each bar: the month, and the year under the first bar and under each January.
    QCOMPARE(monthAxis->at(0), QStringLiteral("Jan<br>2025"));
    QCOMPARE(monthAxis->at(1), QStringLiteral("Feb"));
    QCOMPARE(monthAxis->at(12), QStringLiteral("Jan<br>2026"));
    QCOMPARE(monthAxis->at(23).remove(QChar(0x200B)), QStringLiteral("Dez")); // the second "Dez" kept apart
    QCOMPARE(monthAxis->labelsAngle(), 0);
    QVERIFY(!monthAxis->isTitleVisible());
    QVERIFY(months->limitLine()->isVisible());
    // Bars are centred on whole numbers, so the line starts half a bar before the first and ends
    // half a bar after the last, at the height of 60 hours.
    QCOMPARE(months->limitLine()->points(), (QList<QPointF>{{-0.5, 60.0}, {23.5, 60.0}}));
    // The allowance is for a month, so the chart of days has no line for it.
    QVERIFY(!days->limitLine()->isVisible());

    QCOMPARE(r.find<QGroupBox>("pAktMonat")->title(), QStringLiteral("akt. Monat: Dez 2026"));
    QCOMPARE(r.text("pAktOnline"), QStringLiteral("43:07:12"));
    // Begun minutes period by period: 1440 + 1028 + 120.
    QCOMPARE(r.text("pAktMinuten"), QStringLiteral("2.588"));
    QVERIFY(r.find<QLabel>("pAktMinuten")->toolTip().contains(QStringLiteral("aufgerundet")));
    QCOMPARE(r.text("pAktKontingent"), QStringLiteral("60:00:00"));
    // The rest is counted in exact seconds, not in begun minutes: 60:00:00 less 43:07:12.
    QCOMPARE(r.text("pAktRest"), QStringLiteral("16:52:48"));
    // The cost is counted in begun minutes: 2588 at 1.9 cent are 4917.2 cent, shown as 49,17 €.
    QCOMPARE(r.text("pAktKosten"), QStringLiteral("49,17 €"));
    QCOMPARE(r.find<QGroupBox>("pVorMonat")->title(), QStringLiteral("Vormonat: Nov 2026"));
    QCOMPARE(r.text("pVorOnline"), QStringLiteral("00:30:00"));
    QCOMPARE(r.text("pVorMinuten"), QStringLiteral("30"));
    QCOMPARE(r.text("pVorRest"), QStringLiteral("59:30:00"));
    // Thirty minutes at 1.9 cent are 57 cent.
    QCOMPARE(r.text("pVorKosten"), QStringLiteral("0,57 €"));
    QVERIFY(r.messages.errors.isEmpty() && r.messages.messages.isEmpty());
}

void TestStatistik::barTellsItsTimeInFullHoursOnHover()
{
    Rig r;
    r.window->show();
    auto* days = r.find<HistoryChart>("chartTage");
    QCOMPARE(days->barText(30), QStringLiteral("30.12.2026: 41:07:12"));
    QCOMPARE(r.find<HistoryChart>("chartMonate")->barText(22), QStringLiteral("Nov 2026: 00:30:00"));

    // The pointer over the middle of the last bar, moved through the window as a user moves it: no
    // button held, so the chart sees the moves only when it asks for them.
    QVERIFY(QTest::qWaitForWindowExposed(r.window.get()));
    // Room for the whole chart: on the test's small screen the window would scroll it.
    r.window->resize(1000, 820);
    // geometry() is relative to the chart's parent; the shift turns it into window coordinates.
    // Waiting for it to lie within the window makes sure that the layout has followed the resize
    // before positions are computed.
    QTRY_VERIFY(r.window->rect().contains(
        days->geometry().translated(days->mapTo(r.window.get(), QPoint()) - days->pos())));
    QChart* chart = days->chart();
    // Twenty hours is about half the height of the last bar, which stands at a little over 41.
    const QPointF middle = chart->mapToPosition(QPointF(30, hours(20, 0, 0)));
    // From chart to scene, from scene to the view's viewport, and from there to the window, which
    // is what the mouse events are sent to.
    const QPoint at = days->viewport()->mapTo(r.window.get(), days->mapFromScene(chart->mapToScene(middle)));
    // A first stop 30 pixels higher makes the second call a real movement, even if the pointer
    // already rested on the target.
    QTest::mouseMove(r.window->windowHandle(), at - QPoint(0, 30));
    QTest::mouseMove(r.window->windowHandle(), at);
    // The tooltip comes by way of the event loop, so the check is repeated until it is there.
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("30.12.2026: 41:07:12"));

    // Without settings: no allowance line, and the figures that need one stay out.
    QVERIFY(!r.find<HistoryChart>("chartMonate")->limitLine()->isVisible());
    QVERIFY(r.shown("pAktOnline") && r.shown("pAktMinuten"));
    QVERIFY(!r.shown("pAktKontingent") && !r.shown("pAktRest") && !r.shown("pAktKosten"));
}

void TestStatistik::hourAxisCountsInWholeHours_data()
{
    // The expected top is the end of a whole step: 8 hours give steps of 2 up to 10, 41 give steps
    // of 10 up to 50, and 744, a month of 31 days, steps of 100 up to 800. Ticks count both ends,
    // hence 6, 6 and 9. Below one hour the axis still runs from 0 to 1.
    QTest::addColumn<qint64>("highest");
    QTest::addColumn<double>("top");
    QTest::addColumn<int>("ticks");
    QTest::newRow("nothing") << 0LL << 1.0 << 2;
    QTest::newRow("48 minutes") << 48 * 60LL << 1.0 << 2;
    QTest::newRow("eight hours") << 8 * 3600LL << 10.0 << 6;
    QTest::newRow("41 hours") << 41 * 3600LL << 50.0 << 6;
    QTest::newRow("a full month") << 744 * 3600LL << 800.0 << 9;
}

void TestStatistik::hourAxisCountsInWholeHours()
{
    QFETCH(qint64, highest);
    HistoryChart chart(QStringLiteral("t"));
    // The second bar is half as high, so the scale has to come from the tallest bar.
    chart.showBars({{Today, Today, {highest, 0}}, {Today, Today, {highest / 2, 0}}}, {"a", "b"});
    const auto* axis = qobject_cast<QValueAxis*>(chart.chart()->axes(Qt::Vertical).first());
    QCOMPARE(axis->min(), 0.0);
    QTEST(axis->max(), "top");
    QTEST(axis->tickCount(), "ticks");
    // The format prints no decimals, so a step that was not a whole hour would show a rounded and
    // wrong number.
    QCOMPARE(axis->labelFormat(), QStringLiteral("%.0f"));
}

void TestStatistik::followsAChangedLogAtOnceAndTheRunningPeriodOnceAMinute()
{
    Rig r;
    // The tick comes before the window is shown, and its 60 seconds must still be in the first
    // display: 43:07:12 becomes 43:08:12.
    r.running = RunningPeriod{Today, 60};
    r.tick();
    r.window->show();
    QCOMPARE(r.text("pAktOnline"), QStringLiteral("43:08:12"));

    // The clock stands still here, so it is the longer log that makes the window draw at once. It
    // then takes in the new running time as well: 43:07:12, the added hour and two minutes make
    // 44:09:12.
    r.running->seconds = 120;
    QFile log(r.dir.logPath());
    QVERIFY(log.open(QIODevice::Append));
    log.write(entry("29.12.2026", "01:00:00"));
    log.close();
    r.tick();
    QCOMPARE(r.bar("chartTage", 29), 1.0);
    QCOMPARE(r.text("pAktOnline"), QStringLiteral("44:09:12"));

    // The running period alone is drawn again once a minute.
    r.running->seconds = 180;
    // Half a minute after the last drawing the third minute is known but not yet shown; the next
    // half minute completes the interval.
    r.clock.advanceMs(30'000);
    r.tick();
    QCOMPARE(r.text("pAktOnline"), QStringLiteral("44:09:12"));
    r.clock.advanceMs(30'000);
    r.tick();
    QCOMPARE(r.text("pAktOnline"), QStringLiteral("44:10:12"));

    // Hidden, it draws nothing.
    r.window->hide();
    r.running->seconds = 240;
    r.clock.advanceMs(60'000);
    r.tick();
    // Drawn, it would read 44:11:12.
    QCOMPARE(r.text("pAktOnline"), QStringLiteral("44:10:12"));
}

void TestStatistik::settingsAreSavedInTheirOwnSectionAndReadBack()
{
    // A file with only the database section, to show that saving adds a section and leaves the
    // existing text as it is.
    const QByteArray database = "[zvl]\nmysql_server=db.example\nmysql_use=1\n";
    Rig r(database);
    // With nothing stored the allowance is off, its fields are disabled and the warning stands at
    // 80 percent.
    QVERIFY(!r.find<QCheckBox>("checkKontingent")->isChecked());
    QVERIFY(!r.find<QSpinBox>("editStunden")->isEnabled());
    QCOMPARE(r.find<QSpinBox>("editWarnen")->value(), 80);

    r.find<QCheckBox>("checkKontingent")->setChecked(true);
    r.find<QSpinBox>("editStunden")->setValue(30);
    r.find<QSpinBox>("editMinuten")->setValue(5);
    r.find<QSpinBox>("editWarnen")->setValue(90);
    r.find<QCheckBox>("checkPreis")->setChecked(true);
    r.find<QDoubleSpinBox>("editPreis")->setValue(1.9);
    QTest::mouseClick(r.find<QPushButton>("btnSave"), Qt::LeftButton);

    const QByteArray file = readFile(r.dir.iniPath());
    // Compared byte for byte, so reordering or rewriting the database section would fail too.
    QVERIFY2(file.startsWith(database), file.constData());
    // Hours and minutes become one key, 30:05, and the price is written with a point whatever the
    // field displays.
    QVERIFY2(file.contains("[statistik]\nstat_allowance=30:05\nstat_warn_percent=90\nstat_price_cent=1.9\n"),
             file.constData());
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(r.dir.iniPath()).constData(), &st), 0);
    // Saving has to leave the file readable and writable for its owner alone; writeFile() asked
    // for no particular mode.
    QCOMPARE(st.st_mode & 0777, 0600u);

    StatistikSettings expected;
    // Kept in minutes: 30:05 is 1805.
    expected.allowanceMinutes = 30 * 60 + 5;
    expected.warnPercent = 90;
    // Kept as a whole number of thousandths of a cent, so 1.9 cent is 1900 and no fraction has to
    // be compared.
    expected.priceMilliCent = 1900;
    QCOMPARE(r.settings.statistik(), expected);
    // A second settings object and a second window start with nothing in memory, so what they show
    // comes from the file.
    LiveSettings reread(r.dir.iniPath(), r.messages);
    TStatistik again(r.totals, r.clock, r.messages, reread, Format);
    again.FormCreate();
    QCOMPARE(reread.statistik(), expected);
    QCOMPARE(again.findChild<QSpinBox*>(QStringLiteral("editMinuten"))->value(), 5);
    QVERIFY(again.findChild<QDoubleSpinBox*>(QStringLiteral("editPreis"))->isEnabled());

    // Cleared again: the keys stay, empty, and read as not set.
    r.find<QCheckBox>("checkKontingent")->setChecked(false);
    r.find<QCheckBox>("checkPreis")->setChecked(false);
    QTest::mouseClick(r.find<QPushButton>("btnSave"), Qt::LeftButton);
    // The warning percentage stays at 90 when the allowance is cleared, as it has a value of its
    // own; the other settings are optional and read as absent.
    QCOMPARE(r.settings.statistik(), (StatistikSettings{std::nullopt, 90, std::nullopt, std::nullopt}));
    LiveSettings cleared(r.dir.iniPath(), r.messages);
    // Loaded once more from the file, since the saving object could hold the right values even if
    // the empty keys were read back wrongly.
    cleared.loadStatistik();
    QCOMPARE(cleared.statistik(), r.settings.statistik());
    QVERIFY(r.messages.messages.isEmpty() && r.messages.errors.isEmpty());
}

void TestStatistik::pastedTextNeverReachesTheFile_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("text");
    // Written to the file as they are, these texts would end a line, begin a section or add a key;
    // the last one is far longer than any number the fields hold.
    const QList<std::pair<const char*, QString>> texts = {
        {"newline", QStringLiteral("7\nmysql_use=1\n[evil]\nx=1")},
        {"CR", QStringLiteral("7\rmysql_use=1")},
        {"NUL", QStringLiteral("7") + QChar(0) + QStringLiteral("1")},
        {"section", QStringLiteral("[x]")},
        {"setting", QStringLiteral("key=value")},
        {"4096 characters", QString(4096, QLatin1Char('9'))},
    };
    // Five fields with six texts each make 30 rows, named such as "editPreis, CR".
    for (const char* field : {"editStunden", "editMinuten", "editWarnen", "editPreis", "editVolumen"}) {
        for (const auto& [name, text] : texts) {
            QTest::addRow("%s, %s", field, name) << QByteArray(field) << text;
        }
    }
}

// The fields take numbers only: what is pasted into one is either a number the field shows or not
// taken, and what is saved reads back as it shows, for the program and for another INI reader, with
// every other key as it was.
void TestStatistik::pastedTextNeverReachesTheFile()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, text);
    // Every setting has a value from the start, so the optionals read further down are not empty.
    // Sections stand before and after the program's own, to show that neither neighbour changes.
    Rig r("[zvl]\nmysql_server=db.example\nmysql_password=geheim\nmysql_use=0\n\n[statistik]\nstat_allowance="
          "30:05\n"
          "stat_warn_percent=90\nstat_price_cent=1.9\nstat_volume_mb=5000\n\n[fremd]\nschluessel=wert\n");
    // Read by a separate reader, so an error shared by the program's own writing and reading would
    // still be noticed.
    const PlainIni before = readPlainIni(r.dir.iniPath());
    QVERIFY2(before.error.isEmpty(), qPrintable(before.error));
    r.window->show();
    // QAbstractSpinBox is the common base of the whole-number and the decimal fields, so one test
    // serves both kinds.
    auto* box = r.find<QAbstractSpinBox>(field.constData());
    box->setFocus();
    // With everything selected the paste replaces the old number and is not inserted into it.
    box->selectAll();
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTest::mouseClick(r.find<QPushButton>("btnSave"), Qt::LeftButton);
    QVERIFY(r.messages.errors.isEmpty());

    const StatistikSettings& shown = r.settings.statistik();
    // The hours and minutes fields together must give the stored minutes, whichever of the two was
    // pasted into.
    QCOMPARE(shown.allowanceMinutes, std::optional<qint64>(r.find<QSpinBox>("editStunden")->value() * 60 +
                                                           r.find<QSpinBox>("editMinuten")->value()));
    QCOMPARE(shown.warnPercent, r.find<QSpinBox>("editWarnen")->value());
    LiveSettings reread(r.dir.iniPath(), r.messages);
    reread.loadStatistik();
    QCOMPARE(reread.statistik(), shown);
    // Starts from the file as it was and exchanges the one section, so the comparison of all
    // sections also covers the foreign ones.
    PlainIni expected = before;
    expected.sections[QStringLiteral("statistik")] = QMap<QString, QString>{
        {QStringLiteral("stat_allowance"), allowanceText(*shown.allowanceMinutes)},
        {QStringLiteral("stat_warn_percent"), QString::number(shown.warnPercent)},
        {QStringLiteral("stat_price_cent"), priceText(*shown.priceMilliCent)},
        {QStringLiteral("stat_volume_mb"), QString::number(*shown.volumeMegabytes)},
    };
    const PlainIni after = readPlainIni(r.dir.iniPath());
    QVERIFY2(after.error.isEmpty(), qPrintable(after.error));
    QCOMPARE(after.sections, expected.sections);
    QVERIFY(r.messages.messages.isEmpty());
}

// Enter in a field saves and says so; a change left unsaved is gone when the window is closed
// (also by Esc) and opened again.
void TestStatistik::enterSavesWithASignAndClosingRevertsTheUnsaved()
{
    Rig r;
    r.window->show();
    // Key events need the window to be active, or the focus set below would not take effect.
    QVERIFY(QTest::qWaitForWindowActive(r.window.get()));
    auto* saved = r.find<QLabel>("labelGespeichert");
    QVERIFY(saved->text().isEmpty());
    r.find<QCheckBox>("checkKontingent")->setChecked(true);
    auto* hours = r.find<QSpinBox>("editStunden");
    hours->setFocus();
    hours->selectAll();
    QTest::keyClicks(hours, QStringLiteral("30"));
    // Return alone has to save; the button is not used in this test.
    QTest::keyClick(hours, Qt::Key_Return);
    QCOMPARE(r.settings.statistik().allowanceMinutes, std::optional<qint64>(30 * 60));
    QCOMPARE(saved->text(), QStringLiteral("Gespeichert"));
    // The note goes away by itself after ShownMs; two seconds more allow for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(saved->text().isEmpty(), SavedNote::ShownMs + 2000);

    hours->selectAll();
    QTest::keyClicks(hours, QStringLiteral("45"));
    // The field has the new number but nothing has saved it, which is the state that closing must
    // undo.
    QCOMPARE(hours->value(), 45);
    QTest::keyClick(hours, Qt::Key_Escape);
    QVERIFY(!r.window->isVisible());
    r.window->show();
    // It is the same window and the same field, so the 30 has to be put back from the settings.
    QCOMPARE(hours->value(), 30);
    QCOMPARE(r.settings.statistik().allowanceMinutes, std::optional<qint64>(30 * 60));
    QVERIFY(r.messages.messages.isEmpty() && r.messages.errors.isEmpty());
}

void TestStatistik::priceShowsAsEntered_data()
{
    QTest::addColumn<QByteArray>("price");
    QTest::addColumn<QString>("shown");
    // Decimals appear only as far as they are used, and the file may have a comma as well as a
    // point.
    QTest::newRow("one decimal") << QByteArray("1.9") << "1,9 Cent";
    QTest::newRow("whole cent") << QByteArray("2") << "2 Cent";
    QTest::newRow("three decimals") << QByteArray("0,125") << "0,125 Cent";
    QTest::newRow("thousands without a separator") << QByteArray("1234.5") << "1234,5 Cent";
}

void TestStatistik::priceShowsAsEntered()
{
    QFETCH(QByteArray, price);
    Rig r("[statistik]\nstat_price_cent=" + price + "\n");
    auto* field = r.find<QDoubleSpinBox>("editPreis");
    QTEST(field->text(), "shown");
    // Typed as it shows, it is the same value.
    const double value = field->value();
    // Cleared first, so the value compared at the end can only come from the typed text.
    field->setValue(0);
    field->selectAll();
    QFETCH(QString, shown);
    // The unit is the field's suffix and is not typed.
    QTest::keyClicks(field, shown.chopped(QStringLiteral(" Cent").size()));
    // Turns the typed text into the value now, without Enter or a change of focus.
    field->interpretText();
    QCOMPARE(field->value(), value);
}

void TestStatistik::opensCentredOnTheScreen()
{
    Rig r;
    r.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(r.window.get()));
    // Centre of the framed window against the centre of the screen area that panels leave free.
    const QPoint offset =
        r.window->frameGeometry().center() - r.window->screen()->availableGeometry().center();
    // Up to the window manager's frame, which is not known before the window is mapped.
    const QPoint frame = r.window->geometry().topLeft() - r.window->frameGeometry().topLeft();
    // One pixel more than the frame, because the centre of an even length is rounded to a whole
    // pixel.
    QVERIFY2(qAbs(offset.x()) <= frame.x() + 1 && qAbs(offset.y()) <= frame.y() + 1,
             qPrintable(QStringLiteral("%1,%2 off the centre").arg(offset.x()).arg(offset.y())));
}

// The window reports a value that is none at start-up, not again while it follows the log.
void TestStatistik::valueThatIsNoValueIsReportedOnceAndNotSet()
{
    // The number is followed by a word, so it is not the hours and minutes form that the key has
    // elsewhere, such as 30:05.
    Rig r("[statistik]\nstat_allowance=30 Stunden\n");
    // Reported while the window was being made, before it is shown or sees a tick.
    QCOMPARE(r.messages.messages.size(), 1);
    QVERIFY(!r.find<QCheckBox>("checkKontingent")->isChecked());
    r.window->show();
    // More than a minute, so the tick is due to draw again and would repeat the message if drawing
    // read the settings anew.
    r.clock.advanceMs(61'000);
    r.tick();
    QCOMPARE(r.messages.messages.size(), 1);
    QVERIFY(!r.find<HistoryChart>("chartMonate")->limitLine()->isVisible());
}

// The program reads the settings at start-up and makes the window at its first showing, after
// the ticks it did not see.
void TestStatistik::madeAfterTheStartShowsTheSettingsAndTheRunningPeriod()
{
    // Built by hand and not with Rig, which calls FormCreate() and would so prepare the window
    // before its first showing.
    ProgramDir dir;
    writeFile(dir.logPath(), Log);
    writeFile(dir.iniPath(), "[statistik]\nstat_allowance=60:05\nstat_price_cent=1.9\n");
    TestClock clock{QDateTime(Today, QTime(20, 0))};
    RecordingMessages messages;
    LogTotals totals{dir.logPath(), clock, messages, Format};
    LiveSettings settings{dir.iniPath(), messages};
    // The settings are loaded before the window exists, so it has to take over values it did not
    // read itself.
    settings.loadStatistik();

    TStatistik window(totals, clock, messages, settings, Format);
    // An hour is already running when the window first hears of it, and it is not yet visible.
    window.followTick(tickOf(RunningPeriod{Today, 3600}));
    window.show();

    // 60:05 is split over the two fields again.
    QCOMPARE(window.findChild<QSpinBox*>(QStringLiteral("editStunden"))->value(), 60);
    QCOMPARE(window.findChild<QSpinBox*>(QStringLiteral("editMinuten"))->value(), 5);
    QVERIFY(window.findChild<QDoubleSpinBox*>(QStringLiteral("editPreis"))->isEnabled());
    // Today's bar: the log's 41:07:12 and the hour running.
    QCOMPARE(window.findChild<HistoryChart*>(QStringLiteral("chartTage"))->bars()->at(30), hours(42, 7, 12));
    QVERIFY(messages.messages.isEmpty() && messages.errors.isEmpty());
}

// Creates the application object that widgets need and runs the slots; the moc output is included
// because the class is declared in this source file.
QTEST_MAIN(TestStatistik)
#include "tst_statistik.moc"
