/*
 * Words the pace warning and notes its day: m_dueOn is set only together with a message, so
 * shown() after an empty check leaves m_shownOn alone.
 */
#include "core/allowance/PaceWarning.h"

QString PaceWarning::check(const BillingPeriod& period, const QDate& today, bool settled, bool outruns,
                           const std::optional<QDate>& runsOut)
{
    m_dueOn = {};
    if (!settled || !outruns || !runsOut || (m_shownOn.isValid() && period.contains(m_shownOn))) {
        return {};
    }
    m_dueOn = today;
    return QStringLiteral("Bei diesem Tempo ist %1 am %2 aufgebraucht").arg(m_what, dayMonthText(*runsOut));
}

void PaceWarning::shown()
{
    if (m_dueOn.isValid()) {
        m_shownOn = m_dueOn;
    }
}
