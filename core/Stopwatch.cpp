#include "core/Stopwatch.h"

#include "core/Errors.h"
#include "core/LogLine.h"

#include <algorithm>
#include <exception>

namespace {

// Reading the two clocks one after the other differs by microseconds; a sleep is longer than this.
constexpr qint64 SleepThresholdMs = 1000;

// Runs each step of a tick even when an earlier one failed; the first failure is raised at the end.
class DeferredFailure
{
public:
    template <typename Step> void attempt(Step&& step)
    {
        try {
            step();
        } catch (const ZvlError&) {
            if (!m_first) {
                m_first = std::current_exception();
            }
        }
    }
    void raise() const
    {
        if (m_first) {
            std::rethrow_exception(m_first);
        }
    }

private:
    std::exception_ptr m_first;
};

} // namespace

Stopwatch::Stopwatch(const Clock& clock, LogFiles& files, StopwatchView& view)
    : m_clock(clock), m_files(files), m_view(view)
{}

void Stopwatch::start()
{
    m_state.Elapsed = 0;
    m_state.Running = true;
    m_state.StartTime = toDateTime(m_clock.now());
    m_state.Comment = QStringLiteral("manuell");
    m_startMs = m_clock.monotonicMs();
    m_view.showTiming(true);
    m_state.TickCount = 0;
    rememberTick();
}

void Stopwatch::stop()
{
    stopAt(toDateTime(m_clock.now()));
}

void Stopwatch::stopAt(DateTime moment)
{
    m_state.Running = false;
    m_state.StopTime = moment;
    try {
        recordPeriod();
    } catch (const ZvlError&) {
        m_view.showTiming(false);
        throw;
    }
    m_view.showTiming(false);
}

void Stopwatch::recordPeriod()
{
    if (m_database == nullptr || !m_database->useDatabase()) {
        write_log_entry();
        return;
    }
    const bool stored = m_database->log_period(m_state.Comment, m_state.StartTime, m_state.StopTime);
    // Read after log_period: a failed insert has just cleared "MySQL-Server verwenden".
    if (!stored || m_database->alsoTextLog()) {
        write_log_entry();
    } else {
        m_files.removeCheckpoint();
    }
}

void Stopwatch::tick(const LinkPoll& poll)
{
    DeferredFailure failure;
    if (m_state.Running && sleptSinceLastTick()) {
        failure.attempt([this] { endAtLastTick(); });
    }
    rememberTick();
    if (poll.ok && poll.count > 0 && !m_state.Connected) {
        m_state.Connected = true;
        if (m_state.Running) {
            failure.attempt([this] { stop(); });
        }
        start();
        m_state.Comment = QStringLiteral("DFÜ: ") + poll.entryName;
    } else if (poll.ok && poll.count == 0 && m_state.Connected) {
        m_state.Connected = false;
        if (m_state.Running) {
            failure.attempt([this] { stop(); });
        }
    }
    if (m_state.Running) {
        countSecond();
        failure.attempt([this] { m_view.update_display(); });
        if (m_state.TickCount >= TicksPerCheckpoint - 1) {
            // A checkpoint that cannot be written is tried again with the next one, a minute on:
            // a box every second would make the program unusable while the disk is full.
            m_state.TickCount = 0;
            failure.attempt([this] { write_checkpoint(); });
        } else {
            ++m_state.TickCount;
        }
    }
    failure.raise();
}

void Stopwatch::rememberTick()
{
    m_lastTick = Mark{toDateTime(m_clock.now()), m_clock.boottimeMs() - m_clock.monotonicMs()};
}

bool Stopwatch::sleptSinceLastTick() const
{
    return m_lastTick &&
           m_clock.boottimeMs() - m_clock.monotonicMs() - m_lastTick->sleptMs > SleepThresholdMs;
}

// What was counted up to the sleep is the period; its stop is the last tick before it, not the
// moment of waking. A dial-up link still up after waking starts a new period on this tick; a
// manual period is not started again.
void Stopwatch::endAtLastTick()
{
    m_state.Connected = false;
    stopAt(m_lastTick->at);
}

// One second per tick, as the display expects, but never more than the seconds a monotonic clock
// has run since Start plus the first one counted at once: a 990 ms timer would otherwise gain
// 36 seconds an hour. A tick that comes late catches up to the clock.
void Stopwatch::countSecond()
{
    const qint64 previous = toSeconds(m_state.Elapsed);
    const qint64 ran = qRound64((m_clock.monotonicMs() - m_startMs) / 1000.0);
    const qint64 counted = std::max(std::min(previous + 1, ran + 1), ran);
    m_state.Elapsed = fromSeconds(std::max(counted, previous));
}

void Stopwatch::shutdown()
{
    if (m_state.Running) {
        stop();
    } else if (!m_unwritten.isEmpty()) {
        writeUnwritten();
        m_files.removeCheckpoint();
    }
}

// The checkpoint stays until the entry is in the log: after a crash it still holds the period.
void Stopwatch::write_log_entry()
{
    const TLogEintrag entry =
        makeLogEntry(m_state.StartTime, m_state.StopTime, m_state.Elapsed, m_state.Comment);
    m_unwritten.append(entry.toLine());
    writeUnwritten();
    m_files.removeCheckpoint();
}

void Stopwatch::writeUnwritten()
{
    m_files.appendLines(m_unwritten);
    m_unwritten.clear();
}

void Stopwatch::write_checkpoint()
{
    DeferredFailure failure;
    if (!m_unwritten.isEmpty()) {
        failure.attempt([this] { writeUnwritten(); });
    }
    const TLogEintrag entry =
        makeLogEntry(m_state.StartTime, toDateTime(m_clock.now()), m_state.Elapsed, m_state.Comment);
    m_files.writeCheckpointLine(entry.toLine());
    failure.raise();
}
