/*
 * Shows online time, and volume where it is added, as charts and month boxes beside an editor for
 * the settings. Opening the window, a recorder tick, saving and choosing a plan all lead to
 * follow, which reads the log and calls draw when something is due; followVolume looks after the
 * volume charts. showVolume and showPlans add optional parts, so m_volume and m_plans are tested
 * before use. If both are wanted, showVolume has to come first, because showPlans hands the
 * narrowing to an existing m_volume. chosenSettings and saveChosen decide whether a plan's
 * settings or the general ones are meant.
 */
#include "ui/statistik/uStatistik.h"

#include "core/ErrorReport.h"
#include "core/recording/Recorder.h"
#include "core/statistik/MonthAxisLabels.h"
#include "core/tariff/PlanHistory.h"
#include "core/tariff/PlanTotals.h"
#include "settings/LiveSettings.h"
#include "ui/NoTaskbarEntry.h"
#include "ui/WindowKeys.h"
#include "ui/WindowLook.h"
#include "ui/statistik/ChartRoom.h"
#include "ui/statistik/HistoryChart.h"
#include "ui/statistik/PriceSpinBox.h"
#include "ui/statistik/SavedNote.h"
#include "ui/statistik/StatistikPlans.h"
#include "ui/statistik/StatistikTariff.h"
#include "ui/statistik/StatistikVolume.h"
#include "ui/statistik/VolumeChart.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The least time between two drawings while only the running period grows.
constexpr qint64 FollowRunningMs = 60'000;
constexpr QSize FrameRoom(16, 48);
constexpr int MaxVolumeMegabytes = 1'000'000'000;
// Offered in the field while no volume is set; it is saved only once the box is ticked.
constexpr int DefaultVolumeMegabytes = 10'000;

QLabel* valueLabel(const char* name)
{
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QPushButton* button(const char* name, const QString& text)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

// m_tariff is made in the initialiser list because createSummaries already adds its rows. The
// totals, clock and settings are used for as long as the window lives, so they have to outlive it.
TStatistik::TStatistik(LogTotals& totals, const Clock& clock, MessageDisplay& messages,
                       LiveSettings& settings, QString dateFormat, QWidget* parent)
    : QWidget(parent, Qt::Window), m_totals(totals), m_clock(clock), m_messages(messages, this),
      m_settings(settings), m_dateFormat(std::move(dateFormat)), m_lookFailure(m_messages),
      m_tariff(new StatistikTariff(this)), m_volumeFailure(m_messages)
{
    setObjectName(QStringLiteral("Statistik"));
    setWindowTitle(QStringLiteral("Statistik"));
    resize(900, 760);

    chartTage = new HistoryChart(QStringLiteral("Online-Zeit pro Tag, letzte 31 Tage"));
    chartTage->setObjectName(QStringLiteral("chartTage"));
    chartMonate = new HistoryChart(QStringLiteral("Online-Zeit pro Monat, letzte 24 Monate"));
    chartMonate->setObjectName(QStringLiteral("chartMonate"));

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("StatistikContent"));
    // Kept as a member, since showVolume and showPlans insert their widgets later. The charts
    // share the spare height by their stretch of 1; the boxes below get none.
    m_charts = new QVBoxLayout(content);
    m_charts->addWidget(chartTage, 1);
    m_charts->addWidget(chartMonate, 1);
    m_charts->addWidget(createSummaries());
    scrollWhenTooSmall(this, content);
    closeOnEscape(this);
    acceptOnEnter(this, [this] { btnSaveClick(); });
}

// From top to bottom this gives the switch, the two time charts, the two volume charts and the
// boxes. Positions are looked up with indexOf because each insertion moves what follows.
void TStatistik::showVolume(VolumeTotals& totals)
{
    m_volume = new StatistikVolume(totals, m_dateFormat, {chartTage, chartMonate}, this);
    QVBoxLayout* charts = m_charts;
    charts->insertWidget(0, m_volume->switchRow());
    charts->insertWidget(charts->indexOf(chartMonate) + 1, m_volume->dayChart(), 1);
    charts->insertWidget(charts->indexOf(m_volume->dayChart()) + 1, m_volume->monthChart(), 1);
    // The current period first: StatistikVolume tells the boxes apart only by the order of these
    // calls.
    m_volume->addRows(m_current.form, "Akt");
    m_volume->addRows(m_previous.form, "Vor");
}

