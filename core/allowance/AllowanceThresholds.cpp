/*
 * Words the online time message for the level that m_level finds. m_level alone remembers what was
 * told, so the text is built afresh at each check until shown() passes the news on.
 */
#include "core/allowance/AllowanceThresholds.h"

#include "core/TextConversions.h"

QString AllowanceThresholds::check(const BillingPeriod& period, const QDate& today, qint64 usedSeconds,
                                   qint64 allowanceSeconds, int warnPercent)
{
    const AllowanceLevel::Reached now =
        m_level.check(period, today, usedSeconds, allowanceSeconds, warnPercent);
    if (now == AllowanceLevel::Nothing) {
        return {};
    }
    const QString figures = QStringLiteral("%1 von %2")
                                .arg(durationTextSeconds(usedSeconds), durationTextSeconds(allowanceSeconds));
    if (now == AllowanceLevel::Full) {
        return QStringLiteral("Online-Kontingent aufgebraucht: ") + figures;
    }
    // The figures are joined on after arg(), so only the percentage fills a placeholder.
    return QStringLiteral("Online-Kontingent zu %1 % verbraucht: ").arg(warnPercent) + figures;
}

void AllowanceThresholds::shown()
{
    m_level.shown();
}
