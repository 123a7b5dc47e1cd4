#pragma once

#include "core/statistik/ChartLabels.h"
#include "core/statistik/OnlineHistory.h"
#include "core/statistik/StatistikSettings.h"

#include <QString>

// "Dez 2026"
QString monthLabel(const QDate& date);

// A month's figures as the Statistik window shows them; a text stays empty where its setting is
// not set.
struct MonthSummary
{
    QString title;        // "akt. Monat: Dez 2026"
    QString onlineTime;   // "41:07:12"
    QString begunMinutes; // "2468"
    QString allowance;    // "60:00:00"
    QString timeLeft;     // "18:52:48", "00:00:00" once used up
    QString cost;         // "12,34 €"
};

// `usedBefore`: what was used before counting began, counted against the allowance.
MonthSummary summarize(const QString& name, const HistoryBar& month, const StatistikSettings& settings,
                       qint64 usedBefore = 0);

// The title of the box of the billing period in force (`current`) or of the one before: with
// cycle day 1 the month's ("akt. Monat: Dez 2026", "Vormonat: Nov 2026"), else the period's
// ("Zeitraum 15.12.2026 – 14.01.2027", "Vorzeitraum 15.11.2026 – 14.12.2026").
QString periodTitle(bool current, const HistoryBar& period, int cycleDay);

// The month chart's: the month ("Dez 2026") with cycle day 1, else the first day of each billing
// period ("15.12.26"), the whole period as its name.
ChartLabels periodLabels(const std::vector<QDate>& firsts, int cycleDay);
