#include "platform/links/KernelLinks.h"

#include "platform/links/PppInterfaces.h"
#include "platform/links/PppPeerName.h"

#include <QFile>

#include <sys/stat.h>
#include <utility>

namespace {

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool KernelLinks::Proof::operator==(const Proof& o) const
{
    return ifindex == o.ifindex && sameTime(runChanged, o.runChanged) && pidFile == o.pidFile &&
           sameTime(pidFileChanged, o.pidFileChanged);
}

KernelLinks::KernelLinks(QString runDir, QString procDir)
    : m_runDir(std::move(runDir)), m_procDir(std::move(procDir)), m_runPath(QFile::encodeName(m_runDir))
{
    // From here on a link that comes up is seen coming up, with its counters at that moment.
    m_netlink.refresh();
}

std::optional<QStringList> KernelLinks::activePpp()
{
    if (!m_netlink.refresh()) {
        return std::nullopt;
    }
    // Made anew only when the kernel has said something since.
    if (!m_activeGeneration || *m_activeGeneration != m_netlink.generation()) {
        m_active = activePppInterfaces(m_netlink.interfaces());
        m_activeGeneration = m_netlink.generation();
    }
    const std::optional<QStringList>& active = m_active;
    // Names of links that are gone are not kept.
    if (active && m_names.size() > active->size()) {
        for (auto it = m_names.begin(); it != m_names.end();) {
            it = active->contains(it.key()) ? std::next(it) : m_names.erase(it);
        }
    }
    return active;
}

// The name is worked out when the link is first seen and again only when what it came from has
// changed: listing the pid files every second would cost more than all else a tick does.
QString KernelLinks::entryName(const QString& ifname)
{
    const Proof proof = proofFor(ifname);
    const auto known = m_names.constFind(ifname);
    if (known != m_names.cend() && known->proof == proof) {
        struct stat st
        {
        };
        if (known->ownerDir.isEmpty() || ::stat(known->ownerDir.constData(), &st) == 0) {
            return known->name;
        }
    }
    const PppPeerName::Peer peer = PppPeerName::peerOf(ifname, m_runDir, m_procDir);
    const QByteArray ownerDir =
        peer.owner ? QFile::encodeName(m_procDir + QLatin1Char('/') + QString::number(*peer.owner))
                   : QByteArray();
    m_names.insert(ifname,
                   {proof, peer.name, ownerDir, m_runPath + '/' + QFile::encodeName(ifname) + ".pid"});
    return peer.name;
}

KernelLinks::Proof KernelLinks::proofFor(const QString& ifname) const
{
    Proof proof;
    proof.ifindex = m_netlink.indexOf(ifname);
    struct stat st
    {
    };
    if (::stat(m_runPath.constData(), &st) == 0) {
        proof.runChanged = st.st_mtim;
    }
    const auto known = m_names.constFind(ifname);
    const QByteArray pidFile =
        known != m_names.cend() ? known->pidFile : m_runPath + '/' + QFile::encodeName(ifname) + ".pid";
    if (::stat(pidFile.constData(), &st) == 0) {
        proof.pidFile = st.st_ino;
        proof.pidFileChanged = st.st_mtim;
    }
    return proof;
}
