#pragma once

#include "core/MessageDisplay.h"
#include "core/TextCodec.h"
#include "core/TextConversions.h"
#include "core/log/LogLine.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>

#include <chrono>
#include <thread>

inline const QString BenchDateFormat = QStringLiteral("dd.MM.yyyy");

// Logs and what a benchmark needs around them.

// Three periods a day, the last ones today, in the log's own format.
inline QByteArray logLines(qint64 lines, const QDate& today)
{
    QByteArray out;
    out.reserve(lines * 60);
    QDate day;
    QByteArray dayText, weekday;
    for (qint64 i = 0; i < lines; ++i) {
        const QDate d = today.addDays(-(lines - 1 - i) / 3);
        if (d != day) {
            day = d;
            dayText = dateText(d, BenchDateFormat).toLatin1();
            weekday = weekdayAbbreviation(d).left(3).toLatin1();
        }
        const qint64 start = 8 * 3600 + (i % 3) * 4 * 3600;
        const qint64 duration = 60 + (i * 7919) % 10800;
        const QString comment = i % 4 == 0 ? QStringLiteral("manuell") : QStringLiteral("DFÜ: Provider");
        out += weekday + ';' + dayText + ';' + durationTextSeconds(start).toLatin1() + ';' +
               durationTextSeconds(start + duration).toLatin1() + ';' +
               durationTextSeconds(duration).toLatin1() + ';' + encodeLine(comment) + "\r\n";
    }
    return out;
}

// The volume file's line of each of those periods, paired by Datum and Startzeit.
inline QByteArray volumeLines(qint64 lines, const QDate& today)
{
    QByteArray out;
    out.reserve(lines * 40);
    for (qint64 i = 0; i < lines; ++i) {
        const QDate d = today.addDays(-(lines - 1 - i) / 3);
        const qint64 start = 8 * 3600 + (i % 3) * 4 * 3600;
        out += dateText(d, BenchDateFormat).toLatin1() + ';' + durationTextSeconds(start).toLatin1() + ';' +
               QByteArray::number((i * 104729) % 900'000'000) + ';' +
               QByteArray::number((i * 7919) % 90'000'000) + "\r\n";
    }
    return out;
}

class CountingMessages : public MessageDisplay
{
public:
    void message(const QString&) override { ++count; }
    void error(const QString&) override { ++count; }
    int count = 0;
};

// Waits until the file's stamp is old enough for the cache to trust a read of it.
inline void letStampAge(const QString& path)
{
    const QDateTime changed = QFileInfo(path).metadataChangeTime();
    const qint64 waitMs = 2100 - changed.msecsTo(QDateTime::currentDateTime());
    if (waitMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    }
}
