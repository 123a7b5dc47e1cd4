#pragma once

#include "core/tariff/BillingPeriod.h"

#include <QDate>

// How far a billing period's use has come towards its allowance, told as news: the warning share
// and the allowance itself each at most once per billing period and run, once shown. A look that
// finds the period past both tells only the allowance.
//
// A level counts as told in the period in force when it was shown on one of its days; so a cycle
// day changed in the middle of a period does not repeat what was told in the days the new period
// shares with the old one.
class AllowanceLevel
{
public:
    enum Reached { Nothing, Share, Full };

    // The level reached and not yet shown, or Nothing. Without an allowance nothing is reached.
    Reached check(const BillingPeriod& period, const QDate& today, qint64 used, qint64 allowance,
                  int warnPercent);
    // The level check() gave last was shown; until then every check gives it again.
    void shown();
    // The level the last check() found, told before or not.
    Reached found() const { return m_due; }

private:
    Reached toldIn(const BillingPeriod& period) const;

    QDate m_shownOn[Full + 1]; // the last day each level was shown
    Reached m_due = Nothing;   // found by the last check
    QDate m_dueOn;
};
