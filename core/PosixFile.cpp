#include "core/PosixFile.h"

#include "core/Errors.h"
#include "core/UniqueFd.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// A FIFO without a reader (ENXIO), a folder (EISDIR) or a link where O_NOFOLLOW stops (ELOOP) is
// no file to write to.
IoError openError(int error, const QString& path)
{
    return error == ENXIO || error == EISDIR || error == ELOOP ? IoError::notRegular(path)
                                                               : IoError::fromErrno(error, path);
}

// Only ever a regular file: opening never waits for a FIFO's other end, and a device such as
// /dev/zero is never read without end. O_NONBLOCK means nothing to a regular file.
// Errors name `path`, the file as the user knows it, also where `at` is where its link leads.
int openRegular(const QString& path, const QString& at, int flags, mode_t mode = 0)
{
    const int fd = ::open(native(at).constData(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
    if (fd < 0) {
        throw openError(errno, path);
    }
    UniqueFd file(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        throw IoError::fromErrno(errno, path);
    }
    if (!S_ISREG(st.st_mode)) {
        throw IoError::notRegular(path);
    }
    return file.release();
}

void writeOrThrow(int fd, const QByteArray& bytes, const QString& path)
{
    if (!PosixFile::writeAll(fd, bytes)) {
        throw IoError::fromErrno(errno, path);
    }
}

void flush(int fd, const QString& path)
{
    if (::fsync(fd) != 0) {
        throw IoError::fromErrno(errno, path);
    }
}

// A file that does not end in a line end (saved by an editor) would glue the next line onto its last.
bool endsInLineEnd(int fd, off_t size, const QString& path)
{
    if (size == 0) {
        return true;
    }
    char last = 0;
    const ssize_t n = PosixFile::readSomeAt(fd, &last, 1, size - 1);
    if (n < 0) {
        throw IoError::fromErrno(errno, path);
    }
    return n == 0 || last == '\n';
}

// After a rename the new name is only safe once the folder holding it is on disk. A folder that
// cannot be flushed (some file systems refuse) leaves nothing better to do.
void flushFolder(const QString& path)
{
    const UniqueFd folder(::open(native(folderOf(path)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.isOpen()) {
        ::fsync(folder.get());
    }
}

constexpr int TemporarySuffixLength = 12;

// A new file beside `path` under a name no one can guess before: another user who can write the
// folder cannot have a link or a file of theirs waiting under it. O_EXCL never follows a link.
UniqueFd createTemporary(const QString& at, mode_t mode, QString& temp, const QString& path)
{
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString suffix;
        for (int i = 0; i < TemporarySuffixLength; ++i) {
            suffix += QLatin1Char(Letters[QRandomGenerator::system()->bounded(int(sizeof Letters) - 1)]);
        }
        temp = at + QStringLiteral(".new-") + suffix;
        const int fd = ::open(native(temp).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0) {
            return UniqueFd(fd);
        }
        if (errno != EEXIST) {
            throw openError(errno, path);
        }
    }
    throw IoError::fromErrno(EEXIST, path);
}

// A program killed while writing leaves its temporary file behind, under a name no later write
// takes again: such files of this user go with the next write of the same file. Others' files
// and links are left alone.
void removeLeftovers(const QString& path)
{
    const QByteArray prefix = QFile::encodeName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)) + ".new-";
    DIR* folder = ::opendir(native(folderOf(path)).constData());
    if (folder == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        struct stat st;
        if (name.startsWith(prefix) && name.size() == prefix.size() + TemporarySuffixLength &&
            ::fstatat(::dirfd(folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::getuid()) {
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
        }
    }
    ::closedir(folder);
}

// A link in a folder that someone else can write may be theirs, or replaced by theirs at any time:
// their way to have us write where they choose. One the user (or root) made in a folder no one else
// can write is the user's own, to keep the file elsewhere, and is followed; so the kernel's rule for
// protected links in sticky folders, made strict.
bool isOwnLink(const QString& link, const struct stat& st)
{
    const uid_t me = ::geteuid();
    struct stat folder;
    if (::stat(native(folderOf(link)).constData(), &folder) != 0) {
        return false;
    }
    const auto trusted = [me](uid_t owner) { return owner == me || owner == 0; };
    return trusted(st.st_uid) && trusted(folder.st_uid) && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

constexpr int MaxLinksFollowed = 8;

// The file the path stands for after the user's own links (isOwnLink); any other link in the way
// is refused ("Dateizugriff verweigert"). The path itself where it is no link.
QString ownTarget(const QString& path)
{
    QString at = path;
    for (int followed = 0; followed <= MaxLinksFollowed; ++followed) {
        struct stat st;
        if (::lstat(native(at).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return at;
        }
        if (!isOwnLink(at, st)) {
            throw IoError::notRegular(path);
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlink(native(at).constData(), target, sizeof target);
        if (n <= 0 || n >= ssize_t(sizeof target)) {
            throw IoError::notRegular(path);
        }
        const QString to = QFile::decodeName(QByteArray(target, n));
        at = to.startsWith(QLatin1Char('/')) ? to : folderOf(at) + QLatin1Char('/') + to;
    }
    throw IoError::fromErrno(ELOOP, path);
}

void readFrom(const QString& path, QByteArray& data, int flags)
{
    UniqueFd fd(openRegular(path, (flags & O_NOFOLLOW) != 0 ? ownTarget(path) : path, flags));
    char buffer[65536];
    for (;;) {
        const ssize_t n = PosixFile::readSome(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            throw IoError::fromErrno(errno, path);
        }
        if (n == 0) {
            break;
        }
        data.append(buffer, n);
    }
    fd.close(path);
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
    UniqueFd fd(openRegular(path, ownTarget(path), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW, 0666));
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) {
        throw IoError::fromErrno(errno, path);
    }
    try {
        writeOrThrow(fd.get(), endsInLineEnd(fd.get(), st.st_size, path) ? bytes : "\r\n" + bytes, path);
        // On disk before the caller goes on (and removes the checkpoint that also held it).
        flush(fd.get(), path);
    } catch (const IoError&) {
        // Best effort: a file we cannot shorten keeps the partial line, and the error still shows.
        [[maybe_unused]] const int ignored = ::ftruncate(fd.get(), st.st_size);
        throw;
    }
    fd.close(path);
}

void replace(const QString& path, const QByteArray& bytes, Access access)
{
    // Replaced where the user's own link leads, so that the link stays.
    const QString at = ownTarget(path);
    QString temp;
    // Made new, so the mode is the one asked for (less the umask), never one left from before.
    UniqueFd fd = createTemporary(at, access == Access::OwnerOnly ? 0600 : 0666, temp, path);
    try {
        writeOrThrow(fd.get(), bytes, path);
        flush(fd.get(), path);
        fd.close(path);
        if (::rename(native(temp).constData(), native(at).constData()) != 0) {
            throw errno == EISDIR ? IoError::notRegular(path) : IoError::fromErrno(errno, path);
        }
    } catch (const IoError&) {
        ::unlink(native(temp).constData());
        throw;
    }
    flushFolder(at);
    removeLeftovers(at);
}

QByteArray readAll(const QString& path, Links links)
{
    QByteArray data;
    readFrom(path, data, links == Links::Refuse ? O_RDONLY | O_NOFOLLOW : O_RDONLY);
    return data;
}

void readInto(const QString& path, QByteArray& into)
{
    readFrom(path, into, O_RDONLY);
}

QByteArray readFromOffset(const QString& path, qint64 from)
{
    UniqueFd fd(openRegular(path, path, O_RDONLY));
    QByteArray data;
    char buffer[65536];
    for (off_t at = off_t(from);;) {
        const ssize_t n = readSomeAt(fd.get(), buffer, sizeof buffer, at);
        if (n < 0) {
            throw IoError::fromErrno(errno, path);
        }
        if (n == 0) {
            break;
        }
        data.append(buffer, n);
        at += n;
    }
    fd.close(path);
    return data;
}

bool remove(const QString& path)
{
    return ::unlink(native(path).constData()) == 0 || errno == ENOENT;
}

ssize_t readSome(int fd, void* into, size_t count)
{
    ssize_t n = 0;
    do {
        n = ::read(fd, into, count);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t readSomeAt(int fd, void* into, size_t count, off_t at)
{
    ssize_t n = 0;
    do {
        n = ::pread(fd, into, count, at);
    } while (n < 0 && errno == EINTR);
    return n;
}

bool writeAll(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            errno = n == 0 ? ENOSPC : errno;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace PosixFile
