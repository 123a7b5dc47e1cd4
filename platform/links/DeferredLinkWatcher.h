#pragma once

#include "platform/links/LinkWatcher.h"

#include <functional>
#include <memory>

// The link watcher, made at its first need: its connection to the system bus and its
// subscriptions to NetworkManager take longer than bringing up the icon, and no link is looked at
// before the first tick. The program has it made once the icon has its place (`watcher()`), so
// that NetworkManager's answers are in before that tick.
class DeferredLinkWatcher : public LinkSource
{
public:
    using Make = std::function<std::unique_ptr<LinkWatcher>()>;

    explicit DeferredLinkWatcher(Make make);
    ~DeferredLinkWatcher() override;
    DeferredLinkWatcher(const DeferredLinkWatcher&) = delete;
    DeferredLinkWatcher& operator=(const DeferredLinkWatcher&) = delete;

    // Made at the first call.
    LinkWatcher& watcher();
    bool isMade() const { return m_watcher != nullptr; }

    LinkPoll poll() override { return watcher().poll(); }
    bool canDisconnect(const QString& comment) { return watcher().canDisconnect(comment); }
    bool disconnect(const QString& comment, std::function<void(const QString&)> failed)
    {
        return watcher().disconnect(comment, std::move(failed));
    }

private:
    Make m_make;
    std::unique_ptr<LinkWatcher> m_watcher;
};
