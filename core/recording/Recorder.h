#pragma once

#include "core/Clock.h"
#include "core/MessageDisplay.h"
#include "core/ReportedOnce.h"
#include "core/log/LogFiles.h"
#include "core/log/LogTotals.h"
#include "core/recording/LinkSource.h"
#include "core/recording/PeriodDatabase.h"
#include "core/recording/RunningPeriod.h"
#include "core/recording/Stopwatch.h"
#include "core/volume/VolumeRecorder.h"

#include <QObject>

#include <functional>
#include <optional>

class QTimer;

// What one tick found, as the recorder announces it.
struct RecorderTick
{
    StopwatchState state; // after the tick
    // The log's totals, the running period not added; none when the log could not be read (that
    // failure has been reported).
    std::optional<LogTotals::Sums> sums;
    // The running period's volume so far, beside its time; none while idle or before a link of it
    // was up.
    std::optional<RunningVolume> volume;
    // Which of the recorder's announcements it is, from 1: who looks at the same tick can share
    // what they work out from it. 0: a tick of no recorder.
    quint64 number = 0;

    std::optional<RunningPeriod> running() const { return runningPeriodOf(state); }
};

// The recording engine: the stopwatch, the one tick that drives it, the links it polls, the
// checkpoint recovered at start and the period ended at shutdown. Windows and monitors subscribe
// to what it announces and draw; none of them keeps a clock of its own.
class Recorder : public QObject
{
    Q_OBJECT

public:
    Recorder(const Clock& clock, LogFiles& files, LinkSource& links, LogTotals& totals,
             MessageDisplay& messages, QObject* parent = nullptr);

    // Where Stop hands a period when database logging is on, and how shutdown closes the connection.
    void setDatabase(PeriodDatabase* database, std::function<void()> disconnectDb);

    const StopwatchState& state() const { return m_stopwatch.state(); }
    // What counts each period's volume and writes it beside the log line.
    void setVolume(VolumeRecorder* volume);
    // The state with the log's totals as they are now, for a window that comes up between ticks;
    // raises what reading the log raises.
    RecorderTick snapshot();

    // At start-up, once everyone has subscribed: the left-over checkpoints go into the log and the
    // volume file, then the ticks begin.
    void begin();
    // Start and Stopp by hand.
    void start();
    void stop();
    // One tick of Timer1: poll the links, drive the stopwatch, announce.
    void Timer1Timer();
    // At exit: the ticks end, a running period is stopped and logged, then the database closes.
    void shutdown();

signals:
    void timingChanged(bool running);
    // Once per tick, whether a period runs or not.
    void ticked(const RecorderTick& tick);

private:
    // Runs a step of the stopwatch, then says what it did to the timing.
    template <typename Step> void drive(Step&& step);
    void announce();

    LogFiles& m_files;
    LinkSource& m_links;
    LogTotals& m_totals;
    MessageDisplay& m_messages;
    Stopwatch m_stopwatch;
    std::function<void()> m_disconnectDb;
    QTimer* Timer1;
    // An unreadable log is one box, not one a second.
    ReportedOnce m_totalsFailure;
    VolumeRecorder* m_volume = nullptr;
    quint64 m_announced = 0;
};
