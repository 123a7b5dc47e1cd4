#pragma once

#include "core/Clock.h"
#include "core/MessageDisplay.h"
#include "core/ReportedOnce.h"
#include "core/allowance/AllowanceThresholds.h"
#include "core/allowance/VolumeThresholds.h"
#include "core/statistik/OnlineHistory.h"
#include "core/statistik/StatistikSettings.h"
#include "core/volume/VolumeRecorder.h"

#include <QObject>

#include <functional>

class LogTotals;
class VolumeTotals;
struct RecorderTick;

// Looks at this month's online time, the running period included, at every tick of the recorder
// and hands each allowance message that falls due to `show` (the notification icon's message),
// which says whether it could be shown; one that could not is offered again at the next tick.
// With a volume to watch, the same for this month's volume and its allowance.
class AllowanceMonitor : public QObject
{
    Q_OBJECT

public:
    using Settings = std::function<StatistikSettings()>;
    using Show = std::function<bool(const QString&)>;

    AllowanceMonitor(LogTotals& totals, const Clock& clock, MessageDisplay& messages, Settings settings,
                     Show show, QObject* parent = nullptr);

    // The running period's volume comes with each tick.
    void watchVolume(VolumeTotals& totals);
    void check(const RecorderTick& tick);

private:
    void look(const std::optional<RunningPeriod>& running);
    void lookAtVolume(const std::optional<RunningVolume>& running);

    LogTotals& m_totals;
    const Clock& m_clock;
    Settings m_settings;
    Show m_show;
    AllowanceThresholds m_thresholds;
    ReportedOnce m_failure;
    VolumeTotals* m_volume = nullptr;
    VolumeThresholds m_volumeThresholds;
    ReportedOnce m_volumeFailure;
};
