#pragma once

#include <QDate>

// How far this month's use has come towards a monthly allowance, told as news: the warning share
// and the allowance itself each at most once per month and run, once shown. A look that finds the
// month past both tells only the allowance.
class AllowanceLevel
{
public:
    enum Reached { Nothing, Share, Full };

    // The level reached and not yet shown, or Nothing. Without an allowance nothing is reached.
    Reached check(const QDate& today, qint64 used, qint64 allowance, int warnPercent);
    // The level check() gave last was shown; until then every check gives it again.
    void shown();

private:
    int m_month = -1;
    Reached m_reached = Nothing; // shown this month
    Reached m_due = Nothing;     // found by the last check
};
