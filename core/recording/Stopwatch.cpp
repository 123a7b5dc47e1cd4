#include "core/recording/Stopwatch.h"

#include "core/Errors.h"
#include "core/PosixFile.h"
#include "core/TextCodec.h"
#include "core/log/LogLine.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <optional>
#include <unistd.h>
#include <utility>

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

ZvlError nowhereToWrite(const IoError& cause, const LogFiles& files)
{
    return ZvlError(cause.text().section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n') +
                    QStringLiteral("Weder in %1 noch in %2 kann geschrieben werden.\n"
                                   "Beendete Zeiträume gehen beim Beenden auf die Standardfehlerausgabe.")
                        .arg(files.log_file(), files.tmp_file()));
}

// A log that refuses its line: the box says where the period waits meanwhile.
IoError keptInCheckpoint(const IoError& cause, const LogFiles& files)
{
    return IoError(cause.text() + QLatin1Char('\n') +
                   QStringLiteral("Der Zeitraum bleibt in %1 und wird nachgetragen, sobald die Logdatei "
                                  "beschreibbar ist.")
                       .arg(files.tmp_file()));
}

// The last resort for lines no file took: standard error, in the log's format, to be copied back.
void rescue(const QStringList& lines, const LogFiles& files)
{
    if (lines.isEmpty()) {
        return;
    }
    QByteArray bytes =
        QStringLiteral("Zorvel: nicht in %1 geschrieben:\n").arg(files.log_file()).toLocal8Bit();
    for (const QString& line : lines) {
        bytes += encodeLine(line) + "\r\n";
    }
    // Nowhere left to say that standard error failed too.
    [[maybe_unused]] const bool written = PosixFile::writeAll(STDERR_FILENO, bytes);
}

} // namespace

TimingChange timingChange(const StopwatchState& before, const StopwatchState& after)
{
    const bool samePeriod = before.Running && after.Running && before.StartTime == after.StartTime;
    return {before.Running && !samePeriod, after.Running && !samePeriod};
}

Stopwatch::Stopwatch(const Clock& clock, LogFiles& files) : m_clock(clock), m_files(files) {}

void Stopwatch::start()
{
    m_state.Elapsed = 0;
    m_state.Running = true;
    m_state.StartTime = toDateTime(m_clock.now());
    m_state.Comment = QStringLiteral("manuell");
    m_startMs = m_clock.monotonicMs();
    m_state.TickCount = 0;
    rememberTick();
    if (m_volume) {
        m_volume->begin(m_state.StartTime);
    }
}

void Stopwatch::stop()
{
    stopAt(toDateTime(m_clock.now()));
}

void Stopwatch::stopAt(DateTime moment)
{
    m_state.Running = false;
    m_state.StopTime = moment;
    recordPeriod();
}

// The period is on disk before the database is asked: as its line in the log, or, with the text
// log off, in the checkpoint until the database has it (a wait its timeouts bound). Its volume
// goes with it, wherever it goes, and the database's answer names it.
void Stopwatch::recordPeriod()
{
    const TLogEintrag entry =
        makeLogEntry(m_state.StartTime, m_state.StopTime, m_state.Elapsed, m_state.Comment);
    const std::optional<Volume> volume = m_volume ? m_volume->end() : std::nullopt;
    Ended ended{entry.toLine(), std::nullopt};
    if (volume) {
        ended.volume = VolumeLine{entry.Datum, entry.Startzeit, *volume};
    }
    if (m_database == nullptr || !m_database->useDatabase()) {
        write_log_entry(ended);
        return;
    }
    const bool textLogged = m_database->alsoTextLog();
    DeferredFailure failure;
    if (textLogged) {
        failure.attempt([&] { write_log_entry(ended); });
    } else {
        m_awaitingDatabase.append(ended);
        failure.attempt([this] { save({}); });
    }
    m_database->log_period(
        EndedPeriod{m_state.Comment, m_state.StartTime, m_state.StopTime, volume},
        [this, ended, textLogged](bool stored) { databaseAnswered(ended, textLogged, stored); });
    failure.raise();
}

// A period the database did not take goes to the text log, as it does when the database is off.
void Stopwatch::databaseAnswered(const Ended& period, bool textLogged, bool stored)
{
    if (textLogged) {
        return;
    }
    m_awaitingDatabase.removeOne(period);
    if (!stored) {
        m_unwritten.append(period);
        m_retryTicks = 0;
    }
    if (m_state.Running) {
        write_checkpoint();
    } else {
        save({});
    }
}

