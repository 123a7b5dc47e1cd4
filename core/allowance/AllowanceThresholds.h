#pragma once

#include "core/allowance/AllowanceLevel.h"

#include <QDate>
#include <QString>

// When a billing period's online time first reaches the warning share of the allowance, and
// when it reaches the allowance: each at most once per billing period and run. A look that finds the month
// past both (at start-up, say) gives only the later message.
class AllowanceThresholds
{
public:
    // The message to show now, or empty. Without an allowance nothing is due.
    QString check(const BillingPeriod& period, const QDate& today, qint64 usedSeconds,
                  qint64 allowanceSeconds, int warnPercent);
    // The calendar month's.
    QString check(const QDate& today, qint64 usedSeconds, qint64 allowanceSeconds, int warnPercent)
    {
        return check(BillingPeriod::containing(today, BillingPeriod::FirstCycleDay), today, usedSeconds,
                     allowanceSeconds, warnPercent);
    }
    // The message check() gave last was shown; until then every check gives it again.
    void shown();
    // The last check() found the allowance used up.
    bool usedUp() const { return m_level.found() == AllowanceLevel::Full; }

private:
    AllowanceLevel m_level;
};
