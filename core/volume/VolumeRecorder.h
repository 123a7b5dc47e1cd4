#pragma once

#include "core/DateTime.h"
#include "core/MessageDisplay.h"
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
    bool operator==(const RunningVolume&) const = default;
};

// Counts the volume of the period the stopwatch times, and writes the volume lines the stopwatch
// hands it: the interfaces of the links up at each tick belong to the running period, a manual one
// too. A volume file that cannot be written is reported and tried again with the next line, never
// in the log's way.
class VolumeRecorder
{
public:
    VolumeRecorder(CounterSource& counters, VolumeFiles& files, MessageDisplay& messages);

    // The interfaces of the links up at a successful look.
    void linksSeen(const LinkPoll& poll);
    // A period begins; it counts from the links seen now on.
    void begin(DateTime startTime);
    // A second of the running period was counted.
    void count();
    // The period ends: what is still up counts to here. Nothing when none of its links was up.
    std::optional<Volume> end();
    // Nothing while no period runs or none of its links has been up yet.
    std::optional<RunningVolume> running() const;

    // Ended periods' lines, once their log lines are in the log.
    void append(const QList<VolumeLine>& lines);
    // The checkpoint holds these lines (the periods not in the log yet, then the running one)
    // after those the volume file did not take; with none of either it goes.
    void checkpoint(const QList<VolumeLine>& lines);
    // At start: a left-over checkpoint's lines go into the volume file.
    void recover_checkpoint();

private:
    VolumeMeter::Readings read(const QStringList& interfaces);

    CounterSource& m_counters;
    VolumeFiles& m_files;
    MessageDisplay& m_messages;
    VolumeMeter m_meter;
    QStringList m_linkInterfaces;    // of the links up at the last successful look
    InterfaceEdges m_edges;          // told by the last look, as far as no look has counted it yet
    std::optional<QDate> m_startDay; // while a period runs
    // Lines of ended periods the volume file did not take yet (a full disk), oldest first.
    QList<VolumeLine> m_unwritten;
};
