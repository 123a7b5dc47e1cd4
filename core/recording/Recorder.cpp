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

RecorderTick Recorder::snapshot()
{
    return {m_stopwatch.state(), m_totals.sums(), {}};
}

void Recorder::begin()
{
    runReported(m_messages, [this] {
        if (m_files.hasCheckpoint()) {
            m_files.recover_checkpoint();
        }
    });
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
    m_polled = m_links.poll();
    runReported(m_messages, [this] { m_stopwatch.tick(*m_polled); });
    if (m_polled) {
        announce(*std::exchange(m_polled, std::nullopt));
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
    if (!running) {
        emit periodLogged(m_stopwatch.state());
    }
}

void Recorder::update_display()
{
    if (m_polled) {
        announce(*std::exchange(m_polled, std::nullopt));
    }
}

void Recorder::announce(const LinkPoll& poll)
{
    RecorderTick tick{m_stopwatch.state(), std::nullopt, poll};
    m_totalsFailure.run([this, &tick] { tick.sums = m_totals.sums(); });
    emit ticked(tick);
}
