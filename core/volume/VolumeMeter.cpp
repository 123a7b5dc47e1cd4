#include "core/volume/VolumeMeter.h"

void VolumeMeter::begin()
{
    m_last.clear();
    m_volume = {};
    m_hadLinks = false;
}

void VolumeMeter::look(const Readings& now)
{
    for (auto it = now.begin(); it != now.end(); ++it) {
        const auto before = m_last.constFind(it.key());
        if (before == m_last.constEnd()) {
            continue; // a stretch begins here
        }
        const ByteCounters& was = *before;
        const ByteCounters& is = *it;
        const bool madeAnew = is.received < was.received || is.sent < was.sent;
        m_volume.received += qint64(madeAnew ? is.received : is.received - was.received);
        m_volume.sent += qint64(madeAnew ? is.sent : is.sent - was.sent);
    }
    m_hadLinks = m_hadLinks || !now.isEmpty();
    m_last = now;
}
