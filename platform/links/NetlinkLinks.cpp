#include "platform/links/NetlinkLinks.h"

#include <cerrno>
#include <cstring>
#include <linux/if.h>
#include <linux/if_arp.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Room for a dump's datagram: the kernel fills up to a page or the size it is offered.
constexpr int BufferSize = 32 * 1024;
// A dump answers at once; a kernel that does not is not waited for longer than a tick.
constexpr int DumpWaitMs = 500;

bool isActive(const InterfaceState& s)
{
    return s.up && s.running;
}

std::optional<ByteCounters> countersIn(const rtattr* attr)
{
    if (attr->rta_type == IFLA_STATS64 && RTA_PAYLOAD(attr) >= sizeof(rtnl_link_stats64)) {
        rtnl_link_stats64 stats{};
        std::memcpy(&stats, RTA_DATA(attr), sizeof stats);
        return ByteCounters{stats.rx_bytes, stats.tx_bytes};
    }
    return std::nullopt;
}

} // namespace

NetlinkLinks::NetlinkLinks() : m_buffer(BufferSize, Qt::Uninitialized) {}

bool NetlinkLinks::refresh()
{
    if (!m_socket.isOpen() && !open()) {
        return false;
    }
    if (!m_dumped && !dump()) {
        return false;
    }
    return readPending() || dump();
}

QList<InterfaceState> NetlinkLinks::interfaces() const
{
    QList<InterfaceState> states;
    states.reserve(m_links.size());
    for (const Link& link : m_links) {
        states.append(link.state);
    }
    return states;
}

int NetlinkLinks::indexOf(const QString& name) const
{
    for (auto it = m_links.cbegin(); it != m_links.cend(); ++it) {
        if (it->state.name == name) {
            return it.key();
        }
    }
    return 0;
}

bool NetlinkLinks::open()
{
    UniqueFd fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE));
    if (!fd.isOpen()) {
        return false;
    }
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK;
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        return false;
    }
    m_socket = std::move(fd);
    m_dumped = false;
    return true;
}

// The whole table anew: at the start, and when the kernel dropped announcements for want of room.
// What came and went meanwhile is not known; the interfaces then count from the next look.
bool NetlinkLinks::dump()
{
    struct
    {
        nlmsghdr header;
        ifinfomsg info;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_GETLINK;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = ++m_sequence;
    request.info.ifi_family = AF_UNSPEC;
    if (::send(m_socket.get(), &request, sizeof request, 0) < 0) {
        m_socket.reset();
        return false;
    }
    m_links.clear();
    ++m_generation;
    m_dumped = false;
    m_dumpDone = false;
    while (!m_dumpDone) {
        pollfd waiting{m_socket.get(), POLLIN, 0};
        if (::poll(&waiting, 1, DumpWaitMs) <= 0 || !readPending()) {
            m_socket.reset();
            return false;
        }
    }
    m_dumped = true;
    m_edges = {};
    return true;
}

// False when announcements were lost: the table must be dumped anew.
bool NetlinkLinks::readPending()
{
    for (;;) {
        const ssize_t n =
            ::recv(m_socket.get(), m_buffer.data(), size_t(m_buffer.size()), MSG_DONTWAIT | MSG_TRUNC);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        if (n == 0) {
            return true;
        }
        if (n > m_buffer.size()) {
            return false; // cut off: what it held is lost
        }
        take(QByteArray::fromRawData(m_buffer.constData(), n));
    }
}

// NLMSG_OK, without its comparison of the header's unsigned length with the signed rest.
static bool messageFits(const nlmsghdr* h, int left)
{
    return left >= int(sizeof(nlmsghdr)) && h->nlmsg_len >= sizeof(nlmsghdr) &&
           h->nlmsg_len <= unsigned(left);
}

void NetlinkLinks::take(const QByteArray& datagram)
{
    int left = int(datagram.size());
    for (auto* h = reinterpret_cast<const nlmsghdr*>(datagram.constData()); messageFits(h, left);
         h = NLMSG_NEXT(h, left)) {
        if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
            if (h->nlmsg_seq == m_sequence) {
                m_dumpDone = true;
            }
        } else if (h->nlmsg_type == RTM_NEWLINK || h->nlmsg_type == RTM_DELLINK) {
            takeLink(h->nlmsg_type, NLMSG_DATA(h), int(NLMSG_PAYLOAD(h, 0)));
        }
    }
}

void NetlinkLinks::takeLink(int type, const void* message, int length)
{
    if (length < int(sizeof(ifinfomsg))) {
        return;
    }
    const auto* info = static_cast<const ifinfomsg*>(message);
    ++m_generation;
    InterfaceState state;
    state.ppp = info->ifi_type == ARPHRD_PPP;
    state.up = (info->ifi_flags & IFF_UP) != 0;
    state.running = (info->ifi_flags & IFF_RUNNING) != 0;
    std::optional<ByteCounters> counters;
    int left = length - int(NLMSG_ALIGN(sizeof(ifinfomsg)));
    for (auto* a = reinterpret_cast<const rtattr*>(static_cast<const char*>(message) +
                                                   NLMSG_ALIGN(sizeof(ifinfomsg)));
         RTA_OK(a, left); a = RTA_NEXT(a, left)) {
        if (a->rta_type == IFLA_IFNAME) {
            const auto* name = static_cast<const char*>(RTA_DATA(a));
            // The kernel's bytes are UTF-8 ("ppp-ä"), ended by a NUL within the attribute.
            state.name = QString::fromUtf8(name, qstrnlen(name, RTA_PAYLOAD(a)));
        } else if (const auto c = countersIn(a)) {
            counters = c;
        }
    }
    const auto before = m_links.constFind(info->ifi_index);
    const bool wasActive = before != m_links.cend() && isActive(before->state);
    if (state.name.isEmpty() && before != m_links.cend()) {
        state.name = before->state.name;
    }
    if (type == RTM_DELLINK) {
        if (counters && m_dumped) {
            m_edges.gone.insert(state.name, *counters);
        }
        m_links.remove(info->ifi_index);
        return;
    }
    if (m_dumped && !wasActive && isActive(state) && counters) {
        m_edges.cameUp.insert(state.name, *counters);
    }
    m_links.insert(info->ifi_index, {state});
}
