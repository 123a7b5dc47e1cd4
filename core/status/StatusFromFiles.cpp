/*
 * Reads a status out of files alone, with no period running. Four totals are read side by side,
 * log and volume file and the checkpoint of each, plus the per-plan totals over the same pairs.
 * read() counts the files and the checkpoints into two vectors of the same plans, adds the second
 * to the first and reckons the pace only then, since forecasts follow from the sums.
 * statusFromFiles does all this once for a given moment.
 */
#include "core/status/StatusFromFiles.h"

#include "core/status/StatusInputs.h"
#include "core/tariff/PlanFigures.h"
#include "core/volume/VolumeFiles.h"

#include <utility>

namespace {

class FixedClock : public Clock
{
public:
    explicit FixedClock(QDateTime now) : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }
    qint64 monotonicMs() const override { return 0; }

private:
    QDateTime m_now;
};

// What the checkpoints hold is added to each plan as the next start will log it.
void addWaiting(std::vector<PlanFigures>& plans, const std::vector<PlanFigures>& waiting)
{
    // Matched by index: both vectors must hold the same plans in the same order. Amounts used
    // before stand in both and are left out here, or they would count twice.
    for (size_t i = 0; i < plans.size(); ++i) {
        plans[i].onlineSeconds += waiting[i].onlineSeconds;
        plans[i].begunMinutes += waiting[i].begunMinutes;
        plans[i].volume += waiting[i].volume;
    }
}

} // namespace

StatusFromFiles::StatusFromFiles(const FileLocations& where, const Clock& clock, MessageDisplay& messages,
                                 const QString& dateFormat)
    : m_clock(clock), m_files(where, messages), m_log(m_files.log_file(), clock, messages, dateFormat),
      m_logWaiting(m_files.tmp_file(), clock, messages, dateFormat),
      m_volume(VolumeFiles(where).vol_file(), messages, dateFormat),
      m_volumeWaiting(VolumeFiles(where).tmp_file(), messages, dateFormat),
      m_byPlan(m_files.log_file(), VolumeFiles(where).vol_file(), dateFormat),
      m_byPlanWaiting(m_files.tmp_file(), VolumeFiles(where).tmp_file(), dateFormat)
{}

StatusState StatusFromFiles::read(const StatistikSettings& settings, const TariffPlans& plans)
{
    const QDateTime now = m_clock.now();
    const LogTotals::Sums sums = m_log.sums();
    const LogTotals::Sums waitingSums = m_logWaiting.sums();

    std::vector<PlanFigures> figures = plansAt(settings, now.date(), plans);
    // Copied before anything is counted, so that both have the same plans and periods.
    std::vector<PlanFigures> waiting = figures;
    // Without plans of their own nothing has to be split off, so the per-plan totals are not
    // asked.
    PlanTotals* byPlan = plans.empty() ? nullptr : &m_byPlan;
    PlanTotals* byPlanWaiting = plans.empty() ? nullptr : &m_byPlanWaiting;
    countTime(figures, m_log, std::nullopt, byPlan);
    countVolume(figures, m_volume, std::nullopt, byPlan);
    countTime(waiting, m_logWaiting, std::nullopt, byPlanWaiting);
    countVolume(waiting, m_volumeWaiting, std::nullopt, byPlanWaiting);
    addWaiting(figures, waiting);
    reckonPace(figures, now);

    StatusInputs in;
    in.today = toSeconds(sums.today) + toSeconds(waitingSums.today);
    in.month = toSeconds(sums.month) + toSeconds(waitingSums.month);
    in.total = toSeconds(sums.total) + toSeconds(waitingSums.total);
    in.plans = std::move(figures);
    return assembleStatus(std::move(in));
}

StatusState statusFromFiles(const FileLocations& where, const StatistikSettings& settings,
                            const QDateTime& now, MessageDisplay& messages, const QString& dateFormat,
                            const TariffPlans& plans)
{
    // Must outlive the StatusFromFiles below, which keeps a reference to it.
    const FixedClock clock(now);
    return StatusFromFiles(where, clock, messages, dateFormat).read(settings, plans);
}
