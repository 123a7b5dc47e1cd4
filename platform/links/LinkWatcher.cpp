#include "platform/links/LinkWatcher.h"

#include <utility>

LinkWatcher::LinkWatcher(const QDBusConnection& systemBus, KernelLinks kernel, NmTiming timing)
    : m_networkManager(systemBus, timing), m_kernel(std::move(kernel)), m_combined(m_networkManager, m_kernel)
{}