QWidget* TStatistik::createSummaries()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_current = createSummary("Akt");
    m_previous = createSummary("Vor");
    // After the rows of createSummary and before the volume rows, which showVolume appends later.
    m_tariff->addForecastRows(m_current.form);
    layout->addWidget(m_current.box, 1);
    layout->addWidget(m_previous.box, 1);
    layout->addWidget(createSettings(), 1);
    return row;
}

TStatistik::Summary TStatistik::createSummary(const char* prefix)
{
    // Names follow the box: "Akt" and "Online" give pAktOnline.
    const auto name = [prefix](const char* what) { return QByteArray("p") + prefix + what; };
    Summary s;
    s.box = new QGroupBox;
    s.box->setObjectName(QString::fromLatin1(name("Monat")));
    s.form = new QFormLayout(s.box);
    s.onlineTime = valueLabel(name("Online"));
    s.begunMinutes = valueLabel(name("Minuten"));
    s.allowance = valueLabel(name("Kontingent"));
    s.timeLeft = valueLabel(name("Rest"));
    s.cost = valueLabel(name("Kosten"));
    s.form->addRow(QStringLiteral("Online-Zeit:"), s.onlineTime);
    s.form->addRow(QStringLiteral("Angefangene Minuten:"), s.begunMinutes);
    // The log viewer counts the whole minutes of a sum and one per row; here each period is rounded
    // up on its own, so the two may differ.
    const QString rounding = QStringLiteral("Jede Online-Zeit für sich auf volle Minuten aufgerundet, "
                                            "wie Tarife abrechnen");
    s.form->labelForField(s.begunMinutes)->setToolTip(rounding);
    s.begunMinutes->setToolTip(rounding);
    s.form->addRow(QStringLiteral("Kontingent:"), s.allowance);
    s.form->addRow(QStringLiteral("Verbleibend:"), s.timeLeft);
    s.form->addRow(QStringLiteral("Kosten:"), s.cost);
    return s;
}

QGroupBox* TStatistik::createSettings()
{
    auto* box = new QGroupBox(QStringLiteral("Einstellungen"));
    box->setObjectName(QStringLiteral("GroupEinstellungen"));
    auto* form = new QFormLayout(box);

    checkKontingent = new QCheckBox(QStringLiteral("Monatliches Kontingent:"));
    checkKontingent->setObjectName(QStringLiteral("checkKontingent"));
    editStunden = new QSpinBox;
    editStunden->setObjectName(QStringLiteral("editStunden"));
    editStunden->setRange(0, StatistikSettings::MaxAllowanceHours);
    editStunden->setSuffix(QStringLiteral(" Std."));
    editMinuten = new QSpinBox;
    editMinuten->setObjectName(QStringLiteral("editMinuten"));
    editMinuten->setRange(0, 59);
    editMinuten->setSuffix(QStringLiteral(" Min."));
    auto* allowance = new QHBoxLayout;
    allowance->addWidget(editStunden);
    allowance->addWidget(editMinuten);
    form->addRow(checkKontingent, allowance);

    checkVolumen = new QCheckBox(QStringLiteral("Monatliches Datenvolumen:"));
    checkVolumen->setObjectName(QStringLiteral("checkVolumen"));
    editVolumen = new QSpinBox;
    editVolumen->setObjectName(QStringLiteral("editVolumen"));
    // Starts at 1, so a ticked box always stands for a real allowance. The time fields can both be
    // 0, which enteredSettings has to catch.
    editVolumen->setRange(1, MaxVolumeMegabytes);
    editVolumen->setSuffix(QStringLiteral(" MB"));
    editVolumen->setGroupSeparatorShown(true);
    editVolumen->setLocale(QLocale(QLocale::German, QLocale::Germany));
    form->addRow(checkVolumen, editVolumen);

    editWarnen = new QSpinBox;
    editWarnen->setObjectName(QStringLiteral("editWarnen"));
    editWarnen->setRange(1, 100);
    editWarnen->setSuffix(QStringLiteral(" %"));
    form->addRow(QStringLiteral("Warnen bei:"), editWarnen);

    checkPreis = new QCheckBox(QStringLiteral("Preis je angefangene Minute:"));
    checkPreis->setObjectName(QStringLiteral("checkPreis"));
    editPreis = new PriceSpinBox;
    editPreis->setObjectName(QStringLiteral("editPreis"));
    form->addRow(checkPreis, editPreis);

    btnSave = button("btnSave", QStringLiteral("&Speichern"));
    btnClose = button("btnClose", QStringLiteral("S&chließen"));
    m_saved = new SavedNote;
    m_buttons = new QHBoxLayout;
    m_buttons->addWidget(m_saved);
    m_buttons->addStretch();
    m_buttons->addWidget(btnSave);
    m_buttons->addWidget(btnClose);
    form->addRow(m_buttons);
    // The row is looked up, so rows added above do not upset it. Here "Warnen bei" is row 2: the
    // cycle day takes its place, the warning percentage moves to 3, the pace and used rows fill 4
    // to 6, and the price and the buttons end at 7 and 8.
    int warnRow = 0;
    QFormLayout::ItemRole role{};
    form->getWidgetPosition(editWarnen, &warnRow, &role);
    m_tariff->addSettingsRows(form, warnRow, warnRow);

    connect(checkKontingent, &QCheckBox::toggled, this, &TStatistik::checkKontingentClick);
    connect(checkPreis, &QCheckBox::toggled, this, &TStatistik::checkPreisClick);
    connect(checkVolumen, &QCheckBox::toggled, this, &TStatistik::checkVolumenClick);
    connect(btnSave, &QPushButton::clicked, this, &TStatistik::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &TStatistik::btnCloseClick);
    return box;
}

