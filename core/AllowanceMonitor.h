#pragma once

#include "core/AllowanceThresholds.h"
#include "core/Clock.h"
#include "core/MessageDisplay.h"
#include "core/OnlineHistory.h"
#include "core/ReportedOnce.h"
#include "core/StatistikSettings.h"

#include <QObject>

#include <functional>

class LogTotals;
class QTimer;

// Looks at this month's online time, the running period included, every second and hands each
// allowance message that falls due to `show` (the notification icon's message), which says whether
// it could be shown; one that could not is offered again at the next look.
class AllowanceMonitor : public QObject
{
    Q_OBJECT

public:
    using Settings = std::function<StatistikSettings()>;
    using Running = std::function<std::optional<RunningPeriod>()>;
    using Show = std::function<bool(const QString&)>;

    AllowanceMonitor(LogTotals& totals, const Clock& clock, MessageDisplay& messages, Settings settings,
                     Running running, Show show, QObject* parent = nullptr);

    void start();
    void check();

private:
    void look();

    LogTotals& m_totals;
    const Clock& m_clock;
    Settings m_settings;
    Running m_running;
    Show m_show;
    AllowanceThresholds m_thresholds;
    ReportedOnce m_failure;
    QTimer* m_timer;
};
