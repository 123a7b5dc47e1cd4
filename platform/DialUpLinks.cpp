#include "platform/DialUpLinks.h"

#include "platform/PppPeerName.h"

#include <QNetworkInterface>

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
    if (count > 1) {
        return {};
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
    // Qt asks the kernel over netlink, which knows the link type of devices without a hardware
    // address; getifaddrs() would not tell a PPP link from a plain TUN device.
    QList<InterfaceState> states;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto flags = i.flags();
        states.append({i.name(), i.type() == QNetworkInterface::Ppp, flags.testFlag(QNetworkInterface::IsUp),
                       flags.testFlag(QNetworkInterface::IsRunning)});
    }
    return dialUpPoll(states, [this](const QString& ifname) {
        return PppPeerName::entryName(ifname, m_runDir, m_procDir);
    });
}
