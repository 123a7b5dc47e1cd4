#pragma once

#include "core/Clock.h"
#include "core/MessageDisplay.h"
#include "core/ReportedOnce.h"
#include "core/allowance/AllowanceThresholds.h"
#include "core/allowance/PaceWarning.h"
#include "core/allowance/StopOffer.h"
#include "core/allowance/VolumeThresholds.h"
#include "core/statistik/StatistikSettings.h"
#include "core/tariff/PlanFigures.h"
#include "core/tariff/TickPlanFigures.h"
#include "core/volume/VolumeRecorder.h"

#include <QObject>

#include <functional>
#include <map>

class LogTotals;
class VolumeTotals;
struct RecorderTick;

// Looks at each plan's billing period in force, the running period included, at every tick of the
// recorder and hands each allowance message that falls due to `show` (the notification icon's
// message), which says whether it could be shown; one that could not is offered again at the next
// tick. With a volume to watch, the same for the volume and its allowance. A plan of its own is
// named in its messages ("Telekom LTE: Datenvolumen zu 80 % verbraucht: ...").
// With a StopOffer, the message that an allowance is used up while a period of its plan runs
// offers to end that period's connection, where the offer can be made.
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
    // Plans of their own, each counted and warned on its own; `byPlan` splits the files by comment.
    using Plans = std::function<TariffPlans()>;
    void watchPlans(PlanTotals& byPlan, Plans plans);
    void offerStop(StopOffer& offer) { m_stop = &offer; }
    // The figures another works out at the same ticks, instead of its own; they must count the
    // same files and plans.
    void shareFigures(TickPlanFigures& figures) { m_figures = &figures; }
    void check(const RecorderTick& tick);

private:
    // What one plan has told in its billing period.
    struct Told
    {
        AllowanceThresholds time;
        VolumeThresholds volume;
        PaceWarning timePace{QStringLiteral("das Online-Kontingent")};
        PaceWarning volumePace{QStringLiteral("das Datenvolumen")};
    };

    // The comment of the running period when it counts for `plan`, else empty.
    using Running = QString;
    void lookAtTime(const PlanFigures& plan, const QDate& today, const Running& running, Told& told);
    void lookAtVolume(const PlanFigures& plan, const QDate& today, const Running& running, Told& told);
    // Shows `text` (named after the plan) and says whether it was shown; with `stoppable`, the
    // running period's connection may be offered to end.
    bool show(const PlanFigures& plan, const QString& text, const Running& stoppable = {});

    TickPlanFigures m_ownFigures;
    TickPlanFigures* m_figures = &m_ownFigures;
    Show m_show;
    std::map<QString, Told> m_told; // by plan name
    ReportedOnce m_failure;
    VolumeTotals* m_volume = nullptr;
    ReportedOnce m_volumeFailure;
    StopOffer* m_stop = nullptr;
};
