#pragma once

#include "core/Clock.h"
#include "core/statistik/StatistikSettings.h"
#include "core/tariff/PlanFigures.h"
#include "core/tariff/TariffPlan.h"

#include <QDateTime>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

class LogTotals;
class PlanTotals;
class VolumeTotals;

// Every plan's figures at one tick, worked out once for all who look at that tick (the allowance
// warnings, the status on the bus): the plans in force, what the log and the volume file hold,
// each with its own failure, and the pace.
class TickPlanFigures
{
public:
    using SettingsOf = std::function<StatistikSettings()>;
    using PlansOf = std::function<TariffPlans()>;

    struct Figures
    {
        QDateTime now;
        std::vector<PlanFigures> plans; // the general one first
        // What counting the log and the volume file raised; the other part is counted all the same.
        std::exception_ptr timeFailure;
        std::exception_ptr volumeFailure;
    };

    TickPlanFigures(const Clock& clock, LogTotals& log, SettingsOf settings);

    // With a volume file, its volume is counted too.
    void watchVolume(VolumeTotals& volumes) { m_volumes = &volumes; }
    // Plans of their own; `byPlan` splits the files by comment.
    void watchPlans(PlanTotals& byPlan, PlansOf plans);

    // The figures of the tick of this number, the running period counted; worked out at the first
    // look at that tick (tick 0, a tick without number: at every look).
    const Figures& at(quint64 tick, const RunningUse& running);

private:
    const Clock& m_clock;
    LogTotals& m_log;
    SettingsOf m_settings;
    VolumeTotals* m_volumes = nullptr;
    PlanTotals* m_byPlan = nullptr;
    PlansOf m_plans;
    std::optional<quint64> m_tick;
    Figures m_figures;
    // The plans in force with their settings, as plansAt() made them from these; they change with
    // the day or the settings, not every second.
    struct InForce
    {
        StatistikSettings settings;
        QDate today;
        TariffPlans plans;
        std::vector<PlanFigures> figures;
    };
    std::optional<InForce> m_inForce;
    const std::vector<PlanFigures>& plansInForce(const QDate& today);
};
