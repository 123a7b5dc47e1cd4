#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <sys/types.h>

// File operations with errno-accurate failures (IoError), each opening and closing its file.
namespace PosixFile {

bool exists(const QString& path);

// The user's own link in the file's place (one they or root made, in a folder no one else can write)
// leads to its target; any other link is refused ("Dateizugriff verweigert"): so no one else has
// a write go where they choose.

// Appends `bytes` in one write; a missing file is made. On failure the file is cut back to its old
// length, so a full disk never leaves half a line behind. Links as above.
void append(const QString& path, const QByteArray& bytes);

enum class Access { Shared, OwnerOnly };

// Creates or replaces the file as a whole: a new temporary file beside it, under a random name, is
// written, flushed and renamed over it. A crash or a failure leaves either the old or the new
// contents, never a mixture. Links as above: the user's own link stays and its target is replaced.
void replace(const QString& path, const QByteArray& bytes, Access access = Access::Shared);

// Refuse: a link in the file's place is refused unless it is the user's own (as above).
enum class Links { Follow, Refuse };

QByteArray readAll(const QString& path, Links links = Links::Follow);
// The same into `into`: after a read error, what was read before it stays there.
void readInto(const QString& path, QByteArray& into);
// What the file holds from byte `from` on, for a reader that follows a growing file.
QByteArray readFromOffset(const QString& path, qint64 from);

// True when the file is gone afterwards (also when it never existed).
bool remove(const QString& path);

// read(2), pread(2) and write(2) on a descriptor the caller holds, taken up again where a signal
// interrupted them (EINTR) and otherwise as they are: -1 with errno on failure.
ssize_t readSome(int fd, void* into, size_t count);
ssize_t readSomeAt(int fd, void* into, size_t count, off_t at);
// All of `bytes`, in as many writes as it takes: false with errno set where one fails (ENOSPC for
// one that takes nothing).
bool writeAll(int fd, QByteArrayView bytes);

} // namespace PosixFile
