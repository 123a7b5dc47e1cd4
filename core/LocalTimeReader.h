#pragma once

#include <QByteArray>
#include <QDateTime>

#include <functional>
#include <optional>

// The local time of a UTC reading, with the zone's offset kept between the moments it can change
// instead of looked up (and /etc/localtime stat'ed) at every reading: an offset changes only at a
// quarter hour of UTC (the zones' offsets and their changes are whole quarter hours), or when the
// zone itself is changed, which is looked for once a minute.
class LocalTimeReader
{
public:
    // The zone's offset east of UTC at a moment, in seconds.
    using OffsetAt = std::function<int(qint64 utcSeconds)>;
    // Whatever names the zone in force; a new value: the zone was changed.
    using ZoneStamp = std::function<QByteArray()>;

    LocalTimeReader(OffsetAt offsetAt, ZoneStamp zoneStamp);

    // The moment with its local date and time; its offset is the zone's at that moment.
    QDateTime at(qint64 utcMs);

    static constexpr qint64 OffsetSpanMs = 15 * 60 * 1000;
    static constexpr qint64 ZoneLookMs = 60 * 1000;

private:
    OffsetAt m_offsetAt;
    ZoneStamp m_zoneStamp;
    QByteArray m_stamp;
    int m_offset = 0;
    // The quarter hour the offset holds for; none before the first reading.
    std::optional<qint64> m_quarter;
    qint64 m_nextZoneLookMs = 0;
};
