// zvl_tunlink NAME: brings up a PPP-type TUN link named NAME, prints "up", and holds it until
// stdin reaches its end or SIGTERM/SIGINT arrives. For scripts that need a dial-up link to appear
// and vanish on cue; run it inside a network namespace of its own.

#include "tests/platform/TunLink.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// Blocks the ending signals and returns a descriptor that becomes readable when one arrives.
int endingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) {
        return -1;
    }
    return signalfd(-1, &set, SFD_CLOEXEC);
}

// Returns when stdin is at its end (or broken) or a signal has come.
void holdUntilEnd(int signalFd)
{
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalFd, POLLIN, 0}};
    char buffer[256];
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        if (fds[0].revents != 0) {
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                return;
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s NAME\n", argv[0]);
        return 2;
    }
    const int signalFd = endingSignals();
    if (signalFd < 0) {
        std::perror("signalfd");
        return 1;
    }
    TunLink link(QString::fromLocal8Bit(argv[1]));
    if (!link.isOpen()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(link.errorText()));
        return 1;
    }
    std::printf("up\n");
    std::fflush(stdout);
    holdUntilEnd(signalFd);
    link.close();
    return 0;
}
