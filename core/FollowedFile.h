#pragma once

#include "core/Errors.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

// Where a followed file's lines go, as they are read.
class LineSink
{
public:
    virtual ~LineSink() = default;
    // The file is read again from its start.
    virtual void clear() = 0;
    // Counts the complete lines of [p, end) (ending in LF or CR LF); returns where the first line
    // without a line end starts.
    virtual const char* addLines(const char* p, const char* end) = 0;
    // The lines addLines() took since clear().
    virtual qint64 lineCount() const = 0;
    // The last line while it has no line end yet (without a CR at its end): counted, but replaced
    // by the next one set.
    virtual void setPending(std::string_view line) = 0;
    virtual void clearPending() = 0;
};

// An append-only file (the log, the volume file) followed by one stat() while it is unchanged
// and by reading only the bytes appended when it grew; anything else reads it again from the start.
//
// What a stamp cannot tell:
// - An in-place edit that keeps the first and the last 4 KiB of what was read, followed by an
//   append before the next look, is taken for a plain append. This is a limit; the program itself
//   only appends.
// - A change within the same timestamp tick as a read keeps the stamp. So a read of a file stamped
//   less than two seconds before the given now is not trusted: at the next look the recent tail
//   it read (what that read appended, or the last 64 KiB of a whole read) is read again and
//   compared, never what was settled before. This needs the file's timestamps to come from the
//   same clock (a local file system).
//
// A line longer than MaxLine is skipped in bounded memory; its number is handed out once.
class FollowedFile
{
public:
    static constexpr qint64 MaxLine = 64 * 1024;
    static constexpr qint64 Whole = std::numeric_limits<qint64>::max();
    // A slice that holds the GUI thread a few milliseconds.
    static constexpr qint64 GuiSlice = qint64(8) << 20;

    enum class Change {
        None,       // the sinks hold what they held
        Appended,   // `current` took the new lines
        Replaced,   // `fresh` holds the file now: it takes the place of `current`
        Unfinished, // `fresh` is being filled: follow again to go on, `current` stays as it was
    };

    explicit FollowedFile(const QString& path);
    ~FollowedFile();
    FollowedFile(const FollowedFile&) = delete;
    FollowedFile& operator=(const FollowedFile&) = delete;

    // Brings the lines up to the file as it is now; no file is an empty one. New lines go to
    // `current`; a file read from its start goes to `fresh` (cleared first), `sliceBytes` of it
    // at a time, so that whoever shows `current` meanwhile shows a whole reading. Throws IoError
    // (named after the path), also for memory that could not be had; `fresh` is then cleared
    // and the next look reads the file from its start.
    // `nowNs` is asked only when the file changed: a clock's now costs more than the stat.
    using Now = std::function<qint64()>;
    Change follow(LineSink& current, LineSink& fresh, const Now& nowNs, qint64 sliceBytes = Whole);
    // The numbers (from 1) of the lines longer than MaxLine met since the last call.
    std::vector<qint64> takeLongLines() { return std::exchange(m_longLines, {}); }
    // Whether a reading from the start waits for its next slice.
    bool reading() const { return m_reading != nullptr; }
    // The bytes read from the file so far.
    qint64 bytesRead() const { return m_bytesRead; }

private:
    struct Stamp
    {
        dev_t dev = 0;
        ino_t ino = 0;
        qint64 size = 0;
        qint64 mtime = 0;
        qint64 ctime = 0; // no one can set it, so a restored mtime does not hide a write
        bool operator==(const Stamp&) const = default;
    };
    struct Read;
    enum class Step {
        Done,
        Failed,
        More,
    };

