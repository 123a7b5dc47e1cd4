#pragma once

#include <QByteArray>
#include <QString>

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

    explicit FollowedFile(const QString& path);

    // Brings `sink` up to the file as it is now; no file is an empty one. Throws IoError (named
    // after the path); the sink is then cleared and the next look reads the file from its start.
    // True when what the sink holds may have changed.
    bool follow(LineSink& sink, qint64 nowNs);
    // The numbers (from 1) of the lines longer than MaxLine met since the last call.
    std::vector<qint64> takeLongLines() { return std::exchange(m_longLines, {}); }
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

    bool read(int fd, const Stamp& now, LineSink& sink, qint64 nowNs);
    bool readAppended(int fd, const Stamp& now, LineSink& sink);
    bool recentTailUnchanged(int fd);
    bool stream(int fd, Read& read, LineSink& sink);
    qint64 take(const char* data, qint64 offset, qint64 pos, qint64 end, Read& read, LineSink& sink);
    qint64 preadSome(int fd, char* into, qint64 count, qint64 at);
    void forget(LineSink& sink);

    const QByteArray m_path;
    std::optional<Stamp> m_stamp; // of what the sink holds; none while there is no file
    bool m_trusted = false;
    qint64 m_committedEnd = 0; // just after the last line end read
    QByteArray m_head;         // the first bytes read
    QByteArray m_tail;         // the last bytes read, ending at m_stamp->size
    qint64 m_recentFrom = 0;   // where the recent tail of an untrusted read begins
    quint64 m_recentHash = 0;  // of the bytes from there to m_stamp->size
    bool m_skipping = false;   // inside a line longer than MaxLine
    qint64 m_skippedLines = 0; // those lines, since the sink was cleared
    std::vector<qint64> m_longLines;
    qint64 m_bytesRead = 0;
};

// The report of a line longer than FollowedFile::MaxLine; `file` as in badLinesReportText().
QString longLineReportText(qint64 line, const QString& file);
