/*
 * Converts a period's volume to and from its semicolon-separated line, refusing text whose byte
 * counts are not plain digits.
 */
#include "core/volume/VolumeLine.h"

#include "core/log/LogLine.h"

namespace {

std::optional<qint64> bytesOf(QStringView text)
{
    // Eighteen digits at most, so the largest value, 999999999999999999, fits a qint64 and the
    // conversion cannot overflow. Signs and blanks are refused too.
    if (text.isEmpty() || text.size() > 18 ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return std::nullopt;
    }
    return text.toLongLong();
}

} // namespace

QString VolumeLine::toLine() const
{
    return Datum + QLatin1Char(';') + Startzeit + QLatin1Char(';') + QString::number(volume.received) +
           QLatin1Char(';') + QString::number(volume.sent);
}

std::optional<VolumeLine> VolumeLine::fromLine(QStringView line)
{
    QStringView rest = line;
    VolumeLine v;
    v.Datum = takeField(rest).toString();
    v.Startzeit = takeField(rest).toString();
    const auto received = bytesOf(takeField(rest));
    // Takes all that is left: in "a;b;1;2;3" that is "2;3", refused for its semicolon.
    const auto sent = bytesOf(rest);
    if (!received || !sent) {
        return std::nullopt;
    }
    v.volume = {*received, *sent};
    return v;
}

QString badVolumeLineText(QStringView line)
{
    return QStringLiteral("'%1' ist keine gültige Zeile der Volumendatei").arg(line);
}
