#pragma once

#include <QString>

// A real kernel network link made from a TUN device, for tests of the link watcher. The device
// lives as long as this object holds its descriptor, and is RUNNING while up.
// Needs CAP_NET_ADMIN; tests run it inside a private network namespace.
class TunLink
{
public:
    enum class LinkType {
        Ppp,  // ARPHRD_PPP, as a pppd link
        None, // a plain TUN device
    };
    enum class State { Up, Down };

    explicit TunLink(const QString& name = QStringLiteral("ppp0"), LinkType type = LinkType::Ppp,
                     State state = State::Up);
    ~TunLink();
    TunLink(const TunLink&) = delete;
    TunLink& operator=(const TunLink&) = delete;

    // Whether the device exists; when not, errorText() says which step failed and why.
    bool isOpen() const { return m_fd >= 0; }
    QString errorText() const { return m_error; }
    // The name the kernel gave the device.
    QString name() const { return m_name; }

    // The device's end of the link: a packet written here the kernel receives, one the kernel
    // sends out is read here.
    int fd() const { return m_fd; }

    // Removes the device now.
    void close();

private:
    void fail(const char* step);

    int m_fd = -1;
    QString m_name;
    QString m_error;
};
