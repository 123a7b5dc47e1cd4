#include "platform/links/CombinedLinks.h"

LinkPoll combinedPoll(const std::optional<QStringList>& activePpp, const QList<NmLink>& nmLinks,
                      const QSet<QString>& claimed, const std::function<QString(const QString&)>& pppName)
{
    if (!activePpp) {
        return {};
    }
    QStringList unmanaged;
    for (const QString& ifname : *activePpp) {
        if (!claimed.contains(ifname)) {
            unmanaged.append(ifname);
        }
    }
    LinkPoll poll{true, int(nmLinks.size() + unmanaged.size()), {}, unmanaged};
    for (const NmLink& link : nmLinks) {
        poll.interfaces += link.ipInterfaces;
    }
    if (!nmLinks.isEmpty()) {
        poll.entryName = nmLinks.first().name;
    } else if (!unmanaged.isEmpty()) {
        poll.entryName = pppName(unmanaged.first());
    }
    return poll;
}

CombinedLinks::CombinedLinks(NetworkManagerLinks& networkManager, KernelLinks& kernel)
    : m_networkManager(networkManager), m_kernel(kernel)
{}

LinkPoll CombinedLinks::poll()
{
    const std::optional<QStringList> activePpp = m_kernel.activePpp();
    m_lingering.unite(m_networkManager.takeReleasedInterfaces());
    if (!activePpp) {
        return {};
    }
    // Looked up in the few names of the list itself: a set made of it every second cost more
    // than the rest of the poll.
    const auto active = [&activePpp](const QString& ifname) { return activePpp->contains(ifname); };
    // A PPP link NetworkManager has just ended must not start a period of its own.
    if (!m_lingering.isEmpty()) {
        m_lingering.removeIf([&active](const QString& ifname) { return !active(ifname); });
    }
    QSet<QString> claimed = m_networkManager.claimedInterfaces();
    if (!m_lingering.isEmpty()) {
        claimed.unite(m_lingering);
    }
    // pppd brings its link up a moment before NetworkManager names it as a connection's: while one
    // is being brought up, a new PPP link waits to be named. One already counted goes on counting.
    if (m_networkManager.isBringingUpDialUp()) {
        for (const QString& ifname : *activePpp) {
            if (!claimed.contains(ifname) && !m_unmanaged.contains(ifname)) {
                claimed.insert(ifname);
            }
        }
    }
    m_unmanaged.clear();
    for (const QString& ifname : *activePpp) {
        if (!claimed.contains(ifname)) {
            m_unmanaged.append(ifname);
        }
    }
    LinkPoll poll = combinedPoll(activePpp, m_networkManager.links(), claimed,
                                 [this](const QString& ifname) { return m_kernel.entryName(ifname); });
    poll.edges = m_kernel.takeEdges();
    return poll;
}
