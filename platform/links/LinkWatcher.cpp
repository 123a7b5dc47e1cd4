#include "platform/links/LinkWatcher.h"

#include <utility>

namespace {

// A period on a connection of NetworkManager's is commented with the connection's name after this.
const QString DialUp = QStringLiteral("DFÜ: ");

} // namespace

LinkWatcher::LinkWatcher(const QDBusConnection& systemBus, KernelLinks kernel, NmTiming timing)
    : m_networkManager(systemBus, timing), m_kernel(std::move(kernel)), m_combined(m_networkManager, m_kernel)
{}

bool LinkWatcher::canDisconnect(const QString& comment) const
{
    return comment.startsWith(DialUp) && m_networkManager.canDeactivate(comment.mid(DialUp.size()));
}

bool LinkWatcher::disconnect(const QString& comment, std::function<void(const QString&)> failed)
{
    return comment.startsWith(DialUp) &&
           m_networkManager.deactivate(comment.mid(DialUp.size()), std::move(failed));
}
