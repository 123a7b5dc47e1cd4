/*
 * Tests a plan's name for the section header; outer white space is refused too.
 */
#include "core/tariff/TariffPlan.h"

bool isPlanName(const QString& name)
{
    const QString trimmed = name.trimmed();
    return !trimmed.isEmpty() && trimmed == name && !name.contains(QLatin1Char(']')) &&
           !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r'));
}
