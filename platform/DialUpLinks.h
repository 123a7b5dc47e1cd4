#pragma once

#include "core/LinkSource.h"

#include <QList>
#include <QString>

#include <functional>

// What the watcher needs to know of one kernel network interface.
struct InterfaceState
{
    QString name;
    bool ppp = false; // link type ARPHRD_PPP
    bool up = false;
    bool running = false;
};

// One look at the interfaces: how many dial-up links are active, and the name of the first. A
// list without even the loopback fails the poll (the enumeration itself failed).
LinkPoll dialUpPoll(const QList<InterfaceState>& interfaces,
                    const std::function<QString(const QString& ifname)>& entryName);

// The system's active dial-up links: PPP interfaces that are up and running in this process's
// network namespace, named after the pppd peer that owns them.
class DialUpLinks : public LinkSource
{
public:
    explicit DialUpLinks(QString runDir = QStringLiteral("/run"), QString procDir = QStringLiteral("/proc"));

    LinkPoll poll() override;

private:
    QString m_runDir;
    QString m_procDir;
};
