#pragma once

#include "core/TextCodec.h"
#include "core/log/LogLine.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <algorithm>

// The log's lines the slow and obvious way, to hold the fast readers against: lines end in LF,
// a CR before it belongs to the line end, a last line needs no line end, and a line that is empty
// or holds only ASCII blanks is no line.
inline QList<QByteArray> naiveLines(QByteArrayView bytes)
{
    QList<QByteArray> lines;
    for (QByteArray line : QByteArray(bytes.data(), bytes.size()).split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (!std::all_of(line.begin(), line.end(),
                         [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); })) {
            lines.append(line);
        }
    }
    return lines;
}

inline TLogEintrag naiveEntry(const QByteArray& line)
{
    return TLogEintrag::fromLine(decodeLine(line));
}
