#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// File operations with errno-accurate failures (IoError), each opening and closing its file.
namespace PosixFile {

bool exists(const QString& path);

// Appends `bytes` in one write; a missing file is made. On failure the file is cut back to its old
// length, so a full disk never leaves half a line behind. A link in the file's place is refused.
void append(const QString& path, const QByteArray& bytes);

enum class Access { Shared, OwnerOnly };

// Creates or replaces the file as a whole: a new temporary file beside it, under a random name, is
// written, flushed and renamed over it. A crash or a failure leaves either the old or the new
// contents, never a mixture. A link in the file's place is refused ("Dateizugriff verweigert").
void replace(const QString& path, const QByteArray& bytes, Access access = Access::Shared);

// Refuse: a link in the file's place is refused instead of followed.
enum class Links { Follow, Refuse };

QByteArray readAll(const QString& path, Links links = Links::Follow);
// The same into `into`: after a read error, what was read before it stays there.
void readInto(const QString& path, QByteArray& into);

// True when the file is gone afterwards (also when it never existed).
bool remove(const QString& path);

} // namespace PosixFile
