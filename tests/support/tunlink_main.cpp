// zvl_tunlink NAME: brings up a PPP-type TUN link named NAME, prints "up", and holds it until
// stdin reaches its end or SIGTERM/SIGINT arrives. For scripts that need a dial-up link to appear
// and vanish on cue; run it inside a network namespace of its own. A line "rx BYTES" on stdin has
// the kernel receive that many bytes through the link, in IP packets; "rx BYTES" is printed back
// once they are written.

#include "core/PosixFile.h"
#include "tests/support/TunLink.h"
#include "tests/support/TunTraffic.h"

#include <QByteArray>
#include <QList>

#include <algorithm>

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

void receive(const TunLink& link, const QByteArray& line)
{
    const QList<QByteArray> words = line.trimmed().split(' ');
    if (words.size() != 2 || words[0] != "rx") {
        return;
    }
    constexpr qint64 Packet = 60000;
    QString error;
    for (qint64 left = words[1].toLongLong(); left > 0;) {
        qint64 size = std::min(left, Packet);
        if (left - size > 0 && left - size < 28) {
            size = left - 28; // no packet is shorter than its headers
        }
        if (!TunTraffic::receive(link, int(size), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return;
        }
        left -= size;
    }
    std::printf("%s\n", line.trimmed().constData());
    std::fflush(stdout);
}

// Returns when stdin is at its end (or broken) or a signal has come.
void holdUntilEnd(const TunLink& link, int signalFd)
{
    QByteArray pending;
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
            const ssize_t n = PosixFile::readSome(STDIN_FILENO, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EAGAIN)) {
                return;
            }
            pending.append(buffer, n > 0 ? n : 0);
            for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
                receive(link, pending.left(end));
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
    holdUntilEnd(link, signalFd);
    link.close();
    return 0;
}
