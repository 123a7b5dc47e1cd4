#pragma once

#include "core/status/GeneralPlan.h"
#include "core/volume/Volume.h"

#include <QString>

#include <optional>

// What `zvl status` shows and the running program offers on the session bus: the main window's
// four clocks, the running period and the plan's figures.
struct StatusState
{
    bool online = false;
    std::optional<QString> comment; // while online
    qint64 elapsed = 0;             // "Jetzt": kept after a period until the next one starts
    qint64 today = 0;
    qint64 month = 0;
    qint64 total = 0;
    Volume period; // of the running period
    PlanStatus plan;

    bool operator==(const StatusState&) const = default;
};

// How far the plan's use has come: the larger share of its two allowances.
enum class StatusLevel { Idle, Online, Warning, Critical };

StatusLevel levelOf(const StatusState& state);
// The share of the allowance used, 0 to 100 (the larger of time and volume); nothing without one.
std::optional<int> allowancePercent(const PlanStatus& plan);
