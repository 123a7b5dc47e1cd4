#include "core/PosixFile.h"

#include "core/Errors.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Closes on every path; reports the first failure.
class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void close()
    {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) {
            throw IoError::fromErrno(errno);
        }
    }

private:
    int m_fd;
};

int openOrThrow(const QByteArray& path, int flags, mode_t mode = 0)
{
    const int fd = ::open(path.constData(), flags | O_CLOEXEC, mode);
    if (fd < 0) {
        throw IoError::fromErrno(errno);
    }
    return fd;
}

void writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw IoError::fromErrno(errno);
        }
        if (n == 0) {
            throw IoError::fromErrno(ENOSPC);
        }
        done += n;
    }
}

} // namespace

namespace PosixFile {

bool exists(const QString& path)
{
    struct stat st;
    return ::stat(native(path).constData(), &st) == 0;
}

void append(const QString& path, const QByteArray& bytes)
{
    Fd fd(openOrThrow(native(path), O_WRONLY | O_APPEND | O_CREAT, 0666));
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) {
        throw IoError::fromErrno(errno);
    }
    try {
        writeAll(fd.get(), bytes);
    } catch (const IoError&) {
        // Best effort: a file we cannot shorten keeps the partial line, and the error still shows.
        [[maybe_unused]] const int ignored = ::ftruncate(fd.get(), st.st_size);
        throw;
    }
    fd.close();
}

void replace(const QString& path, const QByteArray& bytes, Access access)
{
    const bool ownerOnly = access == Access::OwnerOnly;
    const QByteArray target = native(path);
    const QByteArray temp = target + ".new";
    try {
        Fd fd(openOrThrow(temp, O_WRONLY | O_CREAT | O_TRUNC, ownerOnly ? 0600 : 0666));
        // A left-over temporary file keeps its old mode through O_CREAT; a secret must not.
        if (ownerOnly && ::fchmod(fd.get(), 0600) != 0) {
            throw IoError::fromErrno(errno);
        }
        writeAll(fd.get(), bytes);
        if (::fsync(fd.get()) != 0) {
            throw IoError::fromErrno(errno);
        }
        fd.close();
        if (::rename(temp.constData(), target.constData()) != 0) {
            throw IoError::fromErrno(errno);
        }
    } catch (const IoError&) {
        ::unlink(temp.constData());
        throw;
    }
}

QByteArray readAll(const QString& path)
{
    QByteArray data;
    readInto(path, data);
    return data;
}

void readInto(const QString& path, QByteArray& data)
{
    Fd fd(openOrThrow(native(path), O_RDONLY));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw IoError::fromErrno(errno);
        }
        if (n == 0) {
            break;
        }
        data.append(buffer, n);
    }
    fd.close();
}

bool remove(const QString& path)
{
    return ::unlink(native(path).constData()) == 0 || errno == ENOENT;
}

} // namespace PosixFile
