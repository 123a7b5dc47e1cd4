/*
 * Filters the PPP interfaces in list order, keeping a failed enumeration (nullopt) apart from none
 * active (empty list).
 */
#include "platform/links/PppInterfaces.h"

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
