#pragma once

#include "core/statistik/ChartLabels.h"

#include <QChartView>

class QBarCategoryAxis;

// A bar chart whose bar under the resting pointer tells its figures in a tooltip, as everywhere,
// also while the window is not active, under the bar's full name.
class BarTipChart : public QChartView
{
    Q_OBJECT

public:
    explicit BarTipChart(QWidget* parent = nullptr);

    // What the tooltip of bar `index` says; empty for none.
    virtual QString barText(int index) const = 0;

protected:
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    // For the series' or set's hovered signal.
    void barHovered(bool entered, int index);
    // The labels under the bars and their title on `axis`; the names for the tooltips.
    void showLabels(QBarCategoryAxis* axis, const ChartLabels& labels);
    QString nameOf(int index) const { return m_names.value(index); }

private:
    // The labels in a font that shows each whole under its bar, and no more value labels beside
    // the plot than its height holds.
    void fitLabels();
    void fitValueAxis();

    int m_hovered = -1;
    QStringList m_names;
    QBarCategoryAxis* m_axis = nullptr;
    QStringList m_labels;
    // The steps the chart chose for its value axis, and the tick count last fitted to the height.
    int m_steps = 0;
    int m_fittedTicks = 0;
};
