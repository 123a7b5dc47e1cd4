#include "core/volume/VolumeRecorder.h"

#include "core/ErrorReport.h"
#include "core/log/LogLine.h"

VolumeRecorder::VolumeRecorder(CounterSource& counters, VolumeFiles& files, MessageDisplay& messages)
    : m_counters(counters), m_files(files), m_messages(messages)
{}

void VolumeRecorder::polled(const LinkPoll& poll)
{
    // A failed look changes nothing, as for the stopwatch.
    if (poll.ok) {
        m_linkInterfaces = poll.interfaces;
    }
    m_edges = poll.edges;
}

void VolumeRecorder::started(DateTime startTime)
{
    m_meter.begin();
    m_startDay = toQDateTime(startTime).date();
    m_meter.look(read(m_linkInterfaces), m_edges);
}

void VolumeRecorder::counted()
{
    m_meter.look(read(m_linkInterfaces), m_edges);
}

// The links are gone by now when their going ended the period: their final counters, as the
// kernel gave them when they went, end it; what is still up counts to here.
void VolumeRecorder::ended(const TLogEintrag& entry)
{
    if (!m_startDay) {
        return;
    }
    m_meter.look(read(m_meter.interfaces()), m_edges);
    if (m_meter.hadLinks()) {
        m_unwritten.append({entry.Datum, entry.Startzeit, m_meter.volume()});
    }
    m_startDay.reset();
}

void VolumeRecorder::discarded()
{
    m_startDay.reset();
}

void VolumeRecorder::appended()
{
    if (m_unwritten.isEmpty()) {
        return;
    }
    runReported(m_messages, [this] {
        m_files.appendLines(m_unwritten);
        m_unwritten.clear();
    });
}

void VolumeRecorder::checkpointed(const TLogEintrag& entry)
{
    appended();
    if (m_startDay && m_meter.hadLinks()) {
        runReported(m_messages, [&] {
            m_files.writeCheckpoint({entry.Datum, entry.Startzeit, m_meter.volume()});
        });
    }
}

// Lines still unwritten keep the checkpoint: it holds the last of them after a crash.
void VolumeRecorder::checkpointRemoved()
{
    if (m_unwritten.isEmpty()) {
        m_files.removeCheckpoint();
    }
}

std::optional<RunningVolume> VolumeRecorder::running() const
{
    if (!m_startDay || !m_meter.hadLinks()) {
        return std::nullopt;
    }
    return RunningVolume{*m_startDay, m_meter.volume()};
}

VolumeMeter::Readings VolumeRecorder::read(const QStringList& interfaces)
{
    VolumeMeter::Readings readings;
    for (const QString& name : interfaces) {
        if (const auto counters = m_counters.read(name)) {
            readings.insert(name, *counters);
        }
    }
    return readings;
}
