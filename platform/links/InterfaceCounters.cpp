#include "platform/links/InterfaceCounters.h"

#include "core/PosixFile.h"
#include "core/UniqueFd.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A counter file holds a decimal number and a line end.
std::optional<quint64> readCounter(const QByteArray& path)
{
    const UniqueFd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.isOpen()) {
        return std::nullopt;
    }
    char text[32];
    const ssize_t n = PosixFile::readSome(fd.get(), text, sizeof text);
    if (n <= 0) {
        return std::nullopt;
    }
    bool ok = false;
    const quint64 value = QByteArrayView(text, n).trimmed().toULongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// The name comes from NetworkManager too: it must not lead out of the interface's own folder.
bool isInterfaceName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/');
}

} // namespace

InterfaceCounters::InterfaceCounters(QString sysDir) : m_sysDir(std::move(sysDir)) {}

std::optional<ByteCounters> InterfaceCounters::read(const QString& interfaceName)
{
    if (!isInterfaceName(interfaceName)) {
        return std::nullopt;
    }
    // The paths are made once per interface: they are read every second.
    auto paths = m_paths.constFind(interfaceName);
    if (paths == m_paths.cend()) {
        if (m_paths.size() > 64) {
            m_paths.clear();
        }
        const QByteArray folder =
            QFile::encodeName(m_sysDir + QStringLiteral("/class/net/") + interfaceName) + "/statistics/";
        paths = m_paths.insert(interfaceName, {folder + "rx_bytes", folder + "tx_bytes"});
    }
    const auto received = readCounter(paths->first);
    const auto sent = readCounter(paths->second);
    if (!received || !sent) {
        return std::nullopt;
    }
    return ByteCounters{*received, *sent};
}
