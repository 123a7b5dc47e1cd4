/*
 * Reads an interface's received and sent byte totals through descriptors kept per name. A read
 * tries the kept pair first, drops it when either file fails, then opens both files once more
 * within the same call. The new pair is kept only if both gave a number.
 */
#include "platform/links/InterfaceCounters.h"

#include "core/PosixFile.h"
#include "core/UniqueFd.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A counter file holds a decimal number and a line end; sysfs makes it anew at each read from
// the start.
std::optional<quint64> readCounter(const UniqueFd& fd)
{
    // A 64-bit number has at most 20 digits, so it fits with its line end: "1500\n" is trimmed and
    // gives 1500. An empty read counts as a failure, not as zero.
    char text[32];
    const ssize_t n = PosixFile::readSomeAt(fd.get(), text, sizeof text, 0);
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

// Puts the name into the path as it is, so read() has to pass it through isInterfaceName() first.
std::optional<InterfaceCounters::Opened> InterfaceCounters::open(const QString& interfaceName) const
{
    const QByteArray folder =
        QFile::encodeName(m_sysDir + QStringLiteral("/class/net/") + interfaceName) + "/statistics/";
    Opened opened{UniqueFd(::open((folder + "rx_bytes").constData(), O_RDONLY | O_CLOEXEC)),
                  UniqueFd(::open((folder + "tx_bytes").constData(), O_RDONLY | O_CLOEXEC))};
    if (!opened.received.isOpen() || !opened.sent.isOpen()) {
        return std::nullopt;
    }
    return opened;
}

std::optional<ByteCounters> InterfaceCounters::read(const QString& interfaceName)
{
    if (!isInterfaceName(interfaceName)) {
        return std::nullopt;
    }
    const auto readBoth = [](const Opened& opened) -> std::optional<ByteCounters> {
        const auto received = readCounter(opened.received);
        const auto sent = readCounter(opened.sent);
        if (!received || !sent) {
            return std::nullopt;
        }
        return ByteCounters{*received, *sent};
    };
    if (const auto kept = m_opened.find(interfaceName); kept != m_opened.end()) {
        if (auto counters = readBoth(kept->second)) {
            return counters;
        }
        m_opened.erase(kept); // gone, perhaps made anew under its name
    }
    std::optional<Opened> opened = open(interfaceName);
    if (!opened) {
        return std::nullopt;
    }
    std::optional<ByteCounters> counters = readBoth(*opened);
    if (counters) {
        // Bounds the open descriptors: with 64 pairs kept, all are dropped before the next is
        // added. The other interfaces lose nothing but time, as their next read opens them again.
        if (m_opened.size() >= 64) {
            m_opened.clear();
        }
        m_opened.emplace(interfaceName, std::move(*opened));
    }
    return counters;
}

void InterfaceCounters::forget(const QString& interfaceName)
{
    m_opened.erase(interfaceName);
}
