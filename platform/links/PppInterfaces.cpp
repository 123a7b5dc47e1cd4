#include "platform/links/PppInterfaces.h"

#include <QNetworkInterface>

QList<InterfaceState> kernelInterfaces()
{
    // Qt asks the kernel over netlink, which knows the link type of devices without a hardware
    // address; getifaddrs() would not tell a PPP link from a plain TUN device.
    QList<InterfaceState> states;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto flags = i.flags();
        // Qt hands the kernel's bytes over as Latin-1; names are UTF-8 ("ppp-ä").
        states.append({QString::fromUtf8(i.name().toLatin1()), i.type() == QNetworkInterface::Ppp,
                       flags.testFlag(QNetworkInterface::IsUp),
                       flags.testFlag(QNetworkInterface::IsRunning)});
    }
    return states;
}

std::optional<QStringList> activePppInterfaces(const QList<InterfaceState>& interfaces)
{
    if (interfaces.isEmpty()) {
        return std::nullopt;
    }
    QStringList active;
    for (const InterfaceState& i : interfaces) {
        if (i.ppp && i.up && i.running) {
            active.append(i.name);
        }
    }
    return active;
}
