#include "ui/statistik/BarTipChart.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QHelpEvent>
#include <QToolTip>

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

// Day numbers read upright; longer labels turn, to fit under narrow bars.
bool upright(const QStringList& labels)
{
    return std::all_of(labels.begin(), labels.end(), [](const QString& l) { return l.size() <= 3; });
}

} // namespace

// Given at construction: a chart set later would leave the view's own default chart behind.
BarTipChart::BarTipChart(QWidget* parent) : QChartView(new QChart, parent)
{
    viewport()->setAttribute(Qt::WA_AlwaysShowToolTips);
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
    const QStringList categories = distinct(labels.labels);
    if (axis->categories() != categories) {
        axis->setCategories(categories);
        axis->setLabelsAngle(upright(labels.labels) ? 0 : -90);
    }
    axis->setTitleText(labels.title);
    axis->setTitleVisible(!labels.title.isEmpty());
}