    Change look(LineSink& current, LineSink& fresh, const Now& nowNs, qint64 sliceBytes);
    Change continueWhole(LineSink& fresh, qint64 sliceBytes);
    bool readAppended(int fd, const Stamp& now, LineSink& sink);
    bool recentTailUnchanged(int fd);
    Step stream(int fd, Read& read, LineSink& sink, qint64 sliceBytes);
    void finish(Read& read, LineSink& sink);
    qint64 take(const char* data, qint64 offset, qint64 pos, qint64 end, Read& read, LineSink& sink);
    qint64 preadSome(int fd, char* into, qint64 count, qint64 at);
    void forget();

    const QString m_name;
    const QByteArray m_path;
    std::optional<Stamp> m_stamp; // of what `current` holds; none while there is no file
    bool m_trusted = false;
    bool m_missing = false;    // the last look found no file and emptied the sinks for it
    qint64 m_committedEnd = 0; // just after the last line end read
    QByteArray m_head;         // the first bytes read
    QByteArray m_tail;         // the last bytes read, ending at m_stamp->size
    qint64 m_recentFrom = 0;   // where the recent tail of an untrusted read begins
    quint64 m_recentHash = 0;  // of the bytes from there to m_stamp->size
    bool m_skipping = false;   // inside a line longer than MaxLine
    qint64 m_skippedLines = 0; // those lines, since the file was read from its start
    std::vector<qint64> m_longLines;
    qint64 m_bytesRead = 0;
    std::unique_ptr<Read> m_reading; // a whole read between its slices
};

// A followed file and the sinks it fills: the one shown, and a reading from the start that takes
// its place once whole. With slices, such a reading goes on between the event loop's turns, so
// that no look holds the thread for long; the shown sink meanwhile holds the last whole reading.
template <typename Sink> class Follower
{
public:
    template <typename... SinkArgs>
    explicit Follower(const QString& path, const SinkArgs&... sinkArgs)
        : m_file(path), m_current(std::make_unique<Sink>(sinkArgs...)),
          m_fresh(std::make_unique<Sink>(sinkArgs...))
    {}

    // A whole reading in slices of this many bytes (FollowedFile::Whole: at once).
    void setSliceBytes(qint64 bytes) { m_sliceBytes = bytes; }
    // True when what current() holds may have changed. Throws what reading throws, also a failure
    // of a slice read between looks.
    bool follow(const FollowedFile::Now& nowNs)
    {
        if (m_failed) {
            throw *std::exchange(m_failed, std::nullopt);
        }
        took(m_file.follow(*m_current, *m_fresh, nowNs, m_sliceBytes));
        return std::exchange(m_changed, false);
    }
    Sink& current() { return *m_current; }
    FollowedFile& file() { return m_file; }

private:
    void took(FollowedFile::Change change)
    {
        switch (change) {
        case FollowedFile::Change::None:
            break;
        case FollowedFile::Change::Appended:
            m_changed = true;
            break;
        case FollowedFile::Change::Replaced:
            std::swap(m_current, m_fresh);
            m_fresh->clear();
            m_changed = true;
            break;
        case FollowedFile::Change::Unfinished:
            goOnLater();
            break;
        }
    }
    void goOnLater()
    {
        if (m_goingOn) {
            return;
        }
        m_goingOn = true;
        QTimer::singleShot(0, &m_context, [this] {
            m_goingOn = false;
            if (!m_file.reading()) {
                return; // a look finished it
            }
            try {
                took(m_file.follow(
                    *m_current, *m_fresh, [] { return qint64(0); }, m_sliceBytes));
            } catch (const IoError& e) {
                m_failed = e;
            }
        });
    }

    FollowedFile m_file;
    std::unique_ptr<Sink> m_current, m_fresh;
    qint64 m_sliceBytes = FollowedFile::Whole;
    std::optional<IoError> m_failed;
    bool m_goingOn = false;
    bool m_changed = false; // since follow() last said so
    QObject m_context;      // ends the slices still to come with the follower
};

// The report of a line longer than FollowedFile::MaxLine; `file` as in badLinesReportText().
QString longLineReportText(qint64 line, const QString& file);
