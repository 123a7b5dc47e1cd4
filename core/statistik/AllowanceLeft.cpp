/*
 * Subtracts the smaller figure from the larger in either case, so the duration text is made from a
 * count that is not negative.
 */
#include "core/statistik/AllowanceLeft.h"

#include "core/TextConversions.h"

QString timeLeftText(qint64 allowanceSeconds, qint64 usedSeconds)
{
    if (usedSeconds > allowanceSeconds) {
        return QStringLiteral("überschritten um ") + durationTextSeconds(usedSeconds - allowanceSeconds);
    }
    return durationTextSeconds(allowanceSeconds - usedSeconds);
}
