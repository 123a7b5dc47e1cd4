#include "core/recording/Recorder.h"

#include "core/ErrorReport.h"

#include <QTimer>

#include <utility>

Recorder::Recorder(const Clock& clock, LogFiles& files, LinkSource& links, LogTotals& totals,
                   MessageDisplay& messages, QObject* parent)
    : QObject(parent), m_files(files), m_links(links), m_totals(totals), m_messages(messages),
      m_stopwatch(clock, files), Timer1(new QTimer(this)), m_totalsFailure(messages)
{
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(Stopwatch::TickMs);
    connect(Timer1, &QTimer::timeout, this, &Recorder::Timer1Timer);
}

void Recorder::setDatabase(PeriodDatabase* database, std::function<void()> disconnectDb)
{
    m_stopwatch.setDatabase(database);
    m_disconnectDb = std::move(disconnectDb);
}

void Recorder::setVolume(VolumeRecorder* volume)
{
    m_volume = volume;
    m_stopwatch.setVolume(volume);
}

RecorderTick Recorder::snapshot()
{
    return {m_stopwatch.state(), m_totals.sums(), m_volume ? m_volume->running() : std::nullopt,
            ++m_announced};
}

void Recorder::begin()
{
    runReported(m_messages, [this] {
        if (m_files.hasCheckpoint()) {
            m_files.recover_checkpoint();
        }
    });
    if (m_volume) {
        m_volume->recover_checkpoint();
    }
    Timer1->start();
}

template <typename Step> void Recorder::drive(Step&& step)
{
    const StopwatchState before = m_stopwatch.state();
    runReported(m_messages, step);
    const TimingChange change = timingChange(before, m_stopwatch.state());
    if (change.ended) {
        emit timingChanged(false);
    }
    if (change.started) {
        emit timingChanged(true);
    }
}

void Recorder::start()
{
    drive([this] { m_stopwatch.start(); });
}

void Recorder::stop()
{
    drive([this] { m_stopwatch.stop(); });
}

// Every tick is announced once, after the stopwatch's step, whether a period runs or not, so that
// a date's turn or a log changed by another program shows within a second all the same.
void Recorder::Timer1Timer()
{
    const LinkPoll poll = m_links.poll();
    drive([this, &poll] { m_stopwatch.tick(poll); });
    announce();
}

void Recorder::shutdown()
{
    Timer1->stop();
    // Each step on its own: a period that cannot be written still lets the connection close.
    drive([this] { m_stopwatch.shutdown(); });
    runReported(m_messages, [this] {
        if (m_disconnectDb) {
            m_disconnectDb();
        }
    });
}

void Recorder::announce()
{
    RecorderTick tick{m_stopwatch.state(), std::nullopt, m_volume ? m_volume->running() : std::nullopt,
                      ++m_announced};
    m_totalsFailure.run([this, &tick] { tick.sums = m_totals.sums(); });
    // What a window does with it is its own: a failure there is reported and the ticks go on.
    runReported(m_messages, [this, &tick] { emit ticked(tick); });
}
