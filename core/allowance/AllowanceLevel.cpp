#include "core/allowance/AllowanceLevel.h"

#include <algorithm>

AllowanceLevel::Reached AllowanceLevel::check(const QDate& today, qint64 used, qint64 allowance,
                                              int warnPercent)
{
    const int month = today.year() * 12 + today.month() - 1;
    if (month != m_month) {
        m_month = month;
        m_reached = Nothing;
    }
    m_due = Nothing;
    if (allowance <= 0) {
        return Nothing;
    }
    if (used >= allowance) {
        m_due = Full;
    } else if (used * 100 >= allowance * warnPercent) {
        m_due = Share;
    }
    return m_due > m_reached ? m_due : Nothing;
}

void AllowanceLevel::shown()
{
    m_reached = std::max(m_reached, m_due);
}
