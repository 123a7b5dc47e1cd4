#pragma once

#include "core/Clock.h"
#include "core/DateTime.h"
#include "core/log/LogFiles.h"
#include "core/log/LogLine.h"
#include "core/recording/LinkSource.h"
#include "core/recording/PeriodDatabase.h"
#include "core/volume/VolumeRecorder.h"

#include <QString>
#include <QStringList>

#include <optional>

// The stopwatch's fields, as the main window shows them.
struct StopwatchState
{
    DateTime StartTime = 0;
    DateTime StopTime = 0;
    DateTime Elapsed = 0; // kept after Stop: the last period's duration until the next Start
    bool Running = false;
    QString Comment;
    bool Connected = false;
    int TickCount = 0; // counted ticks since Start or the last checkpoint, 0..60
};

// What a step of the stopwatch did to the timing, read from its state before and after: also a
// step that failed half-way has ended or begun what it did.
struct TimingChange
{
    bool ended = false;   // a period ended
    bool started = false; // a period began (after the one that ended, where both)
};

TimingChange timingChange(const StopwatchState& before, const StopwatchState& after);

class Stopwatch
{
public:
    // The recorder's timer drives the stopwatch at this interval.
    static constexpr int TickMs = 990;
    // The checkpoint is rewritten on every 61st counted tick, about once a minute.
    static constexpr int TicksPerCheckpoint = 61;

    Stopwatch(const Clock& clock, LogFiles& files);

    void setDatabase(PeriodDatabase* database) { m_database = database; }
    // What counts each period's volume and writes its line beside the log line.
    void setVolume(VolumeRecorder* volume) { m_volume = volume; }
    const StopwatchState& state() const { return m_state; }

    void start();
    // Always completes: a failure to write the entry is raised after the period has ended,
    // so "Stopp" cannot be pressed twice for one period.
    void stop();
    // One timer tick with what the link source reported.
    void tick(const LinkPoll& poll);
    // At exit: a running period is stopped and logged, and any entry still unwritten is tried once
    // more; what no file took then goes to standard error in the log's format.
    void shutdown();
    // Ended periods' lines that neither the log nor the checkpoint holds.
    QStringList linesOnlyInMemory() const;

    void write_checkpoint();

private:
    // An ended period as it waits for the log: its line, and its volume's line where it has one.
    struct Ended
    {
        QString line;
        std::optional<VolumeLine> volume;
        bool operator==(const Ended&) const = default;
    };

    void write_log_entry(const Ended& period);
    // The system slept since the last tick (or Start): the running period ends at that tick.
    bool sleptSinceLastTick() const;
    void endAtLastTick();
    void stopAt(DateTime moment);
    void rememberTick();
    void countSecond();
    void recordPeriod();
    void save(const std::optional<TLogEintrag>& running);
    void saveVolume(const std::optional<TLogEintrag>& running);
    void databaseAnswered(const Ended& period, bool textLogged, bool stored);

    const Clock& m_clock;
    LogFiles& m_files;
    PeriodDatabase* m_database = nullptr;
    VolumeRecorder* m_volume = nullptr;
    StopwatchState m_state;
    qint64 m_startMs = 0;
    // The last tick (or Start): its wall-clock moment, and how far the boot-time clock was ahead
    // of the monotonic one then.
    struct Mark
    {
        DateTime at = 0;
        qint64 sleptMs = 0;
    };
    std::optional<Mark> m_lastTick;
    // Lines of ended periods the log did not take yet (a full disk, a read-only log), oldest
    // first: they go first with the next line written, and until then are kept in the checkpoint
    // before the running period's line, so a crash or an exit loses none.
    QList<Ended> m_unwritten;
    // Ended periods the database has not answered for yet, with the text log off: kept in the
    // checkpoint after those above until it has, so a program killed meanwhile loses none.
    QList<Ended> m_awaitingDatabase;
    // How many of them, from the first, the checkpoint last written holds.
    qsizetype m_unwrittenOnDisk = 0;
    // Their failure has been shown: the log's, and that of the checkpoint as well.
    bool m_appendReported = false;
    bool m_nowhereReported = false;
    // Counted while idle with unwritten lines: they are tried again as often as a checkpoint.
    int m_retryTicks = 0;
};
