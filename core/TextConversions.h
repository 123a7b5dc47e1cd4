#pragma once

#include "core/DateTime.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>
#include <string_view>

// The date form the program writes under German regional settings and the C locale.
inline const QString WrittenDateFormat = QStringLiteral("dd.MM.yyyy");

namespace ClockText {

// 0 to 9 for a digit, 10 for ':', more for anything else.
inline unsigned digitOf(char c)
{
    return unsigned(static_cast<unsigned char>(c)) - '0';
}
inline unsigned digitOf(QChar c)
{
    return unsigned(c.unicode()) - '0';
}
inline constexpr unsigned Colon = ':' - '0';

// "H:MM:SS" with one to nine hour digits and minutes and seconds below 60, with nothing around
// it: the one reading of a duration, for text and for the log's bytes alike. -1 when it is none.
template <typename Char> qint64 seconds(const Char* text, qsizetype size)
{
    qint64 hours = 0;
    qsizetype colon = 0;
    for (; colon < size && colon < 10 && digitOf(text[colon]) <= 9; ++colon) {
        hours = hours * 10 + digitOf(text[colon]);
    }
    if (colon < 1 || colon > 9 || size != colon + 6 || digitOf(text[colon]) != Colon ||
        digitOf(text[colon + 3]) != Colon) {
        return -1;
    }
    const unsigned m1 = digitOf(text[colon + 1]), m2 = digitOf(text[colon + 2]);
    const unsigned s1 = digitOf(text[colon + 4]), s2 = digitOf(text[colon + 5]);
    if (m1 > 5 || m2 > 9 || s1 > 5 || s2 > 9) {
        return -1;
    }
    return hours * 3600 + (m1 * 10 + m2) * 60 + s1 * 10 + s2;
}

// The same from a field of the log's bytes, ASCII blanks around it allowed as the conversion of
// the decoded text allows them. -1 also for any other text: a byte past ASCII needs that conversion.
inline qint64 fieldSeconds(std::string_view field)
{
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!field.empty() && blank(field.front())) {
        field.remove_prefix(1);
    }
    while (!field.empty() && blank(field.back())) {
        field.remove_suffix(1);
    }
    return seconds(field.data(), qsizetype(field.size()));
}

} // namespace ClockText

// The regional short date format with a four-digit year; German dd.MM.yyyy under the C locale.
QString dateFormatFor(const QLocale& locale);
// The user's format, taken once from the system locale.
const QString& systemDateFormat();

QString dateText(DateTime moment, const QString& format = systemDateFormat());
QString dateText(const QDate& date, const QString& format = systemDateFormat());
// The time of day of a moment, 24-hour with seconds: "20:15:02".
QString timeText(DateTime moment);
// A duration with its full hours, so 25 hours read "25:00:00" rather than wrapping to "01:00:00".
QString durationText(DateTime duration);
QString durationTextSeconds(qint64 seconds);

// The inverses. Both accept what the writers produce; the date also takes a one-digit day or month,
// and the dd.MM.yyyy form when `format` does not fit; the time also hours past 23. The throwing forms raise
// ConvertError with the German text.
std::optional<QDate> tryParseDate(QStringView text, const QString& format = systemDateFormat());
std::optional<qint64> tryParseSeconds(QStringView text);
QDate parseDate(QStringView text, const QString& format = systemDateFormat());
DateTime parseTime(QStringView text);
qint64 parseSeconds(QStringView text);

// The error a log line's `Datum` and `Dauer` raise, the date first, as the standard error report
// shows it before its full stop; empty when both convert.
QString conversionErrorText(QStringView datum, QStringView dauer, const QString& format = systemDateFormat());

// A value as a message quotes it: at most QuotedValueLength characters (a database name always whole), a
// longer one cut with "…", so that a huge value in a file costs no more in a box than a short one.
inline constexpr qsizetype QuotedValueLength = 64;
QString quotedValue(QStringView value);
