#include "core/status/ProgramStatus.h"

#include "core/statistik/VolumeHistory.h"
#include "core/status/StatusInputs.h"

ProgramStatus::ProgramStatus(const Clock& clock, VolumeTotals& volumeTotals, SettingsOf settings)
    : m_clock(clock), m_volumeTotals(volumeTotals), m_settings(std::move(settings))
{}

std::optional<StatusState> ProgramStatus::of(const RecorderTick& tick)
{
    if (!tick.sums) {
        return std::nullopt;
    }
    const std::optional<RunningVolume>& running = tick.volume;
    StatusInputs in;
    in.stopwatch = tick.state;
    in.today = toSeconds(tick.sums->today);
    in.month = toSeconds(tick.sums->month);
    in.total = toSeconds(tick.sums->total);
    in.period = running ? running->volume : Volume{};
    in.now = m_clock.now();
    in.monthVolume = monthVolume(m_volumeTotals, in.now.date(), running);
    in.settings = m_settings();
    return assembleStatus(in);
}