// Goes directly left of the save button, so several added buttons stand in the order of their
// calls.
void TStatistik::addButton(QPushButton* button)
{
    m_buttons->insertWidget(m_buttons->indexOf(btnSave), button);
}

void TStatistik::FormCreate()
{
    runReported(m_messages, [this] { m_settings.loadStatistik(); });
    showSettings();
}

// Overwrites whatever is in the fields with the stored values of the chosen plan, or the general
// ones. An allowance of 1,500 minutes shows as 25 hours and 0 minutes.
void TStatistik::showSettings()
{
    const StatistikSettings s = chosenSettings();
    checkKontingent->setChecked(s.allowanceMinutes.has_value());
    editStunden->setValue(int(s.allowanceMinutes.value_or(0) / 60));
    editMinuten->setValue(int(s.allowanceMinutes.value_or(0) % 60));
    editWarnen->setValue(s.warnPercent);
    checkPreis->setChecked(s.priceMilliCent.has_value());
    editPreis->setValue(double(s.priceMilliCent.value_or(0)) / StatistikSettings::MilliCentPerCent);
    checkVolumen->setChecked(s.volumeMegabytes.has_value());
    editVolumen->setValue(int(s.volumeMegabytes.value_or(DefaultVolumeMegabytes)));
    m_tariff->showSettings(s, m_clock.now().date());
    // setChecked emits toggled only on a change, so a box that was already unticked would leave
    // its field enabled without these calls.
    checkKontingentClick();
    checkPreisClick();
    checkVolumenClick();
}

// Starts from fresh settings, so whatever is not entered here keeps its default. A ticked
// allowance of 0 hours and 0 minutes counts as none, and the box is unticked when the saved values
// are shown again.
StatistikSettings TStatistik::enteredSettings() const
{
    StatistikSettings s;
    const qint64 minutes = qint64(editStunden->value()) * 60 + editMinuten->value();
    if (checkKontingent->isChecked() && minutes > 0) {
        s.allowanceMinutes = minutes;
    }
    s.warnPercent = editWarnen->value();
    if (checkPreis->isChecked()) {
        // Rounded, not cut off: a decimal price often has no exact double, and the product can
        // land just below the whole number.
        s.priceMilliCent = qRound64(editPreis->value() * StatistikSettings::MilliCentPerCent);
    }
    if (checkVolumen->isChecked()) {
        s.volumeMegabytes = editVolumen->value();
    }
    m_tariff->enter(s, m_clock.now().date());
    return s;
}

// An unticked box greys its fields out but leaves their values, so ticking it again before saving
// brings them back.
void TStatistik::checkKontingentClick()
{
    editStunden->setEnabled(checkKontingent->isChecked());
    editMinuten->setEnabled(checkKontingent->isChecked());
}

