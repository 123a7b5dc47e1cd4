/*
 * Closes a held descriptor, either silently or with a failure raised.
 */
#include "core/UniqueFd.h"

#include "core/Errors.h"

#include <cerrno>
#include <unistd.h>

void UniqueFd::reset(int fd)
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = fd;
}

void UniqueFd::close(const QString& path)
{
    // Released before the result is known, so the destructor cannot close the same number again.
    if (::close(release()) != 0) {
        throw IoError::fromErrno(errno, path);
    }
}
