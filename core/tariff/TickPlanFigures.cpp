/*
 * Gathers the plans' figures for a tick and keeps them, so that later looks at the same numbered
 * tick count nothing again. at() takes the plans from plansInForce(), counts time and volume into
 * them, then reckons the pace, which needs both. The returned reference shows the tick worked out
 * last.
 */
#include "core/tariff/TickPlanFigures.h"

#include <utility>

TickPlanFigures::TickPlanFigures(const Clock& clock, LogTotals& log, SettingsOf settings)
    : m_clock(clock), m_log(log), m_settings(std::move(settings))
{}

void TickPlanFigures::watchPlans(PlanTotals& byPlan, PlansOf plans)
{
    m_byPlan = &byPlan;
    m_plans = std::move(plans);
}

const std::vector<PlanFigures>& TickPlanFigures::plansInForce(const QDate& today)
{
    StatistikSettings settings = m_settings();
    // Without watchPlans() there is the general plan alone.
    TariffPlans plans = m_byPlan && m_plans ? m_plans() : TariffPlans{};
    if (!m_inForce || m_inForce->today != today || m_inForce->settings != settings ||
        m_inForce->plans != plans) {
        std::vector<PlanFigures> figures = plansAt(settings, today, plans);
        m_inForce = InForce{settings, today, std::move(plans), std::move(figures)};
    }
    return m_inForce->figures;
}

const TickPlanFigures::Figures& TickPlanFigures::at(quint64 tick, const RunningUse& running)
{
    // `running` is not looked at again within a numbered tick.
    if (tick != 0 && m_tick == tick) {
        return m_figures;
    }
    Figures f;
    f.now = m_clock.now();
    // A copy, since counting adds to it and the cached plans must stay without counts.
    f.plans = plansInForce(f.now.date());
    // Each failure is handed on to every one who looks, to be reported as each reports it.
    try {
        countTime(f.plans, m_log, running.time, m_byPlan, running.comment);
    } catch (...) {
        f.timeFailure = std::current_exception();
    }
    if (m_volumes) {
        try {
            countVolume(f.plans, *m_volumes, running.volume, m_byPlan, running.comment);
        } catch (...) {
            f.volumeFailure = std::current_exception();
        }
    }
    reckonPace(f.plans, f.now);
    m_figures = std::move(f);
    m_tick = tick;
    return m_figures;
}