void TStatistik::checkPreisClick()
{
    editPreis->setEnabled(checkPreis->isChecked());
}

void TStatistik::checkVolumenClick()
{
    editVolumen->setEnabled(checkVolumen->isChecked());
}

// If saving throws, the rest is skipped and the entries stay in the fields. Otherwise they are
// replaced by what was stored, and m_logged is cleared because limits, costs and periods depend on
// the settings even when the log is unchanged.
void TStatistik::btnSaveClick()
{
    runReported(m_messages, [this] {
        saveChosen(enteredSettings());
        showSettings();
        m_saved->flash();
        m_logged.reset();
        follow();
    });
}

void TStatistik::btnCloseClick()
{
    close();
}

void TStatistik::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored. Running FormShow then would throw away entries not yet saved.
    if (!event->spontaneous()) {
        FormShow();
    }
}

// The plans are listed before the settings are shown, since the choice in that list decides whose
// settings they are. Clearing m_logged makes follow draw even if nothing changed since the last
// opening.
void TStatistik::FormShow()
{
    keepOffTaskbar(this);
    listPlans();
    // What was changed and not saved is gone with the closing: the saved values again.
    showSettings();
    m_logged.reset();
    m_lookFailure.run([this] { follow(); });
    followVolume(true);
    // Once drawn, when the figures have given the window its least size.
    if (!m_centred && screen() != nullptr) {
        // Made for a large screen; on a small one it takes what there is, with room for a frame.
        // Wide enough for what it holds where the screen allows; the rest scrolls.
        m_charts->activate();
        // The layout was activated above so that the size hint includes the rows just filled.
        const QSize wanted = size().expandedTo(m_charts->parentWidget()->minimumSizeHint());
        // With 1366 x 728 available, the limit is 1350 x 680, so the initial 900 x 760 becomes 900
        // x 680 if the content asks for no more width. The window's own minimum is applied last
        // and wins.
        resize(wanted.boundedTo(screen()->availableGeometry().size() - FrameRoom).expandedTo(minimumSize()));
        centreOnScreen(this);
        // Only the first opening sets size and place; later ones leave both as they are.
        m_centred = true;
    }
}

// The running period is remembered even while the window is hidden, so the next opening starts
// from the latest tick. Reading the log and drawing wait until it is visible.
void TStatistik::followTick(const RecorderTick& tick)
{
    m_running = tick.running();
    m_runningVolume = tick.volume;
    m_runningComment = tick.state.Comment;
    if (isVisible()) {
        m_lookFailure.run([this] { follow(); });
        followVolume(false);
    }
}

void TStatistik::followVolume(bool redraw)
{
    if (m_volume) {
        m_volumeFailure.run([&] {
            // Set before each look, as another plan or a saved change may have moved the start of
            // the period.
            m_volume->setCycleDay(chosenSettings().cycleDay);
            m_volume->follow(m_clock.now().date(), m_runningVolume, redraw);
        });
    }
}

// A look at the log costs one stat while it is unchanged; the running period adds up a second
// a second, so it is drawn once a minute only.
void TStatistik::follow()
{
    const QDate today = m_clock.now().date();
    const int cycleDay = chosenSettings().cycleDay;
    // Read without the running period: it grows with each tick, and the comparison below would
    // never find the log unchanged.
    OnlineHistory logged = historyOf(today, std::nullopt, cycleDay);
    const qint64 ms = m_clock.monotonicMs();
    // Draws when nothing is kept, the log changed, a new day began or a minute has passed. The
    // monotonic clock keeps a change of the system time from holding this up.
    if (m_logged && *m_logged == logged && today == m_drawnDay && ms - m_drawnMs < FollowRunningMs) {
        return;
    }
    m_logged = std::move(logged);
    m_drawnDay = today;
    m_drawnMs = ms;
    // Read a second time, now with the running period, for what is shown.
    draw(historyOf(today, m_running, cycleDay));
}

