#pragma once

#include "core/recording/LinkSource.h"
#include "platform/links/NetlinkLinks.h"

#include <QByteArray>
#include <QHash>
#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

// Where pppd keeps its pid files, and the table of processes, on the running system.
inline constexpr QLatin1String SystemRunDir{"/run"};
inline constexpr QLatin1String SystemProcDir{"/proc"};

// The kernel's dial-up links: the PPP interfaces that are up and running in this process's
// network namespace, each named after the pppd peer that owns it.
class KernelLinks
{
public:
    explicit KernelLinks(QString runDir = SystemRunDir, QString procDir = SystemProcDir);

    // Nothing when the list lacks even the loopback (the enumeration itself failed).
    std::optional<QStringList> activePpp();
    // The peer pppd was called with, else the interface's own name.
    QString entryName(const QString& ifname);
    // What came up and went since the last call.
    InterfaceEdges takeEdges() { return m_netlink.takeEdges(); }

private:
    // What a name was worked out from; while all of it stays, so does the name. A pid file that
    // comes, goes or is renamed changes the folder; one written anew changes itself; a pppd that
    // ends leaves its process folder.
    struct Proof
    {
        int ifindex = 0;
        timespec runChanged{};
        ino_t pidFile = 0;
        timespec pidFileChanged{};
        bool operator==(const Proof& o) const;
    };
    struct Named
    {
        Proof proof;
        QString name;
        QByteArray ownerDir; // the owning pppd's process folder, if one gave the name
        QByteArray pidFile;  // <runDir>/<ifname>.pid
    };

    Proof proofFor(const QString& ifname) const;

    QString m_runDir;
    QString m_procDir;
    QByteArray m_runPath;
    NetlinkLinks m_netlink;
    // The PPP interfaces up as of that generation of the kernel's table.
    std::optional<QStringList> m_active;
    std::optional<quint64> m_activeGeneration;
    QHash<QString, Named> m_names;
};
