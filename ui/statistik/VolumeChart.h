#pragma once

#include "core/statistik/VolumeHistory.h"
#include "ui/statistik/BarTipChart.h"

#include <QStringList>

#include <optional>

#include <vector>

class QBarCategoryAxis;
class QBarSet;
class QLineSeries;
class QValueAxis;

// One bar chart of volume, a bar per day or month, what was received and what was sent stacked,
// in MB or, from a gigabyte on, in GB; a bar's figures show while the pointer rests on it.
class VolumeChart : public BarTipChart
{
    Q_OBJECT

public:
    VolumeChart(const QString& title, QWidget* parent = nullptr);

    void showBars(const std::vector<VolumeBar>& bars, const ChartLabels& labels);
    // The allowance in bytes as a line across the bars, as the time chart draws its own; none
    // without one.
    void setLimit(std::optional<qint64> bytes);
    QLineSeries* limitLine() const { return m_limit; }

    // What the tooltip of bar `index` says: "30.12.2026: 50,0 MB (empfangen 50,0 MB, gesendet 0,0 MB)".
    QString barText(int index) const override;
    QBarSet* received() const { return m_received; }
    QBarSet* sent() const { return m_sent; }
    QValueAxis* axis() const { return m_axis; }

private:
    QBarSet* m_received;
    QBarSet* m_sent;
    QBarCategoryAxis* m_categories;
    QValueAxis* m_axis;
    QLineSeries* m_limit;
    std::optional<qint64> m_limitBytes;
    std::vector<VolumeBar> m_bars;
    ChartLabels m_labels;
    std::vector<Volume> m_volumes;
};
