#pragma once

#include "core/Clock.h"
#include "core/recording/Recorder.h"
#include "core/statistik/StatistikSettings.h"
#include "core/status/StatusState.h"
#include "core/volume/VolumeRecorder.h"

#include <functional>
#include <optional>

class LogTotals;
class VolumeTotals;

// The running program's status at a tick: the same figures its windows show.
class ProgramStatus
{
public:
    using SettingsOf = std::function<StatistikSettings()>;

    ProgramStatus(const Clock& clock, VolumeTotals& volumeTotals, SettingsOf settings);

    // Nothing when the tick has no sums (an unreadable log, reported by the recorder). Raises what
    // reading the volume file raises.
    std::optional<StatusState> of(const RecorderTick& tick);

private:
    const Clock& m_clock;
    VolumeTotals& m_volumeTotals;
    SettingsOf m_settings;
};
