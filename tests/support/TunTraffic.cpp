/*
 * Makes a TUN link carry packets of exact sizes in both directions. For the receiving side a whole
 * IPv4/UDP packet is built by hand and written into the device; for the sending side an ordinary
 * UDP socket sends, and the packet is read back from the device. A link needs its address from
 * setAddress() before send() has a source and a route on it, with the same subnet in both.
 * Failures come back as false with a text in *error.
 */
#include "tests/support/TunTraffic.h"

#include "tests/support/InetSocket.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int Headers = 28; // IPv4 and UDP

// Returns false so that a caller can report and leave in one statement; errno must still be that
// of the failed step.
bool failed(QString* error, const char* step)
{
    *error = QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

in_addr address(int subnet, int host)
{
    in_addr a{};
    a.s_addr = htonl((10u << 24) | (99u << 16) | (unsigned(subnet) << 8) | unsigned(host));
    return a;
}

quint16 checksum(const unsigned char* header, int length)
{
    quint32 sum = 0;
    for (int i = 0; i < length; i += 2) {
        sum += quint32(header[i] << 8 | header[i + 1]);
    }
    // One fold can carry again: 0x2fffe becomes 0x10000, and only the second round gives 1.
    while (sum >> 16) {
        sum = (sum & 0xffff) + (sum >> 16);
    }
    return quint16(~sum);
}

bool setInet(int socketFd, const QString& name, unsigned long request, in_addr value)
{
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, name.toLocal8Bit().constData(), IFNAMSIZ - 1);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr = value;
    std::memcpy(&ifr.ifr_addr, &sin, sizeof sin);
    return ::ioctl(socketFd, request, &ifr) == 0;
}

} // namespace

namespace TunTraffic {

bool setAddress(const TunLink& link, int subnet, QString* error)
{
    InetSocket s;
    in_addr mask{};
    mask.s_addr = htonl(0xffffff00u);
    // The address goes first, because the kernel sets a netmask on an address the device already
    // has.
    if (s.fd < 0 || !setInet(s.fd, link.name(), SIOCSIFADDR, address(subnet, 1)) ||
        !setInet(s.fd, link.name(), SIOCSIFNETMASK, mask)) {
        return failed(error, "set the address");
    }
    return true;
}

bool receive(const TunLink& link, int bytes, QString* error)
{
    QByteArray packet(bytes, '\0');
    auto* p = reinterpret_cast<unsigned char*>(packet.data());
    p[0] = 0x45; // IPv4, 20-byte header
    // Lengths are big-endian: 1500 is 0x05dc, stored as 05 and dc.
    p[2] = quint8(bytes >> 8);
    p[3] = quint8(bytes);
    p[8] = 64;
    p[9] = IPPROTO_UDP;
    const in_addr from = address(250, 2);
    in_addr to{};
    ::inet_pton(AF_INET, "192.0.2.99", &to);
    std::memcpy(p + 12, &from, 4);
    std::memcpy(p + 16, &to, 4);
    // Summed while bytes 10 and 11, the checksum's own place, are still zero.
    const quint16 sum = checksum(p, 20);
    p[10] = quint8(sum >> 8);
    p[11] = quint8(sum);
    p[20] = 0x30; // UDP from port 12345 to 9, no checksum
    p[21] = 0x39;
    p[23] = 9;
    p[24] = quint8((bytes - 20) >> 8);
    p[25] = quint8(bytes - 20);
    if (::write(link.fd(), packet.constData(), size_t(bytes)) != bytes) {
        return failed(error, "write into the device");
    }
    return true;
}

bool send(const TunLink& link, int subnet, int bytes, QString* error)
{
    InetSocket s;
    const QByteArray name = link.name().toLocal8Bit();
    if (s.fd < 0 ||
        ::setsockopt(s.fd, SOL_SOCKET, SO_BINDTODEVICE, name.constData(), socklen_t(name.size())) != 0) {
        return failed(error, "bind to the device");
    }
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(9);
    peer.sin_addr = address(subnet, 2);
    // 1500 bytes in all leave 1472 of payload.
    const QByteArray payload(bytes - Headers, 'x');
    if (::sendto(s.fd, payload.constData(), size_t(payload.size()), 0, reinterpret_cast<sockaddr*>(&peer),
                 sizeof peer) != payload.size()) {
        return failed(error, "send");
    }
    pollfd out{link.fd(), POLLIN, 0};
    // Larger than any IPv4 packet, so one read takes the packet whole.
    QByteArray read(65536, '\0');
    if (::poll(&out, 1, 5000) != 1) {
        return failed(error, "wait for the packet sent");
    }
    const ssize_t n = ::read(link.fd(), read.data(), size_t(read.size()));
    if (n != bytes) {
        *error = QStringLiteral("read %1 bytes of a packet sent, not %2").arg(n).arg(bytes);
        return false;
    }
    return true;
}

} // namespace TunTraffic
