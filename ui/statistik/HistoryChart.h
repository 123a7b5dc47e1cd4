#pragma once

#include "core/statistik/OnlineHistory.h"
#include "ui/statistik/BarTipChart.h"

#include <QStringList>

#include <optional>
#include <vector>

class QBarCategoryAxis;
class QBarSet;
class QLineSeries;
class QValueAxis;

// One bar chart of online time in hours, a bar per day or month; a bar's time in full hours
// shows while the pointer rests on it. An optional line marks a limit across the chart.
class HistoryChart : public BarTipChart
{
    Q_OBJECT

public:
    HistoryChart(const QString& title, QWidget* parent = nullptr);

    void showBars(const std::vector<HistoryBar>& bars, const QStringList& labels,
                  std::optional<qint64> limitSeconds = std::nullopt);
    void showBars(const std::vector<HistoryBar>& bars, const ChartLabels& labels,
                  std::optional<qint64> limitSeconds = std::nullopt);

    // A short line over the last bar at the running period's forecast; none removes it.
    void markForecast(std::optional<qint64> seconds);
    QLineSeries* forecastLine() const { return m_forecast; }

    // What the tooltip of bar `index` says.
    QString barText(int index) const override;
    QBarSet* bars() const { return m_set; }
    QLineSeries* limitLine() const { return m_limit; }

private:
    QBarSet* m_set;
    QBarCategoryAxis* m_categories;
    QValueAxis* m_hours;
    QLineSeries* m_limit;
    QLineSeries* m_forecast;
    std::vector<qint64> m_seconds;
};
