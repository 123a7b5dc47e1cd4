/*
 * Adds up the volume file's lines per span of days. amounts() lets the follower catch up with the
 * file, then asks its current state for the spans, and last has report() pass on junk and
 * over-long lines. Both reported sets outlive a reading, so lines met again stay quiet.
 */
#include "core/volume/VolumeTotals.h"

#include "core/ErrorReport.h"
#include "core/TextCodec.h"
#include "core/volume/VolumeLine.h"

VolumeTotals::VolumeTotals(const QString& volPath, MessageDisplay& messages, const QString& dateFormat,
                           const Clock* clock)
    : m_messages(messages), m_clock(clock), m_follower(volPath, dateFormat)
{}

void VolumeTotals::readInSlices(qint64 bytes)
{
    m_follower.setSliceBytes(bytes);
}

std::vector<Volume> VolumeTotals::amounts(const std::vector<Span>& spans)
{
    // The follower gets the time in nanoseconds: 5 ms since the epoch becomes 5'000'000.
    m_follower.follow([this] {
        return (m_clock ? m_clock->now().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch()) *
               1'000'000;
    });
    std::vector<Volume> result;
    result.reserve(spans.size());
    for (const auto& [first, last] : spans) {
        result.push_back(m_follower.current().between(first, last));
    }
    report();
    return result;
}

// Junk is told of when it is new, not at every reading that meets it again.
void VolumeTotals::report()
{
    QStringList fresh;
    for (const QByteArray& line : m_follower.current().takeBadLines()) {
        if (!m_reported.contains(line)) {
            m_reported.insert(line);
            fresh << badVolumeLineText(decodeLine(line));
        }
    }
    // One message covers the new junk of a reading: of three fresh lines it gets the first and 2
    // as the count of the others.
    if (!fresh.isEmpty()) {
        m_messages.error(badLinesReportText(fresh.first(), fresh.size() - 1, QStringLiteral("Volumendatei")));
    }
    for (const qint64 line : m_follower.file().takeLongLines()) {
        if (!m_reportedLong.contains(line)) {
            m_reportedLong.insert(line);
            m_messages.error(longLineReportText(line, QStringLiteral("Volumendatei")));
        }
    }
}
