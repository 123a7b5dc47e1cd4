#pragma once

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

MonthSummary summarize(const QString& name, const HistoryBar& month, const StatistikSettings& settings);
