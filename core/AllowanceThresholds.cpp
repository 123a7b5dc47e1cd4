/*
 * Compares a month's online seconds with the allowance in two steps: check() proposes a message
 * for a newly reached level, and shown() confirms it.
 */
#include "core/AllowanceThresholds.h"

#include "core/TextConversions.h"

#include <algorithm>

QString AllowanceThresholds::check(const QDate& today, qint64 usedSeconds, qint64 allowanceSeconds,
                                   int warnPercent)
{
    // Numbers the months without a gap, so a new year is a change too: December 2024 is 24299,
    // January 2025 is 24300.
    const int month = today.year() * 12 + today.month() - 1;
    if (month != m_month) {
        m_month = month;
        m_reached = Nothing;
    }
    if (allowanceSeconds <= 0) {
        return {};
    }
    Reached now = Nothing;
    if (usedSeconds >= allowanceSeconds) {
        now = Full;
    } else if (usedSeconds * 100 >= allowanceSeconds * warnPercent) {
        now = Share;
    }
    m_due = now;
    // Use that jumps past both levels between two checks yields the Full text alone.
    if (now <= m_reached) {
        return {};
    }
    const QString figures = QStringLiteral("%1 von %2")
                                .arg(durationTextSeconds(usedSeconds), durationTextSeconds(allowanceSeconds));
    if (now == Full) {
        return QStringLiteral("Online-Kontingent aufgebraucht: ") + figures;
    }
    return QStringLiteral("Online-Kontingent zu %1 % verbraucht: ").arg(warnPercent) + figures;
}

void AllowanceThresholds::shown()
{
    m_reached = std::max(m_reached, m_due);
}
