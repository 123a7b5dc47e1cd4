#pragma once

#include "core/TextCodec.h"
#include "core/log/LogLine.h"

#include <QString>
#include <QStringDecoder>

#include <string_view>

// How the log table decodes the texts of a line's bytes (without the line end), only when asked.

// Field `column` by the reading rule: the comment is the rest after the fifth ";".
template <typename View> View nthField(View line, int column)
{
    for (int field = 0; field < column; ++field) {
        takeField(line);
    }
    return column < 5 ? takeField(line) : line;
}

// UTF-8 bytes from the middle of a text: a byte order mark here is a character, not a header.
inline QString decodeUtf8Field(std::string_view bytes)
{
    if (bytes.substr(0, 3) != "\xEF\xBB\xBF") {
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// A line that is not UTF-8 is decoded as a whole, then split.
inline QString fieldOfDecodedLine(std::string_view line, int column)
{
    const QString text = decodeLine(QByteArrayView(line.data(), qsizetype(line.size())));
    return nthField(QStringView(text), column).toString();
}
