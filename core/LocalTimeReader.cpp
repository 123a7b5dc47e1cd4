#include "core/LocalTimeReader.h"

#include <utility>

namespace {

// Rounded down, also before 1970.
qint64 quarterOf(qint64 utcMs)
{
    const qint64 q = utcMs / LocalTimeReader::OffsetSpanMs;
    return utcMs < 0 && q * LocalTimeReader::OffsetSpanMs != utcMs ? q - 1 : q;
}

} // namespace

LocalTimeReader::LocalTimeReader(OffsetAt offsetAt, ZoneStamp zoneStamp)
    : m_offsetAt(std::move(offsetAt)), m_zoneStamp(std::move(zoneStamp))
{}

QDateTime LocalTimeReader::at(qint64 utcMs)
{
    bool stale = false;
    // A clock set back runs into the look at once, not a minute later.
    if (utcMs >= m_nextZoneLookMs || utcMs + ZoneLookMs < m_nextZoneLookMs) {
        QByteArray stamp = m_zoneStamp();
        stale = stamp != m_stamp;
        m_stamp = std::move(stamp);
        m_nextZoneLookMs = utcMs + ZoneLookMs;
    }
    const qint64 quarter = quarterOf(utcMs);
    if (stale || quarter != m_quarter) {
        m_offset = m_offsetAt(quarter * (OffsetSpanMs / 1000));
        m_quarter = quarter;
    }
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::OffsetFromUTC, m_offset);
}
