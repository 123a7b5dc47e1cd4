#pragma once

#include "core/NumericDateFormat.h"
#include "core/TextCodec.h"
#include "core/TextConversions.h"
#include "core/volume/Volume.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <map>
#include <optional>

// The volume file read the slow and obvious way, as it was read before it was followed: lines end
// in LF, a CR before it belongs to the line end, a last line needs no line end, a line of ASCII
// blanks is no line. A line is Datum;Startzeit;Empfangen;Gesendet with the counts 1 to 18
// decimal digits and a Datum that the numeric reading or else the text conversion takes; any
// other line is bad. A line longer than `maxLine` bytes (its CR included) counts nowhere.
struct NaiveVolume
{
    std::map<qint64, Volume> days; // by Julian day
    QList<QByteArray> bad;
    qsizetype longLines = 0;
};

inline std::optional<qint64> naiveBytes(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 18) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

inline NaiveVolume naiveVolume(QByteArrayView bytes, const QString& dateFormat, qsizetype maxLine)
{
    NaiveVolume result;
    const NumericDateFormat numeric(dateFormat);
    for (QByteArray line : QByteArray(bytes.data(), bytes.size()).split('\n')) {
        if (line.size() > maxLine) {
            ++result.longLines;
            continue;
        }
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (line.trimmed().isEmpty()) {
            continue;
        }
        const QList<QByteArray> fields = line.split(';');
        std::optional<qint64> day;
        if (fields.size() == 4) {
            const QByteArray& datum = fields[0];
            if (const auto reading =
                    numeric.read(std::string_view(datum.constData(), size_t(datum.size())))) {
                day = reading->julianDay;
            } else if (const auto date = tryParseDate(decodeLine(datum), dateFormat)) {
                day = date->toJulianDay();
            }
        }
        const auto received = fields.size() == 4 ? naiveBytes(fields[2]) : std::nullopt;
        const auto sent = fields.size() == 4 ? naiveBytes(fields[3]) : std::nullopt;
        if (!day || !received || !sent) {
            result.bad.append(line);
            continue;
        }
        result.days[*day] += Volume{*received, *sent};
    }
    return result;
}
