/*
 * Measures the running period's volume and hands finished lines to the files. Each poll leaves its
 * interfaces and edges here, and the looks at begin, count and end pass them to the meter with
 * fresh counters. Lines that could not be written stay in memory and go along with later writes.
 */
#include "core/volume/VolumeRecorder.h"

#include "core/ErrorReport.h"

VolumeRecorder::VolumeRecorder(CounterSource& counters, VolumeFiles& files, MessageDisplay& messages)
    : m_counters(counters), m_files(files), m_messages(messages)
{}

void VolumeRecorder::linksSeen(const LinkPoll& poll)
{
    // A failed look changes nothing, as for the stopwatch.
    if (poll.ok) {
        m_linkInterfaces = poll.interfaces;
    }
    // Shared by the looks until the next poll. The meter takes out what it used, so an end and a
    // begin after one poll do not count the same edge twice.
    m_edges = poll.edges;
    for (const auto* changed : {&m_edges.cameUp, &m_edges.gone}) {
        for (auto it = changed->cbegin(); it != changed->cend(); ++it) {
            m_counters.forget(it.key());
        }
    }
}

void VolumeRecorder::begin(DateTime startTime)
{
    m_meter.begin();
    m_startDay = dateOf(startTime);
    m_meter.look(read(m_linkInterfaces), m_edges);
}

void VolumeRecorder::count()
{
    if (m_startDay) {
        m_meter.look(read(m_linkInterfaces), m_edges);
    }
}

// The links are gone by now when their going ended the period: their final counters, as the
// kernel gave them when they went, end it; what is still up counts to here.
std::optional<Volume> VolumeRecorder::end()
{
    // Clears the start day as it tests it, so a second end without a begin yields nothing.
    if (!std::exchange(m_startDay, std::nullopt)) {
        return std::nullopt;
    }
    m_meter.look(read(m_meter.interfaces()), m_edges);
    return m_meter.hadLinks() ? std::optional(m_meter.volume()) : std::nullopt;
}

std::optional<RunningVolume> VolumeRecorder::running() const
{
    if (!m_startDay || !m_meter.hadLinks()) {
        return std::nullopt;
    }
    return RunningVolume{*m_startDay, m_meter.volume()};
}

void VolumeRecorder::append(const QList<VolumeLine>& lines)
{
    // Lines join the backlog first and leave it only once the write has returned. After a throw,
    // the next call tries them again, even with an empty list.
    m_unwritten += lines;
    if (m_unwritten.isEmpty()) {
        return;
    }
    runReported(m_messages, [this] {
        m_files.appendLines(m_unwritten);
        m_unwritten.clear();
    });
}

void VolumeRecorder::checkpoint(const QList<VolumeLine>& lines)
{
    runReported(m_messages, [&] {
        // Includes the backlog, so that replacing the checkpoint does not lose lines the volume
        // file still lacks.
        const QList<VolumeLine> all = m_unwritten + lines;
        if (all.isEmpty()) {
            m_files.removeCheckpoint();
        } else {
            m_files.writeCheckpoint(all);
        }
    });
}

void VolumeRecorder::recover_checkpoint()
{
    runReported(m_messages, [this] { m_files.recover_checkpoint(); });
}

VolumeMeter::Readings VolumeRecorder::read(const QStringList& interfaces)
{
    VolumeMeter::Readings readings;
    for (const QString& name : interfaces) {
        // An interface without counters is left out, which the meter takes as having left the
        // period.
        if (const auto counters = m_counters.read(name)) {
            readings.insert(name, *counters);
        }
    }
    return readings;
}
