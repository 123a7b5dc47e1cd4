#pragma once

#include "core/volume/CounterSource.h"
#include "core/volume/Volume.h"

#include <QHash>
#include <QString>

// What the links of one period moved, from the counters read at each look. An interface counts
// from the first look that finds it in the period (a stretch begins) to the last one; between two
// looks it adds what its counters grew by. A counter that went back belongs to an interface made
// anew under the same name since the last look: all it holds is new. Nothing is ever negative.
class VolumeMeter
{
public:
    using Readings = QHash<QString, ByteCounters>;

    // A new period: nothing counted, no interface in it.
    void begin();
    // The counters of the interfaces that belong to the period now. One missing here has left it;
    // should it come back, a new stretch begins.
    void look(const Readings& now);

    Volume volume() const { return m_volume; }
    // Whether any interface has belonged to the period: only then has it a volume.
    bool hadLinks() const { return m_hadLinks; }
    // The interfaces found at the last look.
    QStringList interfaces() const { return m_last.keys(); }

private:
    Readings m_last;
    Volume m_volume;
    bool m_hadLinks = false;
};
