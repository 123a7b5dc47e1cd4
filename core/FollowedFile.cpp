#include "core/FollowedFile.h"

#include "core/PosixFile.h"

#include "core/Errors.h"
#include "core/UniqueFd.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The bytes kept from both ends of what was read, to tell an appended file from a rewritten one.
constexpr qint64 WindowSize = 4096;
// Larger than the longest line kept and a window, so the buffer never grows.
constexpr qint64 ChunkSize = qint64(1) << 18;
static_assert(ChunkSize >= 2 * (FollowedFile::MaxLine + WindowSize));
// Reads land on cache-line boundaries of the file and of the buffer: the kernel copies into a
// buffer that is not aligned so at much less than half the speed.
constexpr qint64 Alignment = 64;
// What of a whole read is read again while its stamp is too new to be trusted.
constexpr qint64 RecentTail = 64 * 1024;
// A file stamped this close to a read may change again without a new stamp (timestamps have the
// granularity of the kernel tick, two seconds on FAT); such a read is not trusted as current.
constexpr qint64 RacyNs = 2'000'000'000;

constexpr quint64 FnvBasis = 0xcbf29ce484222325ULL;

// Independent of how the bytes were cut into reads.
quint64 fnv(quint64 hash, const char* p, qint64 n)
{
    for (const char* end = p + n; p < end; ++p) {
        hash = (hash ^ static_cast<unsigned char>(*p)) * 0x100000001b3ULL;
    }
    return hash;
}

qint64 nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

// One pass over a part of the file, and how far it got.
struct FollowedFile::Read
{
    Stamp stamp;          // of the file when looked at: the bytes end at its size
    qint64 from = 0;      // the first byte read
    qint64 parseFrom = 0; // lines are counted from here
    qint64 expectAt = 0;  // `expect` must be found here before anything is believed
    QByteArray expect;
    qint64 hashFrom = 0; // the recent tail, hashed from here to the end
    quint64 hash = FnvBasis;
    bool skipping = false;
    std::vector<qint64> longLines;
    bool trusted = false; // once read whole

    std::vector<char> storage;
    char* buffer = nullptr; // in `storage`, aligned
    qint64 capacity = 0;
    qint64 bufOff = 0, bufLen = 0, pos = 0;
    bool checked = false;
    UniqueFd file; // while a whole read waits for its next slice
};

FollowedFile::FollowedFile(const QString& path) : m_name(path), m_path(QFile::encodeName(path)) {}

FollowedFile::~FollowedFile() = default;

void FollowedFile::forget()
{
    m_stamp.reset();
    m_trusted = false;
    m_missing = false;
    m_committedEnd = 0;
    m_head.clear();
    m_tail.clear();
    m_skipping = false;
    m_skippedLines = 0;
    m_reading.reset();
}

FollowedFile::Change FollowedFile::follow(LineSink& current, LineSink& fresh, const Now& nowNs,
                                          qint64 sliceBytes)
{
    const QString& path = m_name;
    try {
        if (m_reading) {
            return continueWhole(fresh, sliceBytes);
        }
        return look(current, fresh, nowNs, sliceBytes);
    } catch (const IoError& e) {
        forget();
        fresh.clear();
        throw e.about(path);
    } catch (const std::bad_alloc&) {
        forget();
        fresh.clear();
        throw IoError(QStringLiteral("Nicht genug Arbeitsspeicher, um %1 zu lesen.").arg(path));
    }
}