void Stopwatch::tick(const LinkPoll& poll)
{
    DeferredFailure failure;
    if (m_state.Running && sleptSinceLastTick()) {
        failure.attempt([this] { endAtLastTick(); });
    }
    rememberTick();
    if (m_volume) {
        m_volume->linksSeen(poll);
    }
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
        if (m_volume) {
            m_volume->count();
        }
        if (m_state.TickCount >= TicksPerCheckpoint - 1) {
            // A checkpoint that cannot be written is tried again with the next one, a minute on:
            // a box every second would make the program unusable while the disk is full.
            m_state.TickCount = 0;
            failure.attempt([this] { write_checkpoint(); });
        } else {
            ++m_state.TickCount;
        }
    } else if (!m_unwritten.isEmpty() && ++m_retryTicks >= TicksPerCheckpoint) {
        // Idle: the ended periods are tried as often as a checkpoint would be.
        m_retryTicks = 0;
        failure.attempt([this] { save({}); });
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
    DeferredFailure failure;
    if (m_state.Running) {
        failure.attempt([this] { stop(); });
    } else if (!m_unwritten.isEmpty()) {
        failure.attempt([this] { save({}); });
    }
    rescue(linesOnlyInMemory(), m_files);
    failure.raise();
}

void Stopwatch::write_log_entry(const Ended& period)
{
    m_unwritten.append(period);
    m_retryTicks = 0;
    save({});
}

void Stopwatch::write_checkpoint()
{
    save(makeLogEntry(m_state.StartTime, toDateTime(m_clock.now()), m_state.Elapsed, m_state.Comment));
}

namespace {

template <typename Periods> QStringList linesOf(const Periods& periods)
{
    QStringList lines;
    for (const auto& period : periods) {
        lines << period.line;
    }
    return lines;
}

template <typename Periods> QList<VolumeLine> volumesOf(const Periods& periods)
{
    QList<VolumeLine> lines;
    for (const auto& period : periods) {
        if (period.volume) {
            lines << *period.volume;
        }
    }
    return lines;
}

} // namespace

// The ended periods go into the log, their volumes after them; what the log did not take stays in
// the checkpoint, before the `running` period's line (none while idle). The checkpoint only goes
// once nothing is left for it. The volume checkpoint follows the log's, period for period, once
// the log's is written: where that fails, one box says it for both.
void Stopwatch::save(const std::optional<TLogEintrag>& running)
{
    std::optional<IoError> appendFailure;
    if (!m_unwritten.isEmpty()) {
        try {
            m_files.appendLines(linesOf(m_unwritten));
            if (m_volume) {
                m_volume->append(volumesOf(m_unwritten));
            }
            m_unwritten.clear();
            m_unwrittenOnDisk = 0;
            m_appendReported = false;
        } catch (const IoError& e) {
            appendFailure = e;
        }
    }
    QStringList lines = linesOf(m_unwritten) + linesOf(m_awaitingDatabase);
    if (running) {
        lines << running->toLine();
    }
    if (lines.isEmpty()) {
        m_files.removeCheckpoint();
        saveVolume(running);
        return;
    }
    try {
        m_files.writeCheckpointLines(lines);
        saveVolume(running);
        m_unwrittenOnDisk = m_unwritten.size();
        m_nowhereReported = false;
    } catch (const IoError& e) {
        if (m_unwritten.isEmpty()) {
            throw; // only the running period's checkpoint, tried again in a minute
        }
        // Nothing took the ended periods: they are only in memory. Said once while it lasts.
        m_appendReported = true;
        if (!std::exchange(m_nowhereReported, true)) {
            throw nowhereToWrite(e, m_files);
        }
        return;
    }
    // Safe in the checkpoint: a log that goes on refusing is said once, not every minute.
    if (appendFailure && !std::exchange(m_appendReported, true)) {
        throw keptInCheckpoint(*appendFailure, m_files);
    }
}

void Stopwatch::saveVolume(const std::optional<TLogEintrag>& running)
{
    if (!m_volume) {
        return;
    }
    QList<VolumeLine> lines = volumesOf(m_unwritten) + volumesOf(m_awaitingDatabase);
    const std::optional<RunningVolume> volume = m_volume->running();
    if (running && volume) {
        lines << VolumeLine{running->Datum, running->Startzeit, volume->volume};
    }
    m_volume->checkpoint(lines);
}

QStringList Stopwatch::linesOnlyInMemory() const
{
    return linesOf(m_unwritten.mid(m_unwrittenOnDisk));
}