void TStatistik::draw(const OnlineHistory& history)
{
    const StatistikSettings settings = chosenSettings();
    chartTage->showBars(history.days, dayLabels(history.days, m_dateFormat));
    std::optional<qint64> limit;
    if (settings.allowanceMinutes) {
        // The time chart takes its limit in seconds: 1,500 minutes become 90,000.
        limit = *settings.allowanceMinutes * 60;
    }
    chartMonate->showBars(history.months, monthBarLabels(history.months, settings.cycleDay), limit);
    showVolumeLimit(settings);
    const PlanFigures plan = chosenPlanAt(m_clock.now());
    // Without plans the boxes take the two newest months of the history. With plans they take the
    // chosen plan's own figures, counted by chosenPlanAt.
    if (m_settings.plans().empty()) {
        showSummaries(settings, history.thisMonth(), history.previousMonth(), plan.usedBeforeSeconds);
    } else {
        showPlanSummaries(settings, plan);
    }
    drawForecast(plan);
}

void TStatistik::showSummaries(const StatistikSettings& settings, const HistoryBar& current,
                               const HistoryBar& previous, qint64 usedBefore)
{
    // The title is left empty here and set afterwards from the cycle day. What was used before
    // counting goes into the current period only.
    MonthSummary now = summarize(QString(), current, settings, usedBefore);
    now.title = periodTitle(true, current, settings.cycleDay);
    MonthSummary before = summarize(QString(), previous, settings);
    before.title = periodTitle(false, previous, settings.cycleDay);
    showSummary(m_current, now);
    showSummary(m_previous, before);
}

// With plans of their own the boxes show the chosen plan's periods alone.
void TStatistik::showPlanSummaries(const StatistikSettings& settings, const PlanFigures& plan)
{
    // The last second before the current period lies in the one before: a period beginning on 15
    // March is asked about at 23:59:59 on 14 March.
    const PlanFigures before = chosenPlanAt(QDateTime(plan.period.first.addDays(-1), QTime(23, 59, 59)));
    const auto barOf = [](const PlanFigures& p) {
        return HistoryBar{p.period.first, p.period.last, {p.onlineSeconds, p.begunMinutes}};
    };
    showSummaries(settings, barOf(plan), barOf(before), plan.usedBeforeSeconds);
    if (m_volume) {
        // Kept by m_volume as well, so its later draws show the plan's volume and not that of the
        // whole history.
        m_volume->setBoxVolumes(std::array<Volume, 2>{plan.volume, before.volume});
    }
}

// Counts all plans anew for the given moment and picks one. The pace is reckoned only after time
// and volume have been counted into the figures. A name that matches none falls back to the first
// entry, so plansAt has to return at least one.
PlanFigures TStatistik::chosenPlanAt(const QDateTime& now)
{
    std::vector<PlanFigures> plans = plansAt(m_settings.statistik(), now.date(), m_settings.plans());
    countTime(plans, m_totals, m_running, m_byPlan, m_runningComment);
    if (m_volume) {
        m_volume->countInto(plans, m_runningVolume, m_byPlan, m_runningComment);
    }
    reckonPace(plans, now);
    const QString name = m_plans ? m_plans->chosen() : QString();
    for (const PlanFigures& plan : plans) {
        if (plan.name == name) {
            return plan;
        }
    }
    return plans.front();
}

// An empty name, or one no longer among the plans, means the general settings. saveChosen follows
// the same rule, and the two have to stay alike, or a save would go somewhere other than what is
// shown.
StatistikSettings TStatistik::chosenSettings() const
{
    const QString name = m_plans ? m_plans->chosen() : QString();
    for (const TariffPlan& plan : m_settings.plans()) {
        if (!name.isEmpty() && plan.name == name) {
            return plan.settings;
        }
    }
    return m_settings.statistik();
}

void TStatistik::saveChosen(const StatistikSettings& settings)
{
    const QString name = m_plans ? m_plans->chosen() : QString();
    for (const TariffPlan& plan : m_settings.plans()) {
        if (!name.isEmpty() && plan.name == name) {
            // Only the settings are replaced; name and match stay as they were.
            m_settings.savePlan({plan.name, plan.match, settings});
            // Without this return the plan's settings would be saved as the general ones too.
            return;
        }
    }
    m_settings.saveStatistik(settings);
}

