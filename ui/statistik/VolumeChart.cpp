/*
 * Draws received and sent volume as stacked bars, with an optional dashed line for the allowance.
 * Data reaches the chart through showBars alone, which keeps copies of the bars and labels so that
 * setLimit can run it again: the limit has a say in both the unit and the height of the axis.
 * m_volumes keeps the plain bytes for the tooltips, whatever unit the bars are drawn in.
 */
#include "ui/statistik/VolumeChart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

constexpr double Megabyte = 1e6;
constexpr double Gigabyte = 1e9;

// From 0 to a little above `highest`, in steps of 1, 2 or 5 times a power of ten, at most eight.
void setRoundSteps(QValueAxis* axis, double highest)
{
    // At least 1, so that an empty chart still gets an axis and the logarithm is defined. A
    // highest of 42 gives a top of 44.1 and a first step of 1; factors 1, 2 and 5 need more than
    // eight steps, 10 needs five, so the axis runs from 0 to 50.
    const double top = std::max(1.0, highest * 1.05);
    double step = std::pow(10, std::floor(std::log10(top / 8)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (top / (step * factor) <= 8) {
            step *= factor;
            break;
        }
    }
    const int steps = int(std::ceil(top / step));
    axis->setRange(0, steps * step);
    // Ticks stand at both ends, hence one more than the steps.
    axis->setTickCount(steps + 1);
    // As top is at least 1, the smallest step is 0.2 and one decimal is enough.
    axis->setLabelFormat(step >= 1 ? QStringLiteral("%.0f") : QStringLiteral("%.1f"));
}

} // namespace

VolumeChart::VolumeChart(const QString& title, QWidget* parent)
    : BarTipChart(parent), m_received(new QBarSet(QStringLiteral("Empfangen"))),
      m_sent(new QBarSet(QStringLiteral("Gesendet"))), m_categories(new QBarCategoryAxis),
      m_axis(new QValueAxis), m_limit(new QLineSeries)
{
    QChart* c = chart();
    c->setTitle(title);
    c->setAnimationOptions(QChart::NoAnimation);
    c->setMargins(QMargins(4, 4, 4, 4));
    c->legend()->setAlignment(Qt::AlignTop);
    // "2,5 GB": the axis speaks German as the figures do.
    c->setLocalizeNumbers(true);
    c->setLocale(QLocale(QLocale::German, QLocale::Germany));
    m_received->setColor(QColor(32, 120, 200));
    m_sent->setColor(QColor(240, 160, 40));

    auto* series = new QStackedBarSeries;
    series->setBarWidth(0.8);
    series->append(m_received);
    series->append(m_sent);
    c->addSeries(series);
    m_limit->setName(QStringLiteral("Kontingent"));
    m_limit->setPen(QPen(QColor(200, 30, 30), 2, Qt::DashLine));
    m_limit->setVisible(false);
    c->addSeries(m_limit);
    c->addAxis(m_categories, Qt::AlignBottom);
    c->addAxis(m_axis, Qt::AlignLeft);
    // An axis can be attached only when the chart already holds both it and the series.
    for (QAbstractSeries* s : c->series()) {
        s->attachAxis(m_categories);
        s->attachAxis(m_axis);
    }
    for (QLegendMarker* marker : c->legend()->markers(m_limit)) {
        marker->setVisible(false);
    }
    setRenderHint(QPainter::Antialiasing);
    connect(series, &QStackedBarSeries::hovered, this,
            [this](bool entered, int index, QBarSet*) { barHovered(entered, index); });
}

void VolumeChart::setLimit(std::optional<qint64> bytes)
{
    if (bytes == m_limitBytes) {
        return;
    }
    m_limitBytes = bytes;
    // Passes copies, because showBars overwrites the members while it reads its arguments.
    showBars(std::vector<VolumeBar>(m_bars), ChartLabels(m_labels));
}

void VolumeChart::showBars(const std::vector<VolumeBar>& bars, const ChartLabels& labels)
{
    m_bars = bars;
    m_labels = labels;
    m_volumes.clear();
    // The limit counts towards the unit: 200 MB bars under a 10 GB limit are drawn as 0.2 on a GB
    // axis.
    qint64 highest = m_limitBytes.value_or(0);
    for (const VolumeBar& bar : bars) {
        m_volumes.push_back(bar.amount);
        highest = std::max(highest, bar.amount.total());
    }
    const bool inGigabytes = highest >= Gigabyte;
    const double unit = inGigabytes ? Gigabyte : Megabyte;
    QList<qreal> received, sent;
    for (const Volume& v : m_volumes) {
        received << double(v.received) / unit;
        sent << double(v.sent) / unit;
    }
    // The sets are emptied and refilled, not replaced, so their colours and the pointers handed
    // out stay valid.
    m_received->remove(0, m_received->count());
    m_received->append(received);
    m_sent->remove(0, m_sent->count());
    m_sent->append(sent);
    m_axis->setTitleText(inGigabytes ? QStringLiteral("GB") : QStringLiteral("MB"));
    setRoundSteps(m_axis, double(highest) / unit);
    m_limit->clear();
    if (m_limitBytes) {
        // Across the whole chart: from the left edge of the first bar to the right of the last.
        m_limit->append(-0.5, double(*m_limitBytes) / unit);
        m_limit->append(double(bars.size()) - 0.5, double(*m_limitBytes) / unit);
    }
    m_limit->setVisible(m_limitBytes.has_value());
    for (QLegendMarker* marker : chart()->legend()->markers(m_limit)) {
        marker->setVisible(m_limitBytes.has_value());
    }
    // After the steps: the labels are fitted to the plot with them.
    showLabels(m_categories, labels);
}

QString VolumeChart::barText(int index) const
{
    // An index outside the bars drawn last gives an empty text.
    if (index < 0 || size_t(index) >= m_volumes.size()) {
        return {};
    }
    const Volume& v = m_volumes[size_t(index)];
    // One arg call fills all four places at once, so a percent sign inside a name is not taken for
    // a place.
    return QStringLiteral("%1: %2 (empfangen %3, gesendet %4)")
        .arg(nameOf(index), volumeText(v.total()), volumeText(v.received), volumeText(v.sent));
}
