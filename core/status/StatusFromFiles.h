#pragma once

#include "core/Clock.h"
#include "core/FileLocations.h"
#include "core/MessageDisplay.h"
#include "core/TextConversions.h"
#include "core/log/LogFiles.h"
#include "core/log/LogTotals.h"
#include "core/statistik/StatistikSettings.h"
#include "core/status/StatusState.h"
#include "core/tariff/PlanTotals.h"
#include "core/tariff/TariffPlan.h"
#include "core/volume/VolumeTotals.h"

#include <QDateTime>

// The status while no program runs: the log and the volume file, with what their checkpoints
// still hold (a period the next start moves into them), read as the program reads them. Kept
// for a following look, an unchanged file costs one stat(). Raises IoError for a file that
// cannot be read; bad lines go to `messages`, as the program reports them.
class StatusFromFiles
{
public:
    StatusFromFiles(const FileLocations& where, const Clock& clock, MessageDisplay& messages,
                    const QString& dateFormat = systemDateFormat());

    StatusState read(const StatistikSettings& settings, const TariffPlans& plans = {});

private:
    const Clock& m_clock;
    LogFiles m_files;
    LogTotals m_log;
    LogTotals m_logWaiting;
    VolumeTotals m_volume;
    VolumeTotals m_volumeWaiting;
    PlanTotals m_byPlan;
    PlanTotals m_byPlanWaiting;
};

// One look at `now`.
StatusState statusFromFiles(const FileLocations& where, const StatistikSettings& settings,
                            const QDateTime& now, MessageDisplay& messages,
                            const QString& dateFormat = systemDateFormat(), const TariffPlans& plans = {});
