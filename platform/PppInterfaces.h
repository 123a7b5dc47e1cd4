#pragma once

#include "platform/DialUpLinks.h"

#include <QList>
#include <QStringList>

#include <optional>

// The interfaces of this process's network namespace, as the kernel reports them.
QList<InterfaceState> kernelInterfaces();

// The names of the PPP interfaces that are up and running; nothing when the list lacks even the
// loopback (the enumeration itself failed).
std::optional<QStringList> activePppInterfaces(const QList<InterfaceState>& interfaces);
