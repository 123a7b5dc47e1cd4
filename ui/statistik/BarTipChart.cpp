#include "ui/statistik/BarTipChart.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QHelpEvent>
#include <QToolTip>
#include <QValueAxis>

#include "ui/statistik/ChartPalette.h"
#include "ui/statistik/ChartRoom.h"

#include <algorithm>

namespace {

// Qt Charts keeps one category of each text: the same day of two months stays apart by
// zero-width spaces, which show nothing.
QStringList distinct(const QStringList& labels)
{
    QStringList out;
    for (const QString& label : labels) {
        QString text = label;
        while (out.contains(text)) {
            text += QChar(0x200B);
        }
        out << text;
    }
    return out;
}

// Day numbers, months and years read upright, a label of two lines too; longer labels turn, to
// fit under narrow bars.
bool upright(const QStringList& labels)
{
    return std::all_of(labels.begin(), labels.end(), [](const QString& label) {
        const QStringList lines = label.split(QLatin1Char('\n'));
        return std::all_of(lines.begin(), lines.end(), [](const QString& line) { return line.size() <= 4; });
    });
}

// Qt Charts draws a label as rich text: a line break is a <br>.
QStringList asRichText(const QStringList& labels)
{
    QStringList out;
    for (const QString& label : labels) {
        out << label.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    }
    return out;
}

} // namespace

// Given at construction: a chart set later would leave the view's own default chart behind.
BarTipChart::BarTipChart(QWidget* parent) : QChartView(new QChart, parent)
{
    viewport()->setAttribute(Qt::WA_AlwaysShowToolTips);
    // Smaller, the chart would cut its labels to "…"; the window scrolls instead.
    setMinimumHeight(chartMinimumHeight(font()));
}

void BarTipChart::showEvent(QShowEvent* event)
{
    QChartView::showEvent(event);
    followPalette(chart(), palette());
}

// A theme changed while the program runs (a dark one chosen in the desktop's settings).
void BarTipChart::changeEvent(QEvent* event)
{
    QChartView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        followPalette(chart(), palette());
    }
}

void BarTipChart::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    fitLabels();
}

void BarTipChart::fitLabels()
{
    fitValueAxis();
    if (m_axis == nullptr || m_labels.isEmpty()) {
        return;
    }
    // The plot is not laid out before the first showing: the view less the value axis then.
    const QRectF plot = chart()->plotArea();
    const qreal plotWidth = plot.width() > 0 ? plot.width() : width() - 4 * fontMetrics().height();
    // Qt Charts keeps a padding on either side of a label, and its text item a margin inside.
    constexpr int LabelFrame = 2 * 4 + 2 * 4 + 2;
    const int room = int(plotWidth / m_labels.size()) - LabelFrame;
    const QFont fitted = fittedLabelFont(font(), m_labels, room);
    if (m_axis->labelsFont() != fitted) {
        m_axis->setLabelsFont(fitted);
    }
}

// Fewer steps of the same whole size when the plot is low: labels closer than their height would
// each be cut to "…".
void BarTipChart::fitValueAxis()
{
    const QList<QAbstractAxis*> axes = chart()->axes(Qt::Vertical);
    auto* values = axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.first());
    if (values == nullptr) {
        return;
    }
    if (values->tickCount() != m_fittedTicks) {
        m_steps = values->tickCount() - 1;
    }
    const QRectF plot = chart()->plotArea();
    const qreal plotHeight = plot.height() > 0 ? plot.height() : height() - 8 * fontMetrics().lineSpacing();
    const int labelHeight = QFontMetrics(values->labelsFont()).height() + 2 * 4 + 2;
    const int fits = std::max(1, int(plotHeight / labelHeight));
    int steps = m_steps;
    for (int divisor = m_steps; divisor >= 1; --divisor) {
        if (m_steps % divisor == 0 && divisor <= fits) {
            steps = divisor;
            break;
        }
    }
    m_fittedTicks = steps + 1;
    if (values->tickCount() != m_fittedTicks) {
        values->setTickCount(m_fittedTicks);
    }
}

void BarTipChart::barHovered(bool entered, int index)
{
    m_hovered = entered ? index : -1;
    if (!entered) {
        QToolTip::hideText();
    }
}

bool BarTipChart::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip) {
        return QChartView::viewportEvent(event);
    }
    const QString text = barText(m_hovered);
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, viewport());
    }
    return true;
}

void BarTipChart::showLabels(QBarCategoryAxis* axis, const ChartLabels& labels)
{
    m_names = labels.names;
    const QStringList categories = distinct(asRichText(labels.labels));
    if (axis->categories() != categories) {
        axis->setCategories(categories);
        axis->setLabelsAngle(upright(labels.labels) ? 0 : -90);
    }
    axis->setTitleText(labels.title);
    axis->setTitleVisible(!labels.title.isEmpty());
    m_axis = axis;
    m_labels = labels.labels;
    fitLabels();
}
