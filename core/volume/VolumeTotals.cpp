#include "core/volume/VolumeTotals.h"

#include "core/ErrorReport.h"
#include "core/TextCodec.h"
#include "core/volume/VolumeLine.h"

VolumeTotals::VolumeTotals(QString volPath, MessageDisplay& messages, QString dateFormat, const Clock* clock)
    : m_messages(messages), m_clock(clock), m_file(volPath), m_byDate(std::move(dateFormat))
{}

std::vector<Volume> VolumeTotals::amounts(const std::vector<Span>& spans)
{
    const qint64 nowMs = m_clock ? m_clock->now().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    m_file.follow(m_byDate, nowMs * 1'000'000);
    std::vector<Volume> result;
    result.reserve(spans.size());
    for (const auto& [first, last] : spans) {
        result.push_back(m_byDate.between(first, last));
    }
    report();
    return result;
}

// Junk is told of when it is new, not at every reading that meets it again.
void VolumeTotals::report()
{
    QStringList fresh;
    for (const QByteArray& line : m_byDate.takeBadLines()) {
        if (!m_reported.contains(line)) {
            m_reported.insert(line);
            fresh << badVolumeLineText(decodeLine(line));
        }
    }
    if (!fresh.isEmpty()) {
        m_messages.error(badLinesReportText(fresh.first(), fresh.size() - 1, QStringLiteral("Volumendatei")));
    }
    for (const qint64 line : m_file.takeLongLines()) {
        if (!m_reportedLong.contains(line)) {
            m_reportedLong.insert(line);
            m_messages.error(longLineReportText(line, QStringLiteral("Volumendatei")));
        }
    }
}
