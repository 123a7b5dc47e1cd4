#pragma once

#include "core/statistik/OnlineHistory.h"
#include "core/statistik/VolumeHistory.h"
#include "core/tariff/TariffPlan.h"

class PlanTotals;

// The Statistik charts of one plan: a history of every period, narrowed to the periods of the
// plan named `chosen` (empty: the general plan, which keeps what no plan claims). The running
// period, already in the history, stays where its comment belongs.
void narrowToPlan(OnlineHistory& history, PlanTotals& byPlan, const TariffPlans& plans, const QString& chosen,
                  const std::optional<RunningPeriod>& running, const QString& runningComment);
void narrowToPlan(VolumeHistory& history, PlanTotals& byPlan, const TariffPlans& plans, const QString& chosen,
                  const std::optional<RunningVolume>& running, const QString& runningComment);
