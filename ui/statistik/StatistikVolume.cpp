/*
 * Switches the window between its time charts and two volume charts, and fills the volume rows of
 * the month boxes. follow reads the history, lets m_narrowing cut it down, and draws if it differs
 * from m_drawn or a redraw is asked for. While the volume is switched off only the boxes are
 * filled; showVolume later draws the charts from m_drawn. The boxes prefer m_boxVolumes to the
 * history's figures, and the order of the addRows calls decides which box gets which month.
 */
#include "ui/statistik/StatistikVolume.h"

#include "core/statistik/MonthAxisLabels.h"

#include "core/TextConversions.h"
#include "core/statistik/ChartLabels.h"
#include "core/statistik/MonthSummary.h"
#include "core/volume/VolumeTotals.h"
#include "ui/statistik/VolumeChart.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

namespace {

QLabel* valueLabel(const QByteArray& name)
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// The switch and both charts are made without a parent; the caller's layout gives them one when it
// takes them in.
StatistikVolume::StatistikVolume(VolumeTotals& totals, QString dateFormat, QList<QWidget*> timeCharts,
                                 QObject* parent)
    : QObject(parent), m_totals(totals), m_dateFormat(std::move(dateFormat)),
      m_timeCharts(std::move(timeCharts))
{
    m_switch = new QWidget;
    m_switch->setObjectName(QStringLiteral("switchCharts"));
    auto* row = new QHBoxLayout(m_switch);
    row->setContentsMargins(0, 0, 0, 0);
    radioOnlineZeit = new QRadioButton(QStringLiteral("Online-Zeit"));
    radioOnlineZeit->setObjectName(QStringLiteral("radioOnlineZeit"));
    radioOnlineZeit->setChecked(true);
    radioDatenvolumen = new QRadioButton(QStringLiteral("Datenvolumen"));
    radioDatenvolumen->setObjectName(QStringLiteral("radioDatenvolumen"));
    row->addWidget(radioOnlineZeit);
    row->addWidget(radioDatenvolumen);
    row->addStretch();

    chartVolumenTage = new VolumeChart(QStringLiteral("Datenvolumen pro Tag, letzte 31 Tage"));
    chartVolumenTage->setObjectName(QStringLiteral("chartVolumenTage"));
    chartVolumenMonate = new VolumeChart(QStringLiteral("Datenvolumen pro Monat, letzte 24 Monate"));
    chartVolumenMonate->setObjectName(QStringLiteral("chartVolumenMonate"));
    // The signal is not connected yet, so the starting state is set by hand, once both charts
    // exist.
    showVolume(false);
    // One button is enough: the two share a parent and exclude each other, so this one toggles on
    // either choice.
    connect(radioDatenvolumen, &QRadioButton::toggled, this, &StatistikVolume::showVolume);
}

void StatistikVolume::addRows(QFormLayout* form, const char* prefix)
{
    // Starts from a QByteArray because two char pointers cannot be added.
    const auto name = [prefix](const char* what) { return QByteArray("p") + prefix + what; };
    Rows rows{valueLabel(name("Empfangen")), valueLabel(name("Gesendet")), valueLabel(name("Volumen"))};
    form->addRow(QStringLiteral("Empfangen:"), rows.received);
    form->addRow(QStringLiteral("Gesendet:"), rows.sent);
    form->addRow(QStringLiteral("Datenvolumen:"), rows.total);
    m_rows.append(rows);
}

void StatistikVolume::showVolume(bool shown)
{
    for (QWidget* chart : std::as_const(m_timeCharts)) {
        chart->setVisible(!shown);
    }
    chartVolumenTage->setVisible(shown);
    chartVolumenMonate->setVisible(shown);
    // Nothing to draw before the first follow; after it, the charts may have missed changes while
    // hidden.
    if (shown && m_drawn) {
        drawCharts(*m_drawn);
    }
}

void StatistikVolume::follow(const QDate& today, const std::optional<RunningVolume>& running, bool redraw)
{
    // Narrowed before the comparison, so that another chosen plan counts as a change even when the
    // log is the same.
    VolumeHistory history = readVolumeHistory(m_totals, today, running, m_cycleDay);
    if (m_narrowing) {
        m_narrowing(history, running);
    }
    if (!redraw && m_drawn == history) {
        return;
    }
    draw(history);
    // Kept only after drawing: if drawing a changed history throws, the next call still sees the
    // difference.
    m_drawn = std::move(history);
}

// The charts only while they are shown: the switch draws them when it shows them.
void StatistikVolume::draw(const VolumeHistory& history)
{
    if (radioDatenvolumen->isChecked()) {
        drawCharts(history);
    }
    showBoxes(m_boxVolumes
                  ? *m_boxVolumes
                  : std::array<Volume, 2>{history.thisMonth().amount, history.previousMonth().amount});
}

void StatistikVolume::drawCharts(const VolumeHistory& history)
{
    // Labelled as the time charts are.
    std::vector<HistoryBar> days;
    // The label functions take the time charts' bars, so only the dates are passed on and the time
    // stays empty.
    for (const VolumeBar& bar : history.days) {
        days.push_back({bar.first, bar.last, {}});
    }
    std::vector<HistoryBar> months;
    for (const VolumeBar& bar : history.months) {
        months.push_back({bar.first, bar.last, {}});
    }
    chartVolumenTage->showBars(history.days, dayLabels(days, m_dateFormat));
    chartVolumenMonate->showBars(history.months, monthBarLabels(months, m_cycleDay));
}

void StatistikVolume::countInto(std::vector<PlanFigures>& plans, const std::optional<RunningVolume>& running,
                                PlanTotals* byPlan, const QString& runningComment)
{
    countVolume(plans, m_totals, running, byPlan, runningComment);
}

// Shows the figures at once and keeps them for later draws. Without a value the boxes hold empty
// volumes until the next draw takes the history's.
void StatistikVolume::setBoxVolumes(std::optional<std::array<Volume, 2>> volumes)
{
    m_boxVolumes = volumes;
    showBoxes(m_boxVolumes ? *m_boxVolumes : std::array<Volume, 2>{});
}

void StatistikVolume::showBoxes(const std::array<Volume, 2>& figures)
{
    // Index 0 is the current period, 1 the one before. Fewer added rows are fine, and rows beyond
    // the second are left alone.
    for (qsizetype i = 0; i < m_rows.size() && i < 2; ++i) {
        const VolumeSummary s = summarizeVolume(figures[size_t(i)]);
        m_rows[i].received->setText(s.received);
        m_rows[i].sent->setText(s.sent);
        m_rows[i].total->setText(s.total);
    }
}
