/*
 * Compares the use with the allowance and keeps the level found in m_due until shown() stores its
 * day in m_shownOn, where toldIn() looks it up.
 */
#include "core/allowance/AllowanceLevel.h"

AllowanceLevel::Reached AllowanceLevel::toldIn(const BillingPeriod& period) const
{
    for (const Reached level : {Full, Share}) {
        if (m_shownOn[level].isValid() && period.contains(m_shownOn[level])) {
            return level;
        }
    }
    return Nothing;
}

AllowanceLevel::Reached AllowanceLevel::check(const BillingPeriod& period, const QDate& today, qint64 used,
                                              qint64 allowance, int warnPercent)
{
    m_due = Nothing;
    m_dueOn = today;
    if (allowance <= 0) {
        return Nothing;
    }
    if (used >= allowance) {
        m_due = Full;
    } else if (used * 100 >= allowance * warnPercent) {
        // At 80 percent of 1000, a use of 800 gives 80000 >= 80000 and counts; 799 does not.
        m_due = Share;
    }
    // Relies on the enum's order: after Share was told, Full is still news.
    return m_due > toldIn(period) ? m_due : Nothing;
}

void AllowanceLevel::shown()
{
    if (m_due != Nothing) {
        m_shownOn[m_due] = m_dueOn;
        // The allowance told covers the share as well.
        if (m_due == Full) {
            m_shownOn[Share] = m_dueOn;
        }
    }
}
