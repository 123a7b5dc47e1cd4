/*
 * Draws online times as bars in hours, with a dashed line for a limit and a short one for a
 * forecast. Each showBars() keeps the seconds for the tooltips and the forecast, then sets bars,
 * value axis, labels and limit line in that order. markForecast() builds on that state and has to
 * follow showBars(), which resets the axis and the legend but leaves an earlier forecast line
 * standing.
 */
#include "ui/statistik/HistoryChart.h"

#include "core/TextConversions.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

double hours(qint64 seconds)
{
    return double(seconds) / 3600;
}

// Whole hours from 0 to a little above `highest`, in steps of 1, 2 or 5 times a power of ten,
// at most eight of them, so that no label repeats.
void setWholeHours(QValueAxis* axis, double highest)
{
    // At least 1, so that a chart without any time still has an axis with a range.
    const double top = std::max(1.0, std::ceil(highest * 1.05));
    double step = 1;
    for (double scale = 1;; scale *= 10) {
        // For 30 hours the top is 32: steps of 1 and 2 would give 32 and 16 of them, 5 gives 6.4
        // and is taken. Rounded up that is 7 steps, a range from 0 to 35.
        const auto fits = [&](double s) { return top / s <= 8; };
        if (fits(scale) || fits(2 * scale) || fits(5 * scale)) {
            step = fits(scale) ? scale : fits(2 * scale) ? 2 * scale : 5 * scale;
            break;
        }
    }
    const int steps = int(std::ceil(top / step));
    axis->setRange(0, steps * step);
    // Both ends carry a tick, hence one more than there are steps.
    axis->setTickCount(steps + 1);
}

} // namespace

HistoryChart::HistoryChart(const QString& title, QWidget* parent)
    : BarTipChart(parent), m_set(new QBarSet(QStringLiteral("Online-Zeit"))),
      m_categories(new QBarCategoryAxis), m_hours(new QValueAxis), m_limit(new QLineSeries),
      m_forecast(new QLineSeries)
{
    QChart* chart = this->chart();
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setVisible(false);
    chart->setMargins(QMargins(4, 4, 4, 4));

    auto* series = new QBarSeries;
    series->setBarWidth(0.8);
    series->append(m_set);
    chart->addSeries(series);
    m_limit->setName(QStringLiteral("Kontingent"));
    m_limit->setPen(QPen(QColor(200, 30, 30), 2, Qt::DashLine));
    chart->addSeries(m_limit);
    m_forecast->setName(QStringLiteral("Prognose"));
    m_forecast->setPen(QPen(QColor(230, 140, 0), 3));
    m_forecast->setVisible(false);
    chart->addSeries(m_forecast);

    m_categories->setLabelsAngle(-90);
    m_hours->setTitleText(QStringLiteral("Stunden"));
    m_hours->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(m_categories, Qt::AlignBottom);
    chart->addAxis(m_hours, Qt::AlignLeft);
    // All three series share both axes, so the lines use the bars' coordinates: bar i is centred
    // at x = i, and its category reaches half a unit to either side. Series and axes must be in
    // the chart before they are attached.
    for (QAbstractSeries* s : chart->series()) {
        s->attachAxis(m_categories);
        s->attachAxis(m_hours);
    }
    setRenderHint(QPainter::Antialiasing);
    connect(m_set, &QBarSet::hovered, this, &HistoryChart::barHovered);
}

void HistoryChart::showBars(const std::vector<HistoryBar>& bars, const QStringList& labels,
                            std::optional<qint64> limitSeconds)
{
    showBars(bars, ChartLabels{labels, labels, QString()}, limitSeconds);
}

void HistoryChart::showBars(const std::vector<HistoryBar>& bars, const ChartLabels& labels,
                            std::optional<qint64> limitSeconds)
{
    m_seconds.clear();
    QList<qreal> values;
    // The limit counts towards the highest value, so its line stays inside the axis even when
    // every bar is lower.
    qint64 highest = limitSeconds.value_or(0);
    for (const HistoryBar& bar : bars) {
        m_seconds.push_back(bar.amount.seconds);
        values << hours(bar.amount.seconds);
        highest = std::max(highest, bar.amount.seconds);
    }
    // A different number of bars needs a new set of values; with the same number each value is
    // replaced in place.
    if (m_set->count() != values.size()) {
        m_set->remove(0, m_set->count());
        m_set->append(values);
    } else {
        for (int i = 0; i < values.size(); ++i) {
            m_set->replace(i, values[i]);
        }
    }
    setWholeHours(m_hours, hours(highest));
    // After the steps: the labels are fitted to the plot with them.
    showLabels(m_categories, labels);
    m_limit->clear();
    if (limitSeconds) {
        // Across the whole chart: from the left edge of the first bar to the right of the last.
        m_limit->append(-0.5, hours(*limitSeconds));
        // With 31 bars the line runs from -0.5 to 30.5.
        m_limit->append(double(bars.size()) - 0.5, hours(*limitSeconds));
    }
    m_limit->setVisible(limitSeconds.has_value());
    chart()->legend()->setVisible(limitSeconds.has_value());
}

void HistoryChart::markForecast(std::optional<qint64> seconds)
{
    m_forecast->clear();
    // Without bars there is no last one to mark. Past the return below, the forecast is known to
    // hold a value.
    m_forecast->setVisible(seconds.has_value() && !m_seconds.empty());
    if (!m_forecast->isVisible()) {
        return;
    }
    const double last = double(m_seconds.size()) - 1;
    // A bar is 0.8 wide, 0.4 to each side of its centre, so the line sticks out a little. With 12
    // bars it runs from 10.55 to 11.45.
    m_forecast->append(last - 0.45, hours(*seconds));
    m_forecast->append(last + 0.45, hours(*seconds));
    qint64 highest = *seconds;
    for (const qint64 s : m_seconds) {
        highest = std::max(highest, s);
    }
    // The axis only grows here. The limit needs no look, since showBars() has already fitted it
    // below the present maximum.
    if (hours(highest) > m_hours->max()) {
        setWholeHours(m_hours, hours(highest));
    }
    // The forecast needs its name in the legend even when there is no limit and showBars() has
    // hidden it.
    chart()->legend()->setVisible(true);
}

QString HistoryChart::barText(int index) const
{
    // The index is -1 while no bar is hovered; the empty text then keeps the tooltip away.
    if (index < 0 || size_t(index) >= m_seconds.size()) {
        return {};
    }
    return nameOf(index) + QStringLiteral(": ") + durationTextSeconds(m_seconds[size_t(index)]);
}
