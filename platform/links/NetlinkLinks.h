#pragma once

#include "core/UniqueFd.h"
#include "core/recording/LinkSource.h"
#include "platform/links/PppInterfaces.h"

#include <QByteArray>
#include <QList>
#include <QMap>

#include <optional>
#include <utility>

// The kernel's network interfaces of this process's network namespace, followed over one routing
// netlink socket kept open: one dump at the start (and after an overflow), then only the kernel's
// own announcements, so a look while nothing changes costs one empty read. What the announcements
// carry beside the state is kept for the volume: the counters at the moment an interface came up,
// and its final ones when it went.
class NetlinkLinks
{
public:
    NetlinkLinks();

    // Takes in what the kernel announced since the last look. False when the socket or its dump
    // failed: the interfaces known are then not to be trusted.
    bool refresh();
    QList<InterfaceState> interfaces() const;
    // Counts the kernel's announcements and dumps taken in: while it stays, so do the interfaces.
    quint64 generation() const { return m_generation; }
    // The kernel's index of the interface, 0 when there is none of that name.
    int indexOf(const QString& name) const;
    // What came up and went since the last call.
    InterfaceEdges takeEdges() { return std::exchange(m_edges, {}); }

private:
    struct Link
    {
        InterfaceState state;
    };

    bool open();
    bool dump();
    bool readPending();
    void take(const QByteArray& datagram);
    void takeLink(int type, const void* message, int length);

    UniqueFd m_socket;
    QMap<int, Link> m_links; // by index: the order the kernel made them in
    InterfaceEdges m_edges;
    quint32 m_sequence = 0;
    quint64 m_generation = 0;
    bool m_dumped = false;
    bool m_dumpDone = false;
    QByteArray m_buffer;
};
