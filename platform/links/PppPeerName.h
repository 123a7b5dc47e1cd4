#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The name a dial-up link is shown and logged under: the peer pppd was called with, found through
// pppd's pid files under runDir and the owning process's command line under procDir.
namespace PppPeerName {

// Whether a name can go into a log line and a window: not empty, not overlong, no control characters.
bool usableName(const QString& name);

// The first line of a pid file as a process id; nothing for anything pppd would not write.
std::optional<int> pidFromPidFile(const QByteArrayView content);

// The second line of a pid file written for a link name: the interface it belongs to.
QString interfaceFromPidFile(const QByteArrayView content);

// The argument after "call" (preferred) or after "linkname" in a NUL-separated command line;
// empty when there is none that could serve as a name.
QString peerFromCmdline(const QByteArrayView cmdline);

// A link's name and the pppd whose command line gave it, if one did.
struct Peer
{
    QString name;
    std::optional<int> owner;
};

// The name for interface `ifname` as entryName() gives it, with its owner.
Peer peerOf(const QString& ifname, const QString& runDir, const QString& procDir);

// The peer name for interface `ifname`, or `ifname` itself when no pppd can be told to own it (its
// control characters replaced by U+FFFD, as they must not reach a log line).
QString entryName(const QString& ifname, const QString& runDir, const QString& procDir);

} // namespace PppPeerName
