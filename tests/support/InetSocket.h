#pragma once

#include <sys/socket.h>
#include <unistd.h>

// An IPv4 datagram socket for the interface ioctls and for sending, closed with the object.
class InetSocket
{
public:
    InetSocket() : fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~InetSocket()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    InetSocket(const InetSocket&) = delete;
    InetSocket& operator=(const InetSocket&) = delete;
    const int fd;
};
