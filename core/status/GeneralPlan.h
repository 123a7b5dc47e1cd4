#pragma once

#include "core/statistik/StatistikSettings.h"
#include "core/volume/Volume.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// A plan's figures for the billing cycle in force, as the status shows them.
struct PlanStatus
{
    QString name;
    QDate cycleStart;
    QDate cycleEnd;
    qint64 seconds = 0; // online in the cycle so far, the running period included
    Volume volume;
    std::optional<qint64> allowanceSeconds;
    std::optional<qint64> allowanceBytes;
    int warnPercent = StatistikSettings::DefaultWarnPercent;
    // The cycle's use at the pace so far; nothing before any of the cycle has passed.
    std::optional<qint64> forecastSeconds;
    std::optional<qint64> forecastBytes;

    bool operator==(const PlanStatus&) const = default;
};

// The one plan every user has: the calendar month, with the Statistik window's allowances.
inline const QString GeneralPlanName = QStringLiteral("allgemein");

// `seconds` and `volume` are the month's so far.
PlanStatus generalPlan(const StatistikSettings& settings, const QDateTime& now, qint64 seconds,
                       const Volume& volume);
