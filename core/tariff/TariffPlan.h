#pragma once

#include "core/statistik/StatistikSettings.h"

#include <QString>

#include <vector>

// A plan of its own for the periods of one connection: the settings file's section
// "[tarif NAME]", whose `tarif_match` is the comment of the periods it covers, exactly as in the
// log ("DFÜ: Telekom LTE"), and the keys of [statistik] for its allowance, price and period.
// A period belongs to the first plan whose match equals its comment, else to the general one.
struct TariffPlan
{
    QString name;
    QString match;
    StatistikSettings settings;
    bool operator==(const TariffPlan&) const = default;
};

using TariffPlans = std::vector<TariffPlan>;

// A name the section header can hold: not empty, no line break, no "]".
bool isPlanName(const QString& name);
