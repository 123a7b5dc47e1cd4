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
    tell([this](PeriodObserver& o) { o.started(m_state.StartTime); });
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

// The period is on disk before the database is asked: as its line in the log, or, with the text
// log off, in the checkpoint until the database has it (a wait its timeouts bound).
void Stopwatch::recordPeriod()
{
    if (m_database == nullptr || !m_database->useDatabase()) {
        write_log_entry();
        return;
    }
    const bool textLogged = m_database->alsoTextLog();
    const QString line =
        makeLogEntry(m_state.StartTime, m_state.StopTime, m_state.Elapsed, m_state.Comment).toLine();
    DeferredFailure failure;
    if (textLogged) {
        failure.attempt([this] { write_log_entry(); });
    } else {
        m_awaitingDatabase.append(line);
        failure.attempt([this] { save({}); });
    }
    m_database->log_period(
        EndedPeriod{m_state.Comment, m_state.StartTime, m_state.StopTime, std::nullopt},
        [this, line, textLogged](bool stored) { databaseAnswered(line, textLogged, stored); });
    failure.raise();
}

// A period the database did not take goes to the text log, as it does when the database is off.
void Stopwatch::databaseAnswered(const QString& line, bool textLogged, bool stored)
{
    if (textLogged) {
        return;
    }
    m_awaitingDatabase.removeOne(line);
    if (stored) {
        tell([](PeriodObserver& o) { o.discarded(); });
    } else {
        const TLogEintrag entry = TLogEintrag::fromLine(line);
        tell([&entry](PeriodObserver& o) { o.ended(entry); });
        m_unwritten.append(line);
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
    tell([&poll](PeriodObserver& o) { o.polled(poll); });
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
        tell([](PeriodObserver& o) { o.counted(); });
        failure.attempt([this] { m_view.update_display(); });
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

void Stopwatch::write_log_entry()
{
    const TLogEintrag entry =
        makeLogEntry(m_state.StartTime, m_state.StopTime, m_state.Elapsed, m_state.Comment);
    tell([&entry](PeriodObserver& o) { o.ended(entry); });
    m_unwritten.append(entry.toLine());
    m_retryTicks = 0;
    save({});
}

void Stopwatch::write_checkpoint()
{
    const TLogEintrag entry =
        makeLogEntry(m_state.StartTime, toDateTime(m_clock.now()), m_state.Elapsed, m_state.Comment);
    save(entry.toLine());
}

// The ended periods go into the log; what the log did not take stays in the checkpoint, before
// `runningLine` (empty while idle). The checkpoint only goes once nothing is left for it.
void Stopwatch::save(const QString& runningLine)
{
    std::optional<IoError> appendFailure;
    if (!m_unwritten.isEmpty()) {
        try {
            m_files.appendLines(m_unwritten);
            m_unwritten.clear();
            m_unwrittenOnDisk = 0;
            m_appendReported = false;
            tell([](PeriodObserver& o) { o.appended(); });
        } catch (const IoError& e) {
            appendFailure = e;
        }
    }
    QStringList lines = m_unwritten + m_awaitingDatabase;
    if (!runningLine.isEmpty()) {
        lines << runningLine;
    }
    if (lines.isEmpty()) {
        m_files.removeCheckpoint();
        tell([](PeriodObserver& o) { o.checkpointRemoved(); });
        return;
    }
    try {
        m_files.writeCheckpointLines(lines);
        if (!runningLine.isEmpty()) {
            tell([&runningLine](PeriodObserver& o) { o.checkpointed(TLogEintrag::fromLine(runningLine)); });
        }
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
        throw *appendFailure;
    }
}

QStringList Stopwatch::linesOnlyInMemory() const
{
    return m_unwritten.mid(m_unwrittenOnDisk);
}
