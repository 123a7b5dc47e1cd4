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

std::optional<qint64> tryParseSeconds(QStringView text)
{
    text = text.trimmed();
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
    qsizetype cut = QuotedValueLength - 1;
    // Never between the two halves of a character outside the BMP.
    if (value.at(cut - 1).isHighSurrogate()) {
        --cut;
    }
    return value.left(cut).toString() + QChar(0x2026);
}
