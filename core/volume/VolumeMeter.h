#pragma once

#include "core/recording/LinkSource.h"
#include "core/volume/CounterSource.h"
#include "core/volume/Volume.h"

#include <QHash>
#include <QString>

// What the links of one period moved, from the counters read at each look. An interface counts
// from the first look that finds it in the period (a stretch begins) to the last one; between two
// looks it adds what its counters grew by. A counter that went back belongs to an interface made
// anew under the same name since the last look: all it holds is new. Nothing is ever negative.
// Where the kernel told what happened between the looks, the stretch runs from the moment the
// interface came up (one made since counts from nought) to its final counters when it went.
class VolumeMeter
{
public:
    using Readings = QHash<QString, ByteCounters>;

    // A new period: nothing counted, no interface in it.
    void begin();
    // The counters of the interfaces that belong to the period now. One missing here has left it;
    // should it come back, a new stretch begins. What of `edges` this look used is taken out of
    // it, so that a second look on the same tick does not count it again.
    void look(const Readings& now, InterfaceEdges& edges);
    void look(const Readings& now)
    {
        InterfaceEdges none;
        look(now, none);
    }

    Volume volume() const { return m_volume; }
    // Whether any interface has belonged to the period: only then has it a volume.
    bool hadLinks() const { return m_hadLinks; }
    // The interfaces found at the last look.
    QStringList interfaces() const { return m_last.keys(); }

private:
    void add(const ByteCounters& was, const ByteCounters& is);

    Readings m_last;
    Volume m_volume;
    bool m_hadLinks = false;
};
