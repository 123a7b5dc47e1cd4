#include "ui/statistik/BarTipChart.h"

#include <QChart>
#include <QHelpEvent>
#include <QToolTip>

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
