/*
 * Makes a network device from /dev/net/tun and ties its life to one descriptor. The constructor
 * opens it, names the device, sets the link type and brings it up, in that order. The first step
 * to fail stores its error text and leaves the object not open, so callers need only look at
 * isOpen().
 */
#include "tests/support/TunLink.h"

#include "tests/support/InetSocket.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_arp.h>
#include <linux/if_tun.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

TunLink::TunLink(const QString& name, LinkType type, State state)
{
    const QByteArray wanted = name.toLocal8Bit();
    // IFNAMSIZ counts the terminating NUL, so 15 bytes are the longest name; the zeroed ifr then
    // still ends the copied name.
    if (wanted.size() >= IFNAMSIZ) {
        m_error = QStringLiteral("interface name too long: %1").arg(name);
        return;
    }
    m_fd = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (m_fd < 0) {
        fail("open /dev/net/tun");
        return;
    }
    ifreq ifr{};
    ifr.ifr_flags = IFF_TUN | IFF_NO_PI;
    std::memcpy(ifr.ifr_name, wanted.constData(), size_t(wanted.size()));
    if (::ioctl(m_fd, TUNSETIFF, &ifr) != 0) {
        fail("TUNSETIFF");
        return;
    }
    // The kernel writes the name it chose back into ifr.
    m_name = QString::fromLocal8Bit(ifr.ifr_name);
    // The link type can only change while the device is down; afterwards the kernel says EBUSY.
    if (type == LinkType::Ppp && ::ioctl(m_fd, TUNSETLINK, static_cast<unsigned long>(ARPHRD_PPP)) != 0) {
        fail("TUNSETLINK");
        return;
    }
    if (state == State::Down) {
        return;
    }
    InetSocket s;
    if (s.fd < 0) {
        fail("socket");
        return;
    }
    // The flags are read first so that IFF_UP is added to them and clears none.
    if (::ioctl(s.fd, SIOCGIFFLAGS, &ifr) != 0) {
        fail("SIOCGIFFLAGS");
        return;
    }
    ifr.ifr_flags |= IFF_UP;
    if (::ioctl(s.fd, SIOCSIFFLAGS, &ifr) != 0) {
        fail("SIOCSIFFLAGS");
        return;
    }
}

TunLink::~TunLink()
{
    close();
}

void TunLink::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void TunLink::fail(const char* step)
{
    // errno is read before close(), which could overwrite it.
    m_error = QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
    close();
}
