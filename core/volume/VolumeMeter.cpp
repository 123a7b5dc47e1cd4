#include "core/volume/VolumeMeter.h"

void VolumeMeter::begin()
{
    m_last.clear();
    m_volume = {};
    m_hadLinks = false;
}

void VolumeMeter::look(const Readings& now, InterfaceEdges& edges)
{
    // Interfaces that went since the last look end their stretch with their final counters.
    QHash<QString, bool> ended;
    for (auto was = m_last.cbegin(); was != m_last.cend(); ++was) {
        const auto final = edges.gone.constFind(was.key());
        if (final != edges.gone.cend()) {
            add(*was, *final);
            edges.gone.erase(final);
            ended.insert(was.key(), true);
        }
    }
    for (auto it = now.begin(); it != now.end(); ++it) {
        const auto cameUp = edges.cameUp.constFind(it.key());
        const auto before = m_last.constFind(it.key());
        const bool continues = before != m_last.constEnd() && !ended.contains(it.key());
        if (continues) {
            add(*before, *it);
        } else if (cameUp != edges.cameUp.cend()) {
            add(*cameUp, *it); // came up since the last look: all since is the period's
        } else if (ended.contains(it.key())) {
            add({}, *it); // made anew under the same name
        }
        // else: a stretch begins here
        if (cameUp != edges.cameUp.cend() && !continues) {
            edges.cameUp.erase(cameUp);
        }
    }
    m_hadLinks = m_hadLinks || !now.isEmpty();
    m_last = now;
}

void VolumeMeter::add(const ByteCounters& was, const ByteCounters& is)
{
    const bool madeAnew = is.received < was.received || is.sent < was.sent;
    m_volume.received += qint64(madeAnew ? is.received : is.received - was.received);
    m_volume.sent += qint64(madeAnew ? is.sent : is.sent - was.sent);
}
