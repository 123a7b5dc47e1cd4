#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the watcher needs to know of one kernel network interface.
struct InterfaceState
{
    QString name;
    bool ppp = false; // link type ARPHRD_PPP
    bool up = false;
    bool running = false;
};

// The names of the PPP interfaces that are up and running; nothing when the list lacks even the
// loopback (the enumeration itself failed).
std::optional<QStringList> activePppInterfaces(const QList<InterfaceState>& interfaces);
