#pragma once

#include "core/Clock.h"
#include "core/MessageDisplay.h"
#include "core/ReportedOnce.h"
#include "core/TextConversions.h"
#include "core/statistik/MonthSummary.h"
#include "core/statistik/OnlineHistory.h"
#include "core/statistik/StatistikSettings.h"
#include "core/statistik/VolumeHistory.h"
#include "core/tariff/PlanFigures.h"
#include "ui/WindowMessages.h"

#include <QWidget>

class HistoryChart;
class LogTotals;
class LiveSettings;
class PlanTotals;
class StatistikPlans;
class StatistikTariff;
class StatistikVolume;
class VolumeTotals;
class QCheckBox;
class QDoubleSpinBox;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
class SavedNote;
struct RecorderTick;

// "Statistik": online time per day and per month as bar charts, this and the previous month in
// figures, and the allowance and price settings. Made at its first showing, shown modeless;
// while shown it follows a changed log at once and the running period once a minute, at the
// recorder's ticks.
class TStatistik : public QWidget
{
    Q_OBJECT

public:
    TStatistik(LogTotals& totals, const Clock& clock, MessageDisplay& messages, LiveSettings& settings,
               QString dateFormat = systemDateFormat(), QWidget* parent = nullptr);

    // The volume beside the time: its charts a switch away, its figures in the month boxes.
    void showVolume(VolumeTotals& totals);

    // A button of another window's, beside "Speichern".
    void addButton(QPushButton* button);

    // Plans of their own: the choice above the charts; the charts, boxes and settings of the
    // chosen one. After showVolume().
    void showPlans(PlanTotals& byPlan);

    // Start-up: the settings from the file into force and into the controls.
    void FormCreate();
    // Each tick: while shown, the log at once, the running period once a minute.
    void followTick(const RecorderTick& tick);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Summary
    {
        QGroupBox* box = nullptr;
        QFormLayout* form = nullptr;
        QLabel* onlineTime = nullptr;
        QLabel* begunMinutes = nullptr;
        QLabel* allowance = nullptr;
        QLabel* timeLeft = nullptr;
        QLabel* cost = nullptr;
    };

    QWidget* createSummaries();
    Summary createSummary(const char* prefix);
    QGroupBox* createSettings();
    void showSettings();
    StatistikSettings enteredSettings() const;
    void showVolumeLimit(const StatistikSettings& settings);
    void showSummary(Summary& summary, const MonthSummary& figures);

    void FormShow();
    void btnSaveClick();
    void btnCloseClick();
    void checkKontingentClick();
    void checkPreisClick();
    void checkVolumenClick();

    void follow();
    void followVolume(bool redraw);
    void draw(const OnlineHistory& history);
    // The billing period in force: its figures, where it is heading, its forecast in the month chart.
    void drawForecast(const PlanFigures& plan);
    void showSummaries(const StatistikSettings& settings, const HistoryBar& current,
                       const HistoryBar& previous, qint64 usedBefore);
    void showPlanSummaries(const StatistikSettings& settings, const PlanFigures& plan);
    // The chosen plan's figures (the general plan's without a choice) for the period holding `now`.
    PlanFigures chosenPlanAt(const QDateTime& now);
    StatistikSettings chosenSettings() const;
    void saveChosen(const StatistikSettings& settings);
    void listPlans();
    // The history of every period, or of the chosen plan's where there are plans.
    OnlineHistory historyOf(const QDate& today, const std::optional<RunningPeriod>& running, int cycleDay);
    void planChosen();

    LogTotals& m_totals;
    const Clock& m_clock;
    WindowMessages m_messages;
    LiveSettings& m_settings;
    std::optional<RunningPeriod> m_running; // as the last tick had it
    std::optional<RunningVolume> m_runningVolume;
    const QString m_dateFormat;
    ReportedOnce m_lookFailure;
    std::optional<OnlineHistory> m_logged; // as the log alone had it at the last look
    QDate m_drawnDay;
    bool m_centred = false;
    // The charts and the boxes under them, inside the part that scrolls on a small screen.
    QVBoxLayout* m_charts = nullptr;
    SavedNote* m_saved = nullptr;
    qint64 m_drawnMs = 0;

    HistoryChart* chartTage = nullptr;
    HistoryChart* chartMonate = nullptr;
    Summary m_current;
    Summary m_previous;
    QCheckBox* checkKontingent = nullptr;
    QSpinBox* editStunden = nullptr;
    QSpinBox* editMinuten = nullptr;
    QSpinBox* editWarnen = nullptr;
    QCheckBox* checkVolumen = nullptr;
    QSpinBox* editVolumen = nullptr;
    QCheckBox* checkPreis = nullptr;
    QDoubleSpinBox* editPreis = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;
    QHBoxLayout* m_buttons = nullptr;
    StatistikVolume* m_volume = nullptr;
    StatistikTariff* m_tariff = nullptr;
    StatistikPlans* m_plans = nullptr;
    PlanTotals* m_byPlan = nullptr;
    QString m_runningComment; // as the last tick had it
    ReportedOnce m_volumeFailure;
};
