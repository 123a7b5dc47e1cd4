#include "cli/Output.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace Output {

bool writeLine(const QByteArray& line)
{
    const QByteArray bytes = line + '\n';
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += n;
    }
    return true;
}

bool readerGone()
{
    pollfd out{STDOUT_FILENO, 0, 0};
    // A pipe whose reading end is closed reports POLLERR on its writing end.
    return ::poll(&out, 1, 0) > 0 && (out.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
}

} // namespace Output
