#include "platform/links/KernelLinks.h"

#include "platform/links/PppInterfaces.h"
#include "platform/links/PppPeerName.h"

#include <utility>

KernelLinks::KernelLinks(QString runDir, QString procDir)
    : m_runDir(std::move(runDir)), m_procDir(std::move(procDir))
{}

std::optional<QStringList> KernelLinks::activePpp() const
{
    return activePppInterfaces(kernelInterfaces());
}

QString KernelLinks::entryName(const QString& ifname) const
{
    return PppPeerName::entryName(ifname, m_runDir, m_procDir);
}
