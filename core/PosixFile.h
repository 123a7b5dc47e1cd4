#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// File operations with errno-accurate failures (IoError), each opening and closing its file.
namespace PosixFile {

bool exists(const QString& path);

// Appends `bytes` in one write. On failure the file is cut back to its old length, so a full
// disk never leaves half a line behind.
void append(const QString& path, const QByteArray& bytes);

enum class Access { Shared, OwnerOnly };

// Replaces the file as a whole: a temporary file beside it is written, flushed and renamed over
// it. A crash or a failure leaves either the old or the new contents, never a mixture.
void replace(const QString& path, const QByteArray& bytes, Access access = Access::Shared);

QByteArray readAll(const QString& path);
// The same into `into`: after a read error, what was read before it stays there.
void readInto(const QString& path, QByteArray& into);

// True when the file is gone afterwards (also when it never existed).
bool remove(const QString& path);

} // namespace PosixFile
