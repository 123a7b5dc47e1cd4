#pragma once

#include "core/recording/LinkSource.h"
#include "platform/links/CombinedLinks.h"
#include "platform/links/KernelLinks.h"
#include "platform/links/NetworkManagerLinks.h"

#include <QDBusConnection>

#include <functional>

// The whole link watcher, built in one place: NetworkManager's dial-up connections on
// `systemBus` and the kernel's PPP links, each link counted once.
class LinkWatcher : public LinkSource
{
public:
    explicit LinkWatcher(const QDBusConnection& systemBus, KernelLinks kernel = KernelLinks(),
                         NmTiming timing = {});

    LinkPoll poll() override { return m_combined.poll(); }
    // Whether a period of `comment` runs on a NetworkManager connection that can be ended.
    bool canDisconnect(const QString& comment) const;
    // Asks NetworkManager to end it (NetworkManagerLinks::deactivate).
    bool disconnect(const QString& comment, std::function<void(const QString&)> failed);

private:
    NetworkManagerLinks m_networkManager;
    KernelLinks m_kernel;
    CombinedLinks m_combined;
};
