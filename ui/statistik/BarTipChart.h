#pragma once

#include <QChartView>

// A bar chart whose bar under the resting pointer tells its figures in a tooltip, as everywhere,
// also while the window is not active.
class BarTipChart : public QChartView
{
    Q_OBJECT

public:
    explicit BarTipChart(QWidget* parent = nullptr);

    // What the tooltip of bar `index` says; empty for none.
    virtual QString barText(int index) const = 0;

protected:
    bool viewportEvent(QEvent* event) override;
    // For the series' or set's hovered signal.
    void barHovered(bool entered, int index);

private:
    int m_hovered = -1;
};
