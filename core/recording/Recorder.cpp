#include "core/recording/Recorder.h"

#include "core/ErrorReport.h"

#include <QTimer>

#include <utility>

Recorder::Recorder(const Clock& clock, LogFiles& files, LinkSource& links, LogTotals& totals,
                   MessageDisplay& messages, QObject* parent)
    : QObject(parent), m_files(files), m_links(links), m_totals(totals), m_messages(messages),
      m_stopwatch(clock, files, *this), Timer1(new QTimer(this)), m_totalsFailure(messages)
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
    return {m_stopwatch.state(), m_totals.sums(), m_volume ? m_volume->running() : std::nullopt};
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

void Recorder::start()
{
    runReported(m_messages, [this] { m_stopwatch.start(); });
}

void Recorder::stop()
{
    runReported(m_messages, [this] { m_stopwatch.stop(); });
}

// A running stopwatch asks for the display itself, before its checkpoint; an idle one does not,
// and is announced after the tick, so that a date's turn or a log changed by another program shows
// within a second all the same.
void Recorder::Timer1Timer()
{
    const LinkPoll poll = m_links.poll();
    m_announceDue = true;
    runReported(m_messages, [this, &poll] { m_stopwatch.tick(poll); });
    if (std::exchange(m_announceDue, false)) {
        announce();
    }
}

void Recorder::shutdown()
{
    Timer1->stop();
    // Each step on its own: a period that cannot be written still lets the connection close.
    runReported(m_messages, [this] { m_stopwatch.shutdown(); });
    runReported(m_messages, [this] {
        if (m_disconnectDb) {
            m_disconnectDb();
        }
    });
}

void Recorder::showTiming(bool running)
{
    emit timingChanged(running);
}

void Recorder::update_display()
{
    if (std::exchange(m_announceDue, false)) {
        announce();
    }
}

void Recorder::announce()
{
    RecorderTick tick{m_stopwatch.state(), std::nullopt, m_volume ? m_volume->running() : std::nullopt};
    m_totalsFailure.run([this, &tick] { tick.sums = m_totals.sums(); });
    emit ticked(tick);
}
