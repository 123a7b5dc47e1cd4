/*
 * Words the volume message for the level that m_level finds, with both amounts formatted by
 * volumeText(); an empty string means that nothing new is due.
 */
#include "core/allowance/VolumeThresholds.h"

#include "core/volume/Volume.h"

QString VolumeThresholds::check(const BillingPeriod& period, const QDate& today, qint64 usedBytes,
                                qint64 allowanceBytes, int warnPercent)
{
    const AllowanceLevel::Reached now = m_level.check(period, today, usedBytes, allowanceBytes, warnPercent);
    if (now == AllowanceLevel::Nothing) {
        return {};
    }
    const QString figures =
        QStringLiteral("%1 von %2").arg(volumeText(usedBytes), volumeText(allowanceBytes));
    if (now == AllowanceLevel::Full) {
        return QStringLiteral("Datenvolumen aufgebraucht: ") + figures;
    }
    // With Nothing already returned above, a level that is not Full is Share.
    return QStringLiteral("Datenvolumen zu %1 % verbraucht: ").arg(warnPercent) + figures;
}
