#pragma once

#include "core/statistik/VolumeHistory.h"
#include "core/tariff/PlanFigures.h"

#include <QObject>

#include <array>
#include <functional>
#include <optional>

class QFormLayout;
class QLabel;
class QRadioButton;
class QWidget;
class VolumeChart;
class VolumeTotals;

// The Statistik window's volume: the switch between the time charts and the volume charts, the
// two volume charts, and "Empfangen", "Gesendet" and their sum in each month's box.
class StatistikVolume : public QObject
{
    Q_OBJECT

public:
    // `timeCharts` are hidden while the volume is shown, and the other way round.
    StatistikVolume(VolumeTotals& totals, QString dateFormat, QList<QWidget*> timeCharts,
                    QObject* parent = nullptr);

    // "Online-Zeit" | "Datenvolumen", above the charts.
    QWidget* switchRow() const { return m_switch; }
    VolumeChart* dayChart() const { return chartVolumenTage; }
    VolumeChart* monthChart() const { return chartVolumenMonate; }
    // Adds the volume rows to a month's box; `prefix` names them ("Akt": pAktEmpfangen, ...).
    void addRows(QFormLayout* form, const char* prefix);

    // The month chart and the boxes count billing periods that begin on this day.
    void setCycleDay(int day) { m_cycleDay = day; }
    // The volume of each plan's billing period in force, the running period's included.
    void countInto(std::vector<PlanFigures>& plans, const std::optional<RunningVolume>& running,
                   PlanTotals* byPlan = nullptr, const QString& runningComment = {});
    // With plans of their own the boxes show the chosen plan's volume (this period's, the one
    // before's) instead of every link's.
    void setBoxVolumes(std::optional<std::array<Volume, 2>> volumes);
    // What narrows each history read to the chosen plan's periods.
    using Narrowing = std::function<void(VolumeHistory&, const std::optional<RunningVolume>&)>;
    void setNarrowing(Narrowing narrowing) { m_narrowing = std::move(narrowing); }

    // Draws what changed since the last look, with the running period's volume as the last tick
    // had it; `redraw` draws anew in any case.
    void follow(const QDate& today, const std::optional<RunningVolume>& running, bool redraw);

private:
    struct Rows
    {
        QLabel* received = nullptr;
        QLabel* sent = nullptr;
        QLabel* total = nullptr;
    };

    void showVolume(bool shown);
    void draw(const VolumeHistory& history);
    void drawCharts(const VolumeHistory& history);
    void showBoxes(const std::array<Volume, 2>& figures);

    VolumeTotals& m_totals;
    const QString m_dateFormat;
    QList<QWidget*> m_timeCharts;
    std::optional<VolumeHistory> m_drawn;
    int m_cycleDay = 1;
    Narrowing m_narrowing;
    std::optional<std::array<Volume, 2>> m_boxVolumes;

    QWidget* m_switch = nullptr;
    QRadioButton* radioOnlineZeit = nullptr;
    QRadioButton* radioDatenvolumen = nullptr;
    VolumeChart* chartVolumenTage = nullptr;
    VolumeChart* chartVolumenMonate = nullptr;
    QList<Rows> m_rows; // this month's, then the previous month's
};
