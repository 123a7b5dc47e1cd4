/*
 * Calls the factory at first need and keeps its result, which must not be null: it is
 * dereferenced.
 */
#include "platform/links/DeferredLinkWatcher.h"

#include <utility>

DeferredLinkWatcher::DeferredLinkWatcher(Make make) : m_make(std::move(make)) {}

DeferredLinkWatcher::~DeferredLinkWatcher() = default;

LinkWatcher& DeferredLinkWatcher::watcher()
{
    if (m_watcher == nullptr) {
        m_watcher = m_make();
    }
    return *m_watcher;
}
