#include "platform/DialUpLinks.h"

#include "platform/PppInterfaces.h"
#include "platform/PppPeerName.h"

#include <utility>

LinkPoll dialUpPoll(const QList<InterfaceState>& interfaces,
                    const std::function<QString(const QString& ifname)>& entryName)
{
    if (interfaces.isEmpty()) {
        return {};
    }
    const InterfaceState* first = nullptr;
    int count = 0;
    for (const InterfaceState& i : interfaces) {
        if (i.ppp && i.up && i.running) {
            first = first ? first : &i;
            ++count;
        }
    }
    LinkPoll result;
    result.ok = true;
    result.count = count;
    if (first) {
        result.entryName = entryName(first->name);
    }
    return result;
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
