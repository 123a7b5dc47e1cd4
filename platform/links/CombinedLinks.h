#pragma once

#include "core/recording/LinkSource.h"
#include "platform/links/KernelLinks.h"
#include "platform/links/NetworkManagerLinks.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

// The kernel's PPP links and NetworkManager's dial-up connections, each link counted once: a PPP
// interface of a NetworkManager connection is that connection; one it does not manage is a link
// of its own, named by `pppName`. The name is that of NetworkManager's first link, else the
// kernel's. A failed look at the kernel fails the poll.
LinkPoll combinedPoll(const std::optional<QStringList>& activePpp, const QList<NmLink>& nmLinks,
                      const QSet<QString>& claimed, const std::function<QString(const QString&)>& pppName);

// The system's dial-up links as the kernel and NetworkManager show them, answered from memory and
// one look at the kernel's interfaces.
class CombinedLinks : public LinkSource
{
public:
    CombinedLinks(NetworkManagerLinks& networkManager, KernelLinks& kernel);

    LinkPoll poll() override;

private:
    NetworkManagerLinks& m_networkManager;
    KernelLinks& m_kernel;
    // PPP interfaces of connections NetworkManager has ended, until the kernel drops them too.
    QSet<QString> m_lingering;
    // PPP interfaces counted as links of their own at the last look.
    QStringList m_unmanaged;
};
