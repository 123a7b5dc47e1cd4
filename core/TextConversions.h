#pragma once

#include "core/DateTime.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>

// The date form the program writes under German regional settings and the C locale.
inline const QString WrittenDateFormat = QStringLiteral("dd.MM.yyyy");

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
