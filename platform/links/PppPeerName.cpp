#include "platform/links/PppPeerName.h"

#include "core/PosixFile.h"
#include "core/TextCodec.h"
#include "core/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace PppPeerName {

namespace {

// pppd writes a pid and an interface name; anything longer is not its file.
constexpr qsizetype PidFileCap = 256;
// A command line cut here keeps its complete leading arguments, which is where pppd's are.
constexpr qsizetype CmdlineCap = 64 * 1024;
// As much as a dial-up entry name ever held.
constexpr qsizetype NameCap = 256;
constexpr int LinkPidFilesCap = 64;

// Up to cap + 1 bytes of a regular file, so a caller can tell an oversized one. Opened without
// blocking: a FIFO or device planted under a pid file name must not stall the poll.
std::optional<QByteArray> readCapped(const QString& path, qsizetype cap)
{
    const UniqueFd file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    const int fd = file.get();
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    QByteArray bytes(cap + 1, Qt::Uninitialized);
    qsizetype used = 0;
    while (used < bytes.size()) {
        const ssize_t n = PosixFile::readSome(fd, bytes.data() + used, size_t(bytes.size() - used));
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        used += n;
    }
    bytes.truncate(used);
    return bytes;
}

QByteArrayView line(QByteArrayView content, int index)
{
    for (int i = 0; i < index; ++i) {
        const qsizetype nl = content.indexOf('\n');
        if (nl < 0) {
            return {};
        }
        content = content.sliced(nl + 1);
    }
    const qsizetype nl = content.indexOf('\n');
    return nl < 0 ? content : content.first(nl);
}

// What is left when no peer name serves: the interface name, its control characters made visible.
QString shownInterfaceName(QString ifname)
{
    for (QChar& c : ifname) {
        if (c.category() == QChar::Other_Control) {
            c = QChar::ReplacementCharacter;
        }
    }
    return ifname;
}

std::optional<QByteArray> cmdlineOf(int pid, const QString& procDir)
{
    return readCapped(procDir + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/cmdline"),
                      CmdlineCap);
}

std::optional<QByteArray> smallPidFile(const QString& path)
{
    auto content = readCapped(path, PidFileCap);
    if (!content || content->size() > PidFileCap) {
        return std::nullopt;
    }
    return content;
}

// pppd's own pid file for the interface: <runDir>/<ifname>.pid.
Peer peerByInterfacePidFile(const QString& ifname, const QString& runDir, const QString& procDir)
{
    const auto content = smallPidFile(runDir + QLatin1Char('/') + ifname + QStringLiteral(".pid"));
    const auto pid = content ? pidFromPidFile(*content) : std::nullopt;
    const auto cmdline = pid ? cmdlineOf(*pid, procDir) : std::nullopt;
    if (!cmdline) {
        return {};
    }
    return {peerFromCmdline(*cmdline), pid};
}

// With "linkname NAME" pppd also writes <runDir>/ppp-NAME.pid, naming the interface on line two.
Peer peerByLinkPidFile(const QString& ifname, const QString& runDir, const QString& procDir)
{
    const QStringList files =
        QDir(runDir).entryList({QStringLiteral("ppp-*.pid")}, QDir::Files | QDir::System, QDir::Name);
    for (qsizetype i = 0; i < files.size() && i < LinkPidFilesCap; ++i) {
        const auto content = smallPidFile(runDir + QLatin1Char('/') + files[i]);
        if (!content || interfaceFromPidFile(*content) != ifname) {
            continue;
        }
        const auto pid = pidFromPidFile(*content);
        const auto cmdline = pid ? cmdlineOf(*pid, procDir) : std::nullopt;
        if (!cmdline) {
            continue; // stale: its pppd is gone
        }
        QString peer = peerFromCmdline(*cmdline);
        if (!peer.isEmpty()) {
            return {peer, pid};
        }
        QString linkName = files[i].mid(4, files[i].size() - 8);
        if (usableName(linkName)) {
            return {linkName, pid};
        }
    }
    return {};
}

} // namespace

bool usableName(const QString& name)
{
    if (name.isEmpty() || name.size() > NameCap) {
        return false;
    }
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}

std::optional<int> pidFromPidFile(const QByteArrayView content)
{
    const QByteArrayView first = line(content, 0);
    if (first.isEmpty() || first.size() > 10) {
        return std::nullopt;
    }
    for (const char c : first) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qlonglong pid = first.toLongLong(&ok);
    if (!ok || pid <= 0 || pid > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return int(pid);
}

QString interfaceFromPidFile(const QByteArrayView content)
{
    return decodeLine(line(content, 1));
}

QString peerFromCmdline(const QByteArrayView cmdline)
{
    // Every argument ends with a NUL; whatever follows the last one was cut off or rewritten.
    QList<QByteArrayView> args;
    for (QByteArrayView rest = cmdline;;) {
        const qsizetype nul = rest.indexOf('\0');
        if (nul < 0) {
            break;
        }
        args.append(rest.first(nul));
        rest = rest.sliced(nul + 1);
    }
    for (const char* option : {"call", "linkname"}) {
        for (qsizetype i = 1; i + 1 < args.size(); ++i) {
            if (args[i] == option) {
                QString name = decodeLine(args[i + 1]);
                if (usableName(name)) {
                    return name;
                }
                break;
            }
        }
    }
    return {};
}

Peer peerOf(const QString& ifname, const QString& runDir, const QString& procDir)
{
    if (ifname.isEmpty() || ifname.contains(QLatin1Char('/'))) {
        return {shownInterfaceName(ifname), std::nullopt};
    }
    Peer peer = peerByInterfacePidFile(ifname, runDir, procDir);
    if (peer.name.isEmpty()) {
        peer = peerByLinkPidFile(ifname, runDir, procDir);
    }
    if (peer.name.isEmpty()) {
        peer.name = shownInterfaceName(ifname);
    }
    return peer;
}

QString entryName(const QString& ifname, const QString& runDir, const QString& procDir)
{
    return peerOf(ifname, runDir, procDir).name;
}

} // namespace PppPeerName
