#pragma once

#include "core/allowance/AllowanceLevel.h"

#include <QDate>
#include <QString>

// When a billing period's volume first reaches the warning share of the volume allowance, and
// when it reaches the allowance: each once per billing period and run once shown, as for the online time.
class VolumeThresholds
{
public:
    // The message to show now, or empty. Without an allowance nothing is due.
    QString check(const BillingPeriod& period, const QDate& today, qint64 usedBytes, qint64 allowanceBytes,
                  int warnPercent);
    // The calendar month's.
    QString check(const QDate& today, qint64 usedBytes, qint64 allowanceBytes, int warnPercent)
    {
        return check(BillingPeriod::containing(today, BillingPeriod::FirstCycleDay), today, usedBytes,
                     allowanceBytes, warnPercent);
    }
    // The message check() gave last was shown; until then every check gives it again.
    void shown() { m_level.shown(); }
    // The last check() found the allowance used up.
    bool usedUp() const { return m_level.found() == AllowanceLevel::Full; }

private:
    AllowanceLevel m_level;
};
