#pragma once

#include "core/tariff/PlanFigures.h"
#include "core/volume/Volume.h"

#include <QString>

#include <optional>
#include <vector>

// What `zvl status` shows and the running program offers on the session bus: the main window's
// four clocks, the running period and the plans' figures.
struct StatusState
{
    bool online = false;
    std::optional<QString> comment; // while online
    qint64 elapsed = 0;             // "Jetzt": kept after a period until the next one starts
    qint64 today = 0;
    qint64 month = 0;
    qint64 total = 0;
    Volume period; // of the running period
    // Every plan, the general one first, and the one shown (the general one unless chosen).
    std::vector<PlanFigures> plans{PlanFigures{}};
    PlanFigures plan;

    bool operator==(const StatusState&) const = default;
};

// The general plan's name on the command line; the plans of their own go by their section's.
inline const QString GeneralPlanName = QStringLiteral("allgemein");

QString planNameOf(const PlanFigures& plan);
// Shows the plan of that name; false when there is none.
bool choosePlan(StatusState& state, const QString& name);
// "allgemein, Telekom LTE"
QString planNamesOf(const StatusState& state);

// How far the plan's use has come: the larger share of its two allowances.
enum class StatusLevel { Idle, Online, Warning, Critical };

StatusLevel levelOf(const StatusState& state);
// The share of the allowance used, 0 to 100 (the larger of time and volume); nothing without one.
std::optional<int> allowancePercent(const PlanFigures& plan);
