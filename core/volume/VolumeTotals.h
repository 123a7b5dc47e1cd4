#pragma once

#include "core/Clock.h"
#include "core/FollowedFile.h"
#include "core/MessageDisplay.h"
#include "core/NumericDateFormat.h"
#include "core/TextConversions.h"
#include "core/volume/Volume.h"
#include "core/volume/VolumeByDate.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <utility>
#include <vector>

// What the volume file's lines add up to per span of days, each line on the day its `Datum`
// converts to (see VolumeByDate). The file is followed as the log is (see FollowedFile): one
// stat() while it is unchanged, only its new lines when it grew. A line that is no volume line
// counts nowhere and is reported once, however often the file is read again; so is a line longer
// than FollowedFile::MaxLine.
class VolumeTotals
{
public:
    // Without a clock, the system's tells which reads are too recent to trust.
    VolumeTotals(const QString& volPath, MessageDisplay& messages,
                 const QString& dateFormat = systemDateFormat(), const Clock* clock = nullptr);

    // As LogTotals::readInSlices().
    void readInSlices(qint64 bytes);

    using Span = std::pair<QDate, QDate>;
    std::vector<Volume> amounts(const std::vector<Span>& spans);

private:
    void report();

    MessageDisplay& m_messages;
    const Clock* m_clock;
    Follower<VolumeByDate> m_follower;
    QSet<QByteArray> m_reported;
    QSet<qint64> m_reportedLong;
};
