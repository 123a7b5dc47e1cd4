/*
 * Turns the kernel's interface list into a poll result, counting the active PPP interfaces and
 * naming the first after its peer.
 */
#include "platform/DialUpLinks.h"

#include "platform/PppInterfaces.h"
#include "platform/PppPeerName.h"

#include <utility>

LinkPoll dialUpPoll(const QList<InterfaceState>& interfaces,
                    const std::function<QString(const QString& ifname)>& entryName)
{
    const std::optional<QStringList> active = activePppInterfaces(interfaces);
    if (!active) {
        return {};
    }
    // The name is looked up only when a link is active, since first() must not be called on an
    // empty list.
    return {true, int(active->size()), active->isEmpty() ? QString() : entryName(active->first())};
}

DialUpLinks::DialUpLinks(QString runDir, QString procDir)
    : m_runDir(std::move(runDir)), m_procDir(std::move(procDir))
{}

LinkPoll DialUpLinks::poll()
{
    return dialUpPoll(kernelInterfaces(), [this](const QString& ifname) {
        return PppPeerName::entryName(ifname, m_runDir, m_procDir);
    });
}
