#pragma once

#include "core/recording/RunningPeriod.h"
#include "core/statistik/StatistikSettings.h"
#include "core/tariff/BillingPeriod.h"
#include "core/tariff/TariffPlan.h"
#include "core/volume/Volume.h"
#include "core/volume/VolumeRecorder.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

class LogTotals;
class PlanTotals;
class VolumeTotals;

// One plan's figures for the billing period in force at a moment, everything that the allowance
// warnings, the Statistik window and the command line show of it. Seconds and bytes throughout;
// "used" is what was counted (the log, the volume file and the running period) plus what was
// used before counting began ("Bereits verbraucht"), which counts only in the period it was
// entered for.
struct PlanFigures
{
    // Empty: the general plan, the one in [statistik], for every period no other plan claims.
    QString name;
    // The comment of the periods the plan covers; empty for the general plan.
    QString match;
    // The billing period in force: its first and last day, both counted.
    BillingPeriod period;

    // Counted in the period, the running period included when it began in it.
    qint64 onlineSeconds = 0;
    qint64 begunMinutes = 0; // each period's seconds rounded up on its own, as tariffs bill
    Volume volume;
    // "Bereits verbraucht", when entered for this period; else 0.
    qint64 usedBeforeSeconds = 0;
    qint64 usedBeforeBytes = 0;

    // The plan's settings as they apply: none where not set.
    std::optional<qint64> allowanceSeconds;
    std::optional<qint64> allowanceBytes;
    int warnPercent = StatistikSettings::DefaultWarnPercent;
    bool warnPace = false;
    std::optional<qint64> priceMilliCent; // per begun minute

    // At the pace so far, at the period's end; none at its very first moment.
    std::optional<qint64> forecastSeconds;
    std::optional<qint64> forecastBytes;
    // Today included (1 on the last day).
    int daysLeft = 0;
    // What is left of each allowance over the days left; none without that allowance.
    std::optional<qint64> dailySeconds;
    std::optional<qint64> dailyBytes;
    // When the allowance runs out at this pace; none without an allowance or with nothing used.
    std::optional<QDate> secondsRunOut;
    std::optional<QDate> bytesRunOut;
    // At least three days of the period have passed: the pace warning may speak.
    bool paceSettled = false;

    qint64 usedSeconds() const { return onlineSeconds + usedBeforeSeconds; }
    qint64 usedBytes() const { return volume.total() + usedBeforeBytes; }
    // The forecast goes past the allowance while it is not yet used up.
    bool timeOutrunsAllowance() const { return outruns(forecastSeconds, usedSeconds(), allowanceSeconds); }
    bool volumeOutrunsAllowance() const { return outruns(forecastBytes, usedBytes(), allowanceBytes); }
    // The cost of the begun minutes counted; none without a price.
    std::optional<QString> cost() const;
    bool operator==(const PlanFigures&) const = default;

private:
    static bool outruns(std::optional<qint64> forecast, qint64 used, std::optional<qint64> allowance)
    {
        return allowance && forecast && used<*allowance&& * forecast> * allowance;
    }
};

// What the running period has used so far, as the recorder's tick has it; each part absent while
// there is none.
struct RunningUse
{
    std::optional<RunningPeriod> time;
    std::optional<RunningVolume> volume;
    QString comment = {}; // it counts for the plan of this comment
};

// The figures of every plan at `now`: the general plan (from `settings`) first, then each of
// `plans` in their order, a plan whose match an earlier one has left out. What the log and the
// volume file hold comes from `log` and `volumes` (none: no volume file is kept, the volume
// figures are nought); with plans of their own, `byPlan` splits it by comment, the general plan
// keeping what no plan claims. Raises what reading the log or the volume file raises.
std::vector<PlanFigures> planFigures(LogTotals& log, VolumeTotals* volumes, const RunningUse& running,
                                     const StatistikSettings& settings, const QDateTime& now,
                                     const TariffPlans& plans = {}, PlanTotals* byPlan = nullptr);

// The steps of planFigures(), for a caller that reports a failing log and a failing volume file
// each on its own: the plans with their periods and settings, what the log holds, what the
// volume file holds, and the pace from what is used.
std::vector<PlanFigures> plansAt(const StatistikSettings& settings, const QDate& today,
                                 const TariffPlans& plans = {});
void countTime(std::vector<PlanFigures>& plans, LogTotals& log, const std::optional<RunningPeriod>& running,
               PlanTotals* byPlan = nullptr, const QString& runningComment = {});
void countVolume(std::vector<PlanFigures>& plans, VolumeTotals& volumes,
                 const std::optional<RunningVolume>& running, PlanTotals* byPlan = nullptr,
                 const QString& runningComment = {});
void reckonPace(std::vector<PlanFigures>& plans, const QDateTime& now);