OnlineHistory TStatistik::historyOf(const QDate& today, const std::optional<RunningPeriod>& running,
                                    int cycleDay)
{
    OnlineHistory history = readHistory(m_totals, today, running, cycleDay);
    // Without plans the history covers the whole log. m_plans needs no test of its own, because
    // showPlans sets it together with m_byPlan.
    if (m_byPlan && !m_settings.plans().empty()) {
        narrowToPlan(history, *m_byPlan, m_settings.plans(), m_plans->chosen(), running, m_runningComment);
    }
    return history;
}

// Keeps the address of `byPlan`, which therefore has to outlive the window.
void TStatistik::showPlans(PlanTotals& byPlan)
{
    m_byPlan = &byPlan;
    m_plans = new StatistikPlans(this);
    if (m_volume) {
        m_volume->setNarrowing([this](VolumeHistory& history, const std::optional<RunningVolume>& running) {
            // Asked at each reading, so narrowing begins with the first plan added and ends with
            // the last one removed.
            if (!m_settings.plans().empty()) {
                narrowToPlan(history, *m_byPlan, m_settings.plans(), m_plans->chosen(), running,
                             m_runningComment);
            }
        });
    }
    // Right above the charts, below the switch between time and volume.
    QVBoxLayout* charts = m_charts;
    charts->insertWidget(charts->indexOf(chartTage), m_plans->row());
    connect(m_plans, &StatistikPlans::chosenChanged, this, &TStatistik::planChosen);
    connect(m_plans, &StatistikPlans::addRequested, this, [this](const QString& name, const QString& match) {
        // The general plan's allowance to begin with; what was used before is the general plan's.
        StatistikSettings settings = m_settings.statistik();
        settings.usedSince.reset();
        settings.usedMinutes.reset();
        settings.usedMegabytes.reset();
        runReported(m_messages, [&] { m_settings.savePlan({name, match, settings}); });
        listPlans();
    });
    connect(m_plans, &StatistikPlans::removeRequested, this, [this](const QString& name) {
        runReported(m_messages, [&] { m_settings.removePlan(name); });
        listPlans();
    });
}

void TStatistik::listPlans()
{
    if (m_plans) {
        // The comments are passed as a function, so the log is read for them only when
        // StatistikPlans calls it. The list starts empty and is filled only if the reading
        // succeeds.
        m_plans->showPlans(m_settings.plans(), [this] {
            QStringList comments;
            runReported(m_messages, [&] { comments = m_byPlan->comments(); });
            return comments;
        });
    }
}

// Entries not yet saved give way to the chosen plan's values. m_logged is cleared because the log
// may be the same while settings and periods differ. follow runs before followVolume, so the
// plan's box volumes are set before the volume is drawn.
void TStatistik::planChosen()
{
    showSettings();
    m_logged.reset();
    m_lookFailure.run([this] { follow(); });
    followVolume(true);
}

void TStatistik::drawForecast(const PlanFigures& plan)
{
    m_tariff->showForecast(plan, m_volume != nullptr);
    chartMonate->markForecast(plan.forecastSeconds);
}

// Allowance, time left and cost disappear with their labels when their text is empty; online time
// and begun minutes always stay.
void TStatistik::showSummary(Summary& s, const MonthSummary& figures)
{
    s.box->setTitle(figures.title);
    s.onlineTime->setText(figures.onlineTime);
    s.begunMinutes->setText(figures.begunMinutes);
    s.allowance->setText(figures.allowance);
    s.timeLeft->setText(figures.timeLeft);
    s.cost->setText(figures.cost);
    s.form->setRowVisible(s.allowance, !figures.allowance.isEmpty());
    s.form->setRowVisible(s.timeLeft, !figures.timeLeft.isEmpty());
    s.form->setRowVisible(s.cost, !figures.cost.isEmpty());
}

// The month's volume allowance over the volume bars, as the time allowance over the time bars.
void TStatistik::showVolumeLimit(const StatistikSettings& settings)
{
    if (m_volume == nullptr) {
        return;
    }
    // Left empty it takes the line off the chart. 10,000 MB become 10,000,000,000 bytes, which the
    // chart shows as 10 GB.
    std::optional<qint64> bytes;
    if (settings.volumeMegabytes) {
        constexpr qint64 BytesPerMegabyte = 1'000'000; // decimal, as tariffs count
        bytes = *settings.volumeMegabytes * BytesPerMegabyte;
    }
    m_volume->monthChart()->setLimit(bytes);
}
