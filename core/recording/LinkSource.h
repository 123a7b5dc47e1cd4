#pragma once

#include "core/volume/CounterSource.h"

#include <QHash>
#include <QString>
#include <QStringList>

// What the kernel said of interfaces coming and going between two looks, by interface name: the
// counters at the moment one came up (an interface made since counts from nought there) and the
// final ones of one that went (the second before it went is in them).
struct InterfaceEdges
{
    QHash<QString, ByteCounters> cameUp;
    QHash<QString, ByteCounters> gone;
};

// One look at the system's active dial-up links.
struct LinkPoll
{
    bool ok = false;           // the enumeration succeeded; a failed poll changes nothing
    int count = 0;             // active links
    QString entryName;         // name of the first one
    QStringList interfaces;    // the IP interfaces of all of them, as far as known
    InterfaceEdges edges = {}; // of any interface, since the last look
};

class LinkSource
{
public:
    virtual ~LinkSource() = default;
    virtual LinkPoll poll() = 0;
};
