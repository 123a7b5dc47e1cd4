/*
 * Reads the settings' texts into checked whole numbers, writes allowance and price back as text,
 * and works out a cost. The readers allow blanks at both ends and give nullopt for a misfit or a
 * value out of range, so a caller gets a usable number or none. Amounts stay integers, in minutes
 * and thousandths of a cent, until a text is made.
 */
#include "core/StatistikSettings.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

constexpr qint64 MaxAllowanceMinutes = StatistikSettings::MaxAllowanceHours * 60;
constexpr qint64 MaxVolumeMegabytes = 1'000'000'000;

} // namespace

std::optional<qint64> allowanceFromText(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,4}):([0-5]\\d)\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const qint64 minutes = m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong();
    // "744:00" gives 44640 minutes and is the largest allowance taken; "744:01" gives nothing.
    if (minutes <= 0 || minutes > MaxAllowanceMinutes) {
        return std::nullopt;
    }
    return minutes;
}

QString allowanceText(qint64 minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

std::optional<int> warnPercentFromText(const QString& text)
{
    bool ok = false;
    const int percent = text.trimmed().toInt(&ok);
    if (!ok || percent < 1 || percent > 100) {
        return std::nullopt;
    }
    return percent;
}

std::optional<qint64> priceFromText(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,6})(?:[.,](\\d{1,3}))?\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    // The decimals are padded on the right to three digits, so "1,9" becomes 1000 + 900 = 1900 and
    // "1.05" becomes 1050. Without decimals the empty capture pads to "000".
    return m.captured(1).toLongLong() * StatistikSettings::MilliCentPerCent +
           m.captured(2).leftJustified(3, QLatin1Char('0')).toLongLong();
}

QString priceText(qint64 milliCent)
{
    QString text = QStringLiteral("%1.%2")
                       .arg(milliCent / StatistikSettings::MilliCentPerCent)
                       .arg(milliCent % StatistikSettings::MilliCentPerCent, 3, 10, QLatin1Char('0'));
    // 1900 starts as "1.900" and ends as "1.9". The point stops the loop, so 10000 loses its
    // decimals but keeps the zero of "10".
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text;
}

std::optional<qint64> volumeFromText(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,10})\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const qint64 megabytes = m.captured(1).toLongLong();
    if (megabytes <= 0 || megabytes > MaxVolumeMegabytes) {
        return std::nullopt;
    }
    return megabytes;
}

QString costText(qint64 begunMinutes, qint64 priceMilliCent)
{
    // Adding half a cent before the integer division rounds to the nearest cent: 3 minutes at 1900
    // are 5700, plus 500 is 6200, so 6 cents.
    const qint64 cents = (begunMinutes * priceMilliCent + StatistikSettings::MilliCentPerCent / 2) /
                         StatistikSettings::MilliCentPerCent;
    return QLocale(QLocale::German, QLocale::Germany).toString(double(cents) / 100, 'f', 2) +
           QStringLiteral(" €");
}
