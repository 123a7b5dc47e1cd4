#include "core/TextConversions.h"

#include "core/Errors.h"

#include <QRegularExpression>

namespace {

// "d.M.yyyy" reads both "1.4.2005" and "01.04.2005".
QString relaxed(QString format)
{
    format.replace(QLatin1String("dd"), QLatin1String("d"));
    format.replace(QLatin1String("MM"), QLatin1String("M"));
    return format;
}

int digit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : -1;
}

} // namespace

QString dateFormatFor(const QLocale& locale)
{
    if (locale.language() == QLocale::C) {
        return WrittenDateFormat;
    }
    QString format = locale.dateFormat(QLocale::ShortFormat);
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)y{1,3}(?!y)"));
    format.replace(shortYear, QStringLiteral("yyyy"));
    return format;
}

const QString& systemDateFormat()
{
    static const QString format = dateFormatFor(QLocale::system());
    return format;
}

QString dateText(const QDate& date, const QString& format)
{
    return date.toString(format);
}

QString dateText(DateTime moment, const QString& format)
{
    return dateText(toQDateTime(moment).date(), format);
}

QString timeText(DateTime moment)
{
    return toQDateTime(moment).time().toString(QStringLiteral("HH:mm:ss"));
}

QString durationTextSeconds(qint64 seconds)
{
    const bool negative = seconds < 0;
    const qint64 s = negative ? -seconds : seconds;
    const QString text = QStringLiteral("%1:%2:%3")
                             .arg(s / 3600, 2, 10, QLatin1Char('0'))
                             .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
                             .arg(s % 60, 2, 10, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + text : text;
}

QString durationText(DateTime duration)
{
    return durationTextSeconds(toSeconds(duration));
}

namespace {

QDate dateIn(const QString& text, const QString& format)
{
    const QDate date = QDate::fromString(text, format);
    return date.isValid() ? date : QDate::fromString(text, relaxed(format));
}

} // namespace

std::optional<QDate> tryParseDate(QStringView text, const QString& format)
{
    const QString trimmed = text.trimmed().toString();
    QDate date = dateIn(trimmed, format);
    // Lines the program wrote before the desktop's locale changed.
    if (!date.isValid() && format != WrittenDateFormat) {
        date = dateIn(trimmed, WrittenDateFormat);
    }
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date;
}

// H:MM:SS with any number of hour digits (at least one) and minutes and seconds below 60.
std::optional<qint64> tryParseSeconds(QStringView text)
{
    text = text.trimmed();
    const qsizetype firstColon = text.indexOf(QLatin1Char(':'));
    if (firstColon < 1 || firstColon > 9 || text.size() != firstColon + 6 ||
        text[firstColon + 3] != QLatin1Char(':')) {
        return std::nullopt;
    }
    qint64 hours = 0;
    for (qsizetype i = 0; i < firstColon; ++i) {
        const int d = digit(text[i]);
        if (d < 0) {
            return std::nullopt;
        }
        hours = hours * 10 + d;
    }
    const int m1 = digit(text[firstColon + 1]), m2 = digit(text[firstColon + 2]);
    const int s1 = digit(text[firstColon + 4]), s2 = digit(text[firstColon + 5]);
    if (m1 < 0 || m2 < 0 || s1 < 0 || s2 < 0 || m1 > 5 || s1 > 5) {
        return std::nullopt;
    }
    return hours * 3600 + (m1 * 10 + m2) * 60 + s1 * 10 + s2;
}

QDate parseDate(QStringView text, const QString& format)
{
    if (const auto date = tryParseDate(text, format)) {
        return *date;
    }
    throw ConvertError(QStringLiteral("'%1' ist kein gültiges Datum").arg(text));
}

qint64 parseSeconds(QStringView text)
{
    if (const auto seconds = tryParseSeconds(text)) {
        return *seconds;
    }
    throw ConvertError(QStringLiteral("'%1' ist keine gültige Uhrzeit").arg(text));
}

DateTime parseTime(QStringView text)
{
    return fromSeconds(parseSeconds(text));
}
