#include "core/log/LogTotals.h"

#include "core/ErrorReport.h"
#include "core/Errors.h"
#include "core/PosixFile.h"
#include "core/UniqueFd.h"
#include "core/log/TotalsByDate.h"

#include <QFile>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The bytes kept from both ends of what was read, to tell an appended file from a rewritten one.
constexpr qint64 WindowSize = 4096;
constexpr qint64 ChunkSize = qint64(1) << 18;
// A file stamped this close to a read may change again without a new stamp (timestamps have the
// granularity of the kernel tick, two seconds on FAT); such a read is not trusted as current.
constexpr qint64 RacyNs = 2'000'000'000;

qint64 nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// What identifies the contents of the file that were read.
struct Stamp
{
    dev_t dev = 0;
    ino_t ino = 0;
    qint64 size = 0;
    qint64 mtime = 0;
    qint64 ctime = 0; // no one can set it, so a restored mtime does not hide a write

    static Stamp of(const struct stat& st)
    {
        return {st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
    }
    bool operator==(const Stamp&) const = default;
};

qint64 preadSome(int fd, char* into, qint64 count, qint64 at)
{
    const ssize_t n = PosixFile::readSomeAt(fd, into, size_t(count), off_t(at));
    if (n < 0) {
        throw IoError::fromErrno(errno);
    }
    return n;
}

} // namespace

struct LogTotals::Cache
{
    explicit Cache(const QString& dateFormat) : byDate(dateFormat) {}

    void forget()
    {
        byDate.clear();
        stamp.reset();
        committedEnd = 0;
        head.clear();
        tail.clear();
        dirty = true;
    }
    void read(int fd, const struct stat& st, qint64 startedNs);
    std::optional<qint64> readAppended(int fd, const Stamp& now);
    std::optional<qint64> stream(int fd, qint64 from, qint64 to, qint64 parseFrom, qint64 expectAt,
                                 const QByteArray& expect);

    TotalsByDate byDate;
    std::optional<Stamp> stamp; // of what the byDate holds; none while there is no file
    bool trusted = false;
    qint64 committedEnd = 0; // just after the last line end read
    QByteArray head;         // the first bytes read
    QByteArray tail;         // the last bytes read, ending at stamp->size
    bool dirty = true;
    QDate sumsDate;
    TotalsByDate::Seconds seconds;
    QSet<QByteArray> reported;
};

void LogTotals::Cache::read(int fd, const struct stat& st, qint64 startedNs)
{
    Stamp now = Stamp::of(st);
    std::optional<qint64> end = stamp ? readAppended(fd, now) : std::nullopt;
    if (!end) {
        forget();
        end = stream(fd, 0, now.size, 0, 0, {});
    }
    now.size = *end; // what was really there to read
    stamp = now;
    trusted = std::max(now.mtime, now.ctime) < startedNs - RacyNs;
    dirty = true;
}

// An in-place edit that keeps both ends of the old contents, followed by an append, is taken for a
// pure append; every other change reads the file again.
std::optional<qint64> LogTotals::Cache::readAppended(int fd, const Stamp& now)
{
    const Stamp& old = *stamp;
    if (now.dev != old.dev || now.ino != old.ino || now.size <= old.size || now.mtime < old.mtime ||
        now.ctime < old.ctime) {
        return std::nullopt;
    }
    QByteArray first(head.size(), Qt::Uninitialized);
    if (preadSome(fd, first.data(), first.size(), 0) != first.size() || first != head) {
        return std::nullopt;
    }
    const qint64 tailAt = old.size - tail.size();
    const QByteArray expectedTail = tail; // stream() replaces `tail`
    return stream(fd, std::min(committedEnd, tailAt), now.size, committedEnd, tailAt, expectedTail);
}

