#pragma once

#include <QByteArray>
#include <QString>

// Files are written in UTF-8. A line that is not valid UTF-8 comes from an older system and is
// read as Windows-1252, so "DFÜ" survives either way.
QString decodeLine(QByteArrayView bytes);
QByteArray encodeLine(const QString& text);