FollowedFile::Change FollowedFile::look(LineSink& current, LineSink& fresh, const Now& nowNs,
                                        qint64 sliceBytes)
{
    const QString& path = m_name;
    struct stat st;
    if (::stat(m_path.constData(), &st) != 0) {
        if (errno != ENOENT) {
            throw IoError::fromErrno(errno, path);
        }
        // Still no file: the sinks were emptied at the look that found it gone.
        if (m_missing) {
            return Change::None;
        }
        forget();
        fresh.clear();
        m_missing = true;
        return Change::Replaced;
    }
    m_missing = false;
    const auto stampOf = [](const struct stat& s) {
        return Stamp{s.st_dev, s.st_ino, s.st_size, nanoseconds(s.st_mtim), nanoseconds(s.st_ctim)};
    };
    if (m_stamp && m_trusted && *m_stamp == stampOf(st)) {
        return Change::None;
    }
    if (!S_ISREG(st.st_mode)) {
        throw IoError::notRegular(path);
    }
    // Without blocking: a FIFO put in the file's place between the stat and here must not hang us.
    UniqueFd file(::open(m_path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.isOpen()) {
        if (errno != ENOENT) {
            throw IoError::fromErrno(errno, path);
        }
        forget();
        fresh.clear();
        return Change::Replaced;
    }
    if (::fstat(file.get(), &st) != 0) {
        throw IoError::fromErrno(errno, path);
    }
    if (!S_ISREG(st.st_mode)) {
        throw IoError::notRegular(path);
    }
    const Stamp now = stampOf(st);
    const bool trusted = std::max(now.mtime, now.ctime) < nowNs() - RacyNs;
    if (m_stamp && *m_stamp == now) {
        if (recentTailUnchanged(file.get())) {
            m_trusted = trusted;
            return Change::None;
        }
    } else if (m_stamp && readAppended(file.get(), now, current)) {
        m_trusted = trusted;
        return Change::Appended;
    }
    forget();
    fresh.clear();
    m_reading = std::make_unique<Read>();
    m_reading->stamp = now;
    m_reading->hashFrom = std::max<qint64>(0, now.size - RecentTail);
    m_reading->trusted = trusted;
    m_reading->file = std::move(file);
    return continueWhole(fresh, sliceBytes);
}

FollowedFile::Change FollowedFile::continueWhole(LineSink& fresh, qint64 sliceBytes)
{
    Read& r = *m_reading;
    if (stream(r.file.get(), r, fresh, sliceBytes) == Step::More) {
        return Change::Unfinished;
    }
    m_trusted = r.trusted;
    m_reading.reset();
    return Change::Replaced;
}

// An in-place edit that keeps both ends of the old contents, followed by an append, is taken for a
// pure append; every other change reads the file again.
bool FollowedFile::readAppended(int fd, const Stamp& now, LineSink& sink)
{
    const Stamp& old = *m_stamp;
    if (now.dev != old.dev || now.ino != old.ino || now.size <= old.size || now.mtime < old.mtime ||
        now.ctime < old.ctime) {
        return false;
    }
    QByteArray first(m_head.size(), Qt::Uninitialized);
    if (preadSome(fd, first.data(), first.size(), 0) != first.size() || first != m_head) {
        return false;
    }
    Read appended;
    appended.stamp = now;
    appended.expectAt = old.size - m_tail.size();
    appended.expect = m_tail;
    appended.from = std::min(m_committedEnd, appended.expectAt);
    appended.parseFrom = m_committedEnd;
    // What came before was checked against the tail it had: only the new bytes are recent.
    appended.hashFrom = old.size;
    appended.skipping = m_skipping;
    return stream(fd, appended, sink, std::numeric_limits<qint64>::max()) == Step::Done;
}

bool FollowedFile::recentTailUnchanged(int fd)
{
    const qint64 end = m_stamp->size;
    std::vector<char> buffer(size_t(std::min(ChunkSize, end - m_recentFrom)));
    quint64 hash = FnvBasis;
    for (qint64 at = m_recentFrom; at < end;) {
        const qint64 n = preadSome(fd, buffer.data(), std::min(qint64(buffer.size()), end - at), at);
        if (n == 0) {
            return false;
        }
        hash = fnv(hash, buffer.data(), n);
        at += n;
    }
    return hash == m_recentHash;
}

// Reads [from, the stamp's size) in chunks, `sliceBytes` at most this time, and hands the lines
// that start at `parseFrom` or later to the sink; Failed when the bytes `expect` are not found at
// `expectAt`. A line longer than MaxLine is not kept: its end is looked for in the chunks that
// follow.
FollowedFile::Step FollowedFile::stream(int fd, Read& r, LineSink& sink, qint64 sliceBytes)
{
    const qint64 to = r.stamp.size;
    if (!r.buffer) {
        r.capacity = std::min(ChunkSize, to - r.from + 1);
        r.storage.resize(size_t(r.capacity + Alignment - 1));
        const auto address = reinterpret_cast<quintptr>(r.storage.data());
        r.buffer = r.storage.data() + ((Alignment - address % Alignment) % Alignment);
        r.bufOff = r.from;
        r.pos = r.parseFrom;
        r.checked = r.expect.isEmpty();
    }
    char* const buffer = r.buffer;
    qint64 &bufOff = r.bufOff, &bufLen = r.bufLen, &pos = r.pos;
    for (qint64 sliced = 0; bufOff + bufLen < to;) {
        if (sliced >= sliceBytes) {
            return Step::More;
        }
        const qint64 at = bufOff + bufLen;
        const qint64 n = preadSome(fd, buffer + bufLen, std::min(r.capacity - bufLen, to - at), at);
        if (n == 0) {
            break; // cut short while we read; the next look sees a new stamp
        }
        sliced += n;
        if (at == 0) {
            m_head = QByteArray(buffer, qsizetype(std::min(n, WindowSize)));
        }
        if (at + n > r.hashFrom) {
            const qint64 skip = std::max<qint64>(0, r.hashFrom - at);
            r.hash = fnv(r.hash, buffer + bufLen + skip, n - skip);
        }
        bufLen += n;
        const qint64 bufEnd = bufOff + bufLen;
        if (!r.checked && bufEnd >= r.expectAt + r.expect.size()) {
            if (std::memcmp(buffer + (r.expectAt - bufOff), r.expect.constData(), r.expect.size()) != 0) {
                return Step::Failed;
            }
            r.checked = true;
        }
        if (r.checked) {
            pos = take(buffer, bufOff, std::max(pos, bufOff), bufEnd, r, sink);
        }
        qint64 keep = std::min(pos, std::max(bufOff, bufEnd - WindowSize));
        if (!r.checked) {
            keep = std::min(keep, r.expectAt);
        }
        if (keep - keep % Alignment >= bufOff) {
            keep -= keep % Alignment;
        }
        std::memmove(buffer, buffer + (keep - bufOff), size_t(bufEnd - keep));
        bufLen = bufEnd - keep;
        bufOff = keep;
    }
    if (!r.checked) {
        return Step::Failed;
    }
    finish(r, sink);
    return Step::Done;
}

// The last line while it has no line end yet, and what the next look starts from.
void FollowedFile::finish(Read& r, LineSink& sink)
{
    const qint64 end = r.bufOff + r.bufLen;
    const qint64 pos = std::max(r.pos, r.bufOff);
    std::string_view rest(r.buffer + (pos - r.bufOff), size_t(end - pos));
    if (!rest.empty() && rest.back() == '\r') {
        rest.remove_suffix(1);
    }
    if (end > pos && !r.skipping) {
        sink.setPending(rest);
    } else {
        sink.clearPending();
    }
    const qint64 kept = std::min(r.bufLen, WindowSize);
    m_committedEnd = pos;
    m_tail = QByteArray(r.buffer + r.bufLen - kept, qsizetype(kept));
    m_stamp = r.stamp;
    m_stamp->size = end; // what was really there to read
    m_recentFrom = std::min(r.hashFrom, end);
    m_recentHash = r.hash;
    m_skipping = r.skipping;
    m_skippedLines += qint64(r.longLines.size());
    m_longLines.insert(m_longLines.end(), r.longLines.begin(), r.longLines.end());
}

// Hands the lines of [pos, end) to the sink, never one longer than MaxLine: the sink sees at most
// a line's worth of bytes at a time, so a line without its end within them is a long one, and
// is skipped up to its line end. Returns where the bytes not taken begin; `data` holds the file's
// bytes from `offset` on.
qint64 FollowedFile::take(const char* data, qint64 offset, qint64 pos, qint64 end, Read& r, LineSink& sink)
{
    const auto at = [data, offset](qint64 position) { return data + (position - offset); };
    while (pos < end) {
        if (r.skipping) {
            const auto* lineEnd = static_cast<const char*>(std::memchr(at(pos), '\n', size_t(end - pos)));
            if (!lineEnd) {
                return end;
            }
            r.skipping = false;
            pos = offset + (lineEnd - data) + 1;
            continue;
        }
        const qint64 limit = std::min(end, pos + MaxLine + 1);
        const qint64 counted = offset + (sink.addLines(at(pos), at(limit)) - data);
        if (counted > pos) {
            pos = counted;
        } else if (limit - pos > MaxLine) {
            r.longLines.push_back(sink.lineCount() + m_skippedLines + qint64(r.longLines.size()) + 1);
            r.skipping = true;
            pos = limit;
        } else {
            return pos; // the last line, so far without its end
        }
    }
    return pos;
}

qint64 FollowedFile::preadSome(int fd, char* into, qint64 count, qint64 at)
{
    const ssize_t n = PosixFile::readSomeAt(fd, into, size_t(count), off_t(at));
    if (n < 0) {
        throw IoError::fromErrno(errno);
    }
    m_bytesRead += n;
    return n;
}

QString longLineReportText(qint64 line, const QString& file)
{
    return QStringLiteral("Zeile %1 der %2 ist zu lang und wird übergangen.").arg(line).arg(file);
}