// Reads [from, to) in chunks and counts the lines that start at `parseFrom` or later; returns
// where the bytes ended. The bytes `expect` must be found at `expectAt` before anything past them
// is counted.
std::optional<qint64> LogTotals::Cache::stream(int fd, qint64 from, qint64 to, qint64 parseFrom,
                                               qint64 expectAt, const QByteArray& expect)
{
    std::vector<char> buffer(size_t(std::min(ChunkSize, to - from) + WindowSize));
    qint64 bufOff = from, bufLen = 0, pos = parseFrom;
    bool checked = expect.isEmpty();
    while (bufOff + bufLen < to) {
        if (qint64(buffer.size()) - bufLen < ChunkSize / 2 && qint64(buffer.size()) < to - bufOff) {
            buffer.resize(size_t(bufLen + ChunkSize)); // a line longer than a chunk
        }
        const qint64 n =
            preadSome(fd, buffer.data() + bufLen,
                      std::min(qint64(buffer.size()) - bufLen, to - bufOff - bufLen), bufOff + bufLen);
        if (n == 0) {
            break; // cut short while we read; the next look sees a new stamp
        }
        if (bufOff == 0 && bufLen == 0) {
            head = QByteArray(buffer.data(), qsizetype(std::min(n, WindowSize)));
        }
        bufLen += n;
        const qint64 bufEnd = bufOff + bufLen;
        if (!checked && bufEnd >= expectAt + expect.size()) {
            if (std::memcmp(buffer.data() + (expectAt - bufOff), expect.constData(), expect.size()) != 0) {
                return std::nullopt;
            }
            checked = true;
        }
        const char* const counted = byDate.addLines(buffer.data() + (pos - bufOff), buffer.data() + bufLen);
        pos = bufOff + (counted - buffer.data());
        const qint64 keep = std::min(pos, std::max(bufOff, bufEnd - WindowSize));
        std::memmove(buffer.data(), buffer.data() + (keep - bufOff), size_t(bufEnd - keep));
        bufLen = bufEnd - keep;
        bufOff = keep;
    }
    if (!checked) {
        return std::nullopt;
    }
    const qint64 end = bufOff + bufLen;
    std::string_view rest(buffer.data() + (pos - bufOff), size_t(end - pos));
    if (!rest.empty() && rest.back() == '\r') {
        rest.remove_suffix(1);
    }
    // The last line while it has no line end yet.
    if (end > pos) {
        byDate.setPending(rest);
    } else {
        byDate.clearPending();
    }
    committedEnd = pos;
    tail = QByteArray(buffer.data() + bufLen - std::min(bufLen, WindowSize),
                      qsizetype(std::min(bufLen, WindowSize)));
    return end;
}

LogTotals::LogTotals(const QString& logPath, const Clock& clock, MessageDisplay& messages, QString dateFormat)
    : m_path(QFile::encodeName(logPath)), m_clock(clock), m_messages(messages),
      m_dateFormat(std::move(dateFormat)), m_cache(std::make_unique<Cache>(m_dateFormat))
{}

LogTotals::~LogTotals() = default;

DateTime LogTotals::sum_today()
{
    return sums().today;
}

DateTime LogTotals::sum_month()
{
    return sums().month;
}

DateTime LogTotals::sum_total()
{
    return sums().total;
}

LogTotals::Sums LogTotals::sums()
{
    const QDateTime now = m_clock.now();
    refresh(now);
    Cache& c = *m_cache;
    if (c.dirty || now.date() != c.sumsDate) {
        c.seconds = c.byDate.sums(now.date());
        c.sumsDate = now.date();
        c.dirty = false;
    }
    const Sums result{fromSeconds(c.seconds.today), fromSeconds(c.seconds.month),
                      fromSeconds(c.seconds.total)};
    report();
    return result;
}

std::vector<TotalsByDate::Amount> LogTotals::amounts(const std::vector<Span>& spans)
{
    refresh(m_clock.now());
    std::vector<TotalsByDate::Amount> result;
    result.reserve(spans.size());
    for (const Span& span : spans) {
        result.push_back(m_cache->byDate.between(span.first, span.second));
    }
    report();
    return result;
}

void LogTotals::refresh(const QDateTime& now)
{
    Cache& c = *m_cache;
    const QString path = QFile::decodeName(m_path);
    struct stat st;
    if (::stat(m_path.constData(), &st) != 0) {
        if (errno != ENOENT) {
            throw IoError::fromErrno(errno, path);
        }
        c.forget();
        return;
    }
    if (c.stamp && c.trusted && *c.stamp == Stamp::of(st)) {
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        c.forget();
        throw IoError::notRegular(path);
    }
    // Without blocking: a FIFO put in the log's place between the stat and here must not hang us.
    const int fd = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT) {
            throw IoError::fromErrno(errno, path);
        }
        c.forget();
        return;
    }
    const UniqueFd file(fd);
    try {
        if (::fstat(fd, &st) != 0) {
            throw IoError::fromErrno(errno, path);
        }
        if (!S_ISREG(st.st_mode)) {
            throw IoError::notRegular(path);
        }
        c.read(fd, st, now.toMSecsSinceEpoch() * 1'000'000);
    } catch (const IoError& e) {
        c.forget();
        throw e.about(path);
    }
}

// The box comes last, when the cache is whole again. Lines already told of are not told again.
void LogTotals::report()
{
    Cache& c = *m_cache;
    QString first;
    qsizetype more = 0;
    for (const QByteArray& line : c.byDate.takeBadLines()) {
        if (c.reported.contains(line)) {
            continue;
        }
        c.reported.insert(line);
        const QString text = c.byDate.badLineText(std::string_view(line.constData(), line.size()));
        if (text.isEmpty()) {
            continue;
        }
        if (first.isEmpty()) {
            first = text;
        } else {
            ++more;
        }
    }
    if (!first.isEmpty()) {
        m_messages.error(badLinesReportText(first, more));
    }
}
