#pragma once

#include <QByteArray>

// Standard output, written whole and at once: false once the reader is gone (EPIPE).
namespace Output {

bool writeLine(const QByteArray& line);
// Whether the reader of a pipe on standard output has closed it, without writing.
bool readerGone();

} // namespace Output
