/*
 * Turns each report row into one JSON object and wraps the list in an object naming the format
 * version and the grouping. Single periods carry their moments and comment, sums carry the number
 * of periods instead, and the remaining keys are common to both. Values that are not known are
 * written as null, so the keys of a row depend on the grouping alone.
 */
#include "core/report/ReportJson.h"

#include "core/DateTime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

namespace ReportJson {

namespace {

// The number is held as a double, which is exact for whole numbers up to 2^53.
QJsonValue orNull(const std::optional<qint64>& value)
{
    return value ? QJsonValue(double(*value)) : QJsonValue(QJsonValue::Null);
}

// In euros, rounded to the cent.
QJsonValue costOf(const std::optional<qint64>& milliCent)
{
    if (!milliCent) {
        return QJsonValue(QJsonValue::Null);
    }
    // Rounding is done in whole numbers before the division into euros: 150499 milli-cent give 150
    // cents and 1.5, 150500 give 151 cents and 1.51.
    const qint64 cents = (*milliCent + 500) / 1000;
    return QJsonValue(static_cast<double>(cents) / 100.0);
}

QString isoMoment(const QDate& date, const QTime& time)
{
    return QDateTime(date, time).toString(Qt::ISODate);
}

// The stop is on the start's day, or as many days later as it takes: a period may pass midnight
// and last more than a day.
QDate stopDate(const ReportRow& row, const QTime& start, const QTime& stop)
{
    // Whole days come from the duration, and one more is added when the clock time passed
    // midnight. From 23:00:00 to 01:00:00 with 7200 seconds that is 0 + 1 days; from 10:00:00 to
    // 12:00:00 with 93600 seconds it is 1 + 0.
    return row.date.addDays(row.seconds / SecondsPerDay + (stop < start ? 1 : 0));
}

QJsonObject periodObject(const ReportRow& row)
{
    const QTime start = QTime::fromString(row.start, QStringLiteral("H:mm:ss"));
    const QTime stop = QTime::fromString(row.stop, QStringLiteral("H:mm:ss"));
    QJsonObject o;
    o.insert(QStringLiteral("start"),
             start.isValid() ? QJsonValue(isoMoment(row.date, start)) : QJsonValue());
    // The stop needs a readable start as well, because its day is worked out from it; otherwise it
    // is null.
    o.insert(QStringLiteral("stop"), start.isValid() && stop.isValid()
                                         ? QJsonValue(isoMoment(stopDate(row, start, stop), stop))
                                         : QJsonValue());
    o.insert(QStringLiteral("comment"), row.comment);
    return o;
}

} // namespace

QByteArray write(const std::vector<ReportRow>& rows, ReportGroup group)
{
    QJsonArray periods;
    for (const ReportRow& row : rows) {
        QJsonObject o = group == ReportGroup::Period ? periodObject(row) : QJsonObject();
        o.insert(QStringLiteral("date"), group == ReportGroup::Month
                                             ? row.date.toString(QStringLiteral("yyyy-MM"))
                                             : row.date.toString(Qt::ISODate));
        if (group != ReportGroup::Period) {
            o.insert(QStringLiteral("periods"), row.periods);
        }
        o.insert(QStringLiteral("seconds"), double(row.seconds));
        o.insert(QStringLiteral("duration"), row.duration);
        o.insert(QStringLiteral("begun_minutes"), double(row.begunMinutes));
        o.insert(QStringLiteral("received"),
                 orNull(row.volume ? std::optional(row.volume->received) : std::nullopt));
        o.insert(QStringLiteral("sent"), orNull(row.volume ? std::optional(row.volume->sent) : std::nullopt));
        o.insert(QStringLiteral("cost"), costOf(row.costMilliCent));
        periods.append(o);
    }
    // Indexed by the value of ReportGroup, so the names must stay in the order of its enumerators.
    static const char* const groups[] = {"period", "day", "month"};
    const QJsonObject report{{QStringLiteral("version"), Version},
                             {QStringLiteral("by"), QLatin1String(groups[int(group)])},
                             {QStringLiteral("periods"), periods}};
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

} // namespace ReportJson
