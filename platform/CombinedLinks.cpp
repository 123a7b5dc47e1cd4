/*
 * Merges NetworkManager's links with the kernel's active PPP interfaces into one poll result,
 * leaving out interfaces that NetworkManager accounts for or has just released.
 */
#include "platform/CombinedLinks.h"

#include <utility>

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
    // With one NetworkManager link and two active PPP interfaces, one of them claimed, the count
    // is 2. The name comes from NetworkManager's first link if it has one.
    LinkPoll poll{true, int(nmLinks.size() + unmanaged.size()), {}};
    if (!nmLinks.isEmpty()) {
        poll.entryName = nmLinks.first().name;
    } else if (!unmanaged.isEmpty()) {
        poll.entryName = pppName(unmanaged.first());
    }
    return poll;
}

CombinedLinks::CombinedLinks(NetworkManagerLinks& networkManager, KernelView activePpp, PppName pppName)
    : m_networkManager(networkManager), m_activePpp(std::move(activePpp)), m_pppName(std::move(pppName))
{}

LinkPoll CombinedLinks::poll()
{
    const std::optional<QStringList> activePpp = m_activePpp();
    m_lingering.unite(m_networkManager.takeReleasedInterfaces());
    // A released name is dropped once the kernel no longer lists it as active, so a later link
    // reusing it counts again. A failed kernel view leaves the set as it is.
    if (activePpp) {
        // A PPP link NetworkManager has just ended must not start a period of its own.
        m_lingering.intersect(QSet<QString>(activePpp->begin(), activePpp->end()));
    }
    return combinedPoll(activePpp, m_networkManager.links(),
                        m_networkManager.claimedInterfaces() + m_lingering, m_pppName);
}
