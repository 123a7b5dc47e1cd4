/*
 * Puts a plan's reckoned figures into display texts, joining time and volume; a missing figure
 * becomes an empty text, a zero is written out.
 */
#include "core/tariff/ForecastSummary.h"

#include "core/TextConversions.h"
#include "core/volume/Volume.h"

namespace {

QString pair(const QString& time, const QString& volume)
{
    // With one side empty the sum is just the other, without a stray slash; with both empty it is
    // empty.
    if (time.isEmpty() || volume.isEmpty()) {
        return time + volume;
    }
    return time + QStringLiteral(" / ") + volume;
}

QString timeOf(const std::optional<qint64>& seconds)
{
    return seconds ? durationTextSeconds(*seconds) : QString();
}

QString volumeOf(const std::optional<qint64>& bytes, bool withVolume)
{
    return bytes && withVolume ? volumeText(*bytes) : QString();
}

} // namespace

ForecastSummary summarizeForecast(const PlanFigures& plan, bool withVolume)
{
    ForecastSummary s;
    s.forecastLabel = QStringLiteral("Prognose bis %1:").arg(dayMonthText(plan.period.last));
    s.forecast = pair(timeOf(plan.forecastSeconds), volumeOf(plan.forecastBytes, withVolume));
    s.daysLeft = QString::number(plan.daysLeft);
    s.daily = pair(timeOf(plan.dailySeconds), volumeOf(plan.dailyBytes, withVolume));
    // One amount above 0 is enough to show both, so the other may appear as zero.
    if (plan.usedBeforeSeconds > 0 || plan.usedBeforeBytes > 0) {
        s.usedBefore = pair(durationTextSeconds(plan.usedBeforeSeconds),
                            withVolume ? volumeText(plan.usedBeforeBytes) : QString());
    }
    return s;
}
