#pragma once

#include "core/MessageDisplay.h"
#include "core/recording/PeriodObserver.h"
#include "core/volume/CounterSource.h"
#include "core/volume/VolumeFiles.h"
#include "core/volume/VolumeMeter.h"

#include <QDate>
#include <QList>
#include <QStringList>

#include <optional>

// The running period's volume so far; it counts on the day the period began.
struct RunningVolume
{
    QDate startDay;
    Volume volume;
};

// Counts the volume of each period the stopwatch times: the interfaces of the links up at each
// tick belong to the running period, a manual one too. An ended period's line goes into the
// volume file right after its log line; the running one's is kept in the volume checkpoint with
// each log checkpoint, so a crash loses no more than the minute since. A volume file that cannot
// be written is reported and tried again with the next line, never in the log's way.
class VolumeRecorder : public PeriodObserver
{
public:
    VolumeRecorder(CounterSource& counters, VolumeFiles& files, MessageDisplay& messages);

    void polled(const LinkPoll& poll) override;
    void started(DateTime startTime) override;
    void counted() override;
    void ended(const TLogEintrag& entry) override;
    void discarded() override;
    void appended() override;
    void checkpointed(const TLogEintrag& entry) override;
    void checkpointRemoved() override;

    // Nothing while no period runs or none of its links has been up yet.
    std::optional<RunningVolume> running() const;

private:
    VolumeMeter::Readings read(const QStringList& interfaces);

    CounterSource& m_counters;
    VolumeFiles& m_files;
    MessageDisplay& m_messages;
    VolumeMeter m_meter;
    QStringList m_linkInterfaces;    // of the links up at the last successful look
    InterfaceEdges m_edges;          // told by the last look, as far as no look has counted it yet
    std::optional<QDate> m_startDay; // while a period runs
    // Lines of ended periods waiting for their log lines to be written, or for a disk with room.
    QList<VolumeLine> m_unwritten;
};
