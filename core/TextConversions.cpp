/*
 * Writes dates, times of day and durations as text and reads dates and durations back. The try
 * functions do the reading and give nullopt on failure; the parse functions wrap them and raise a
 * ConvertError that quotes the text through quotedValue(). A date is tried in the given format and
 * then in WrittenDateFormat, each first exactly and then relaxed, while durations are left to
 * ClockText::seconds().
 */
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

} // namespace

QString dateFormatFor(const QLocale& locale)
{
    if (locale.language() == QLocale::C) {
        return WrittenDateFormat;
    }
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // The lookarounds let only a whole run of one to three y match: "dd.MM.yy" becomes
    // "dd.MM.yyyy", while an existing "yyyy" stays as it is. Without them part of "yyyy" would
    // match and the year would grow.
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
    return dateText(dateOf(moment), format);
}

QString timeText(DateTime moment)
{
    return toQDateTime(moment).time().toString(QStringLiteral("HH:mm:ss"));
}

// Written digit by digit: the clock texts are made every second, and QString::arg would cost
// more than all else a tick does.
QString durationTextSeconds(qint64 seconds)
{
    const bool negative = seconds < 0;
    // Negated as unsigned, because the magnitude of the smallest qint64 does not fit a qint64.
    const quint64 s = negative ? 0 - quint64(seconds) : quint64(seconds);
    // Filled from the back, seconds first. The longest text has a sign, 16 hour digits and
    // ":MM:SS", 23 characters in all, so 32 are enough.
    char text[32];
    char* end = text + sizeof text;
    char* p = end;
    const auto twoDigits = [&p](quint64 v) {
        *--p = char('0' + v % 10);
        *--p = char('0' + v / 10);
    };
    twoDigits(s % 60);
    *--p = ':';
    twoDigits((s / 60) % 60);
    *--p = ':';
    quint64 hours = s / 3600;
    int digits = 0;
    // Runs at least once, so zero hours still give a digit; the padding below makes it two. 3725
    // seconds read "01:02:05".
    do {
        *--p = char('0' + hours % 10);
        hours /= 10;
        ++digits;
    } while (hours > 0);
    if (digits < 2) {
        *--p = '0';
    }
    if (negative) {
        *--p = '-';
    }
    return QString::fromLatin1(p, end - p);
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

std::optional<qint64> tryParseSeconds(QStringView text)
{
    text = text.trimmed();
    // A valid duration is never negative, so -1 can stand for a text that is none; nine hour
    // digits at most keep the result far inside qint64.
    const qint64 seconds = ClockText::seconds(text.data(), text.size());
    if (seconds < 0) {
        return std::nullopt;
    }
    return seconds;
}

QDate parseDate(QStringView text, const QString& format)
{
    if (const auto date = tryParseDate(text, format)) {
        return *date;
    }
    throw ConvertError(QStringLiteral("'%1' ist kein gültiges Datum").arg(quotedValue(text)));
}

qint64 parseSeconds(QStringView text)
{
    if (const auto seconds = tryParseSeconds(text)) {
        return *seconds;
    }
    throw ConvertError(QStringLiteral("'%1' ist keine gültige Uhrzeit").arg(quotedValue(text)));
}

QString conversionErrorText(QStringView datum, QStringView dauer, const QString& format)
{
    try {
        // The parsed values are dropped; only the first exception matters, so with both fields bad
        // the date's text is returned.
        parseDate(datum, format);
        parseSeconds(dauer);
    } catch (const ConvertError& e) {
        return e.text();
    }
    return {};
}

DateTime parseTime(QStringView text)
{
    return fromSeconds(parseSeconds(text));
}

QString quotedValue(QStringView value)
{
    if (value.size() <= QuotedValueLength) {
        return value.toString();
    }
    // One place is kept for the "…": 65 characters become 63 and the ellipsis, 64 in all, or one
    // fewer where a surrogate pair would be split.
    qsizetype cut = QuotedValueLength - 1;
    // Never between the two halves of a character outside the BMP.
    if (value.at(cut - 1).isHighSurrogate()) {
        --cut;
    }
    return value.left(cut).toString() + QChar(0x2026);
}
