#pragma once

#include "core/LogLine.h"
#include "core/TextCodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The log's lines the slow and obvious way, to hold the fast readers against: lines end in LF,
// a CR before it belongs to the line end, a last line needs no line end, and an empty file is one
// empty line.
inline QList<QByteArray> naiveLines(QByteArrayView bytes)
{
    QList<QByteArray> lines = QByteArray(bytes.data(), bytes.size()).split('\n');
    if (lines.size() > 1 && lines.back().isEmpty()) {
        lines.removeLast();
    }
    for (QByteArray& line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    return lines;
}

inline TLogEintrag naiveEntry(const QByteArray& line)
{
    return TLogEintrag::fromLine(decodeLine(line));
}
