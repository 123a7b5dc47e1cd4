#pragma once

#include "Clock.h"
#include "DateTime.h"
#include "LinkSource.h"
#include "LogFiles.h"

#include <QString>
#include <QStringList>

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

// What the window does for the stopwatch: buttons and tray icon, and the clocks.
class StopwatchView
{
public:
    virtual ~StopwatchView() = default;
    // "Start" enabled exactly when idle, "Stopp" when timing; the icon to match.
    virtual void showTiming(bool running) = 0;
    virtual void update_display() = 0;
};

// The database side of Stop. Without one, every period goes to the text log.
class DatabaseLogging
{
public:
    virtual ~DatabaseLogging() = default;
    virtual bool useDatabase() const = 0; // "MySQL-Server verwenden"
    virtual bool alsoTextLog() const = 0; // "Trotzdem zusätzlich in die Textdatei loggen"
    // False when the period could not be stored (the failure has been reported).
    virtual bool log_period(const QString& comment, DateTime start, DateTime stop) = 0;
};

class Stopwatch
{
public:
    Stopwatch(const Clock& clock, LogFiles& files, StopwatchView& view);

    void setDatabase(DatabaseLogging* database) { m_database = database; }
    const StopwatchState& state() const { return m_state; }

    void start();
    // Always completes: a failure to write the entry is raised after the period has ended,
    // so "Stopp" cannot be pressed twice for one period.
    void stop();
    // One timer tick with what the link source reported.
    void tick(const LinkPoll& poll);
    // At exit: a running period is stopped and logged, and any entry still unwritten is tried once more.
    void shutdown();

    void write_log_entry();
    void write_checkpoint();

private:
    void countSecond();
    void recordPeriod();
    void writeUnwritten();

    const Clock& m_clock;
    LogFiles& m_files;
    StopwatchView& m_view;
    DatabaseLogging* m_database = nullptr;
    StopwatchState m_state;
    qint64 m_startMs = 0;
    // Entries of ended periods that could not be written yet (a full disk): they go first with
    // the next line written, so freeing space loses nothing.
    QStringList m_unwritten;
};
