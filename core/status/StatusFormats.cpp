#include "core/status/StatusFormats.h"

#include "core/TextConversions.h"

#include <QJsonDocument>
#include <QStringList>

namespace StatusFormats {

namespace {

QJsonValue orNull(const std::optional<qint64>& value)
{
    return value ? QJsonValue(double(*value)) : QJsonValue(QJsonValue::Null);
}

std::optional<qint64> nullable(const QJsonValue& value)
{
    return value.isDouble() ? std::optional<qint64>(qint64(value.toDouble())) : std::nullopt;
}

QString isoDate(const QDate& date)
{
    return date.toString(Qt::ISODate);
}

QString ofAllowance(const QString& used, const std::optional<QString>& allowance)
{
    return allowance ? QStringLiteral("%1 von %2").arg(used, *allowance) : used;
}

QString planLines(const PlanStatus& plan)
{
    QStringList lines;
    lines << QStringLiteral("Zeitraum: %1–%2")
                 .arg(dateText(plan.cycleStart, WrittenDateFormat),
                      dateText(plan.cycleEnd, WrittenDateFormat));
    const std::optional<QString> timeAllowance =
        plan.allowanceSeconds ? std::optional(durationTextSeconds(*plan.allowanceSeconds)) : std::nullopt;
    lines << QStringLiteral("Online-Zeit: ") + ofAllowance(durationTextSeconds(plan.seconds), timeAllowance);
    const std::optional<QString> volumeAllowance =
        plan.allowanceBytes ? std::optional(volumeText(*plan.allowanceBytes)) : std::nullopt;
    lines << QStringLiteral("Datenvolumen: ") + ofAllowance(volumeText(plan.volume.total()), volumeAllowance);
    if (plan.forecastSeconds && plan.forecastBytes) {
        lines << QStringLiteral("Prognose: %1, %2")
                     .arg(durationTextSeconds(*plan.forecastSeconds), volumeText(*plan.forecastBytes));
    }
    return lines.join(QLatin1Char('\n'));
}

QString colourOf(StatusLevel level)
{
    switch (level) {
    case StatusLevel::Critical:
        return QStringLiteral("#FF5555");
    case StatusLevel::Warning:
        return QStringLiteral("#FFAA00");
    case StatusLevel::Online:
        return QStringLiteral("#55FF55");
    case StatusLevel::Idle:
        break;
    }
    return QStringLiteral("#AAAAAA");
}

QString fullText(const StatusState& state)
{
    if (state.online) {
        return QStringLiteral("Online %1 (Heute %2)")
            .arg(durationTextSeconds(state.elapsed), durationTextSeconds(state.today));
    }
    return QStringLiteral("Heute %1").arg(durationTextSeconds(state.today));
}

} // namespace

QJsonObject jsonObject(const StatusState& state)
{
    const PlanStatus& plan = state.plan;
    return QJsonObject{
        {QStringLiteral("version"), JsonVersion},
        {QStringLiteral("online"), state.online},
        {QStringLiteral("comment"),
         state.comment ? QJsonValue(*state.comment) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("elapsed"), double(state.elapsed)},
        {QStringLiteral("today"), double(state.today)},
        {QStringLiteral("month"), double(state.month)},
        {QStringLiteral("total"), double(state.total)},
        {QStringLiteral("period_received"), double(state.period.received)},
        {QStringLiteral("period_sent"), double(state.period.sent)},
        {QStringLiteral("plan"), plan.name},
        {QStringLiteral("cycle_start"), isoDate(plan.cycleStart)},
        {QStringLiteral("cycle_end"), isoDate(plan.cycleEnd)},
        {QStringLiteral("cycle_time"), double(plan.seconds)},
        {QStringLiteral("cycle_received"), double(plan.volume.received)},
        {QStringLiteral("cycle_sent"), double(plan.volume.sent)},
        {QStringLiteral("allowance_time"), orNull(plan.allowanceSeconds)},
        {QStringLiteral("allowance_volume"), orNull(plan.allowanceBytes)},
        {QStringLiteral("warn_percent"), plan.warnPercent},
        {QStringLiteral("forecast_time"), orNull(plan.forecastSeconds)},
        {QStringLiteral("forecast_volume"), orNull(plan.forecastBytes)},
    };
}

QByteArray json(const StatusState& state)
{
    return QJsonDocument(jsonObject(state)).toJson(QJsonDocument::Compact);
}

std::optional<StatusState> fromJson(const QJsonObject& o)
{
    if (o.value(QStringLiteral("version")).toInt() != JsonVersion) {
        return std::nullopt;
    }
    const auto number = [&o](const char* key) { return qint64(o.value(QLatin1String(key)).toDouble()); };
    StatusState state;
    state.online = o.value(QStringLiteral("online")).toBool();
    const QJsonValue comment = o.value(QStringLiteral("comment"));
    if (comment.isString()) {
        state.comment = comment.toString();
    }
    state.elapsed = number("elapsed");
    state.today = number("today");
    state.month = number("month");
    state.total = number("total");
    state.period = {number("period_received"), number("period_sent")};
    PlanStatus& plan = state.plan;
    plan.name = o.value(QStringLiteral("plan")).toString();
    plan.cycleStart = QDate::fromString(o.value(QStringLiteral("cycle_start")).toString(), Qt::ISODate);
    plan.cycleEnd = QDate::fromString(o.value(QStringLiteral("cycle_end")).toString(), Qt::ISODate);
    plan.seconds = number("cycle_time");
    plan.volume = {number("cycle_received"), number("cycle_sent")};
    plan.allowanceSeconds = nullable(o.value(QStringLiteral("allowance_time")));
    plan.allowanceBytes = nullable(o.value(QStringLiteral("allowance_volume")));
    plan.warnPercent = o.value(QStringLiteral("warn_percent")).toInt(StatistikSettings::DefaultWarnPercent);
    plan.forecastSeconds = nullable(o.value(QStringLiteral("forecast_time")));
    plan.forecastBytes = nullable(o.value(QStringLiteral("forecast_volume")));
    return state;
}

QString shortText(const StatusState& state)
{
    return durationTextSeconds(state.online ? state.elapsed : state.today);
}

QString tooltip(const StatusState& state)
{
    QStringList lines;
    if (state.online) {
        lines << (state.comment && !state.comment->isEmpty() ? QStringLiteral("Online: ") + *state.comment
                                                             : QStringLiteral("Online"));
    } else {
        lines << QStringLiteral("Nicht online");
    }
    lines << QStringLiteral("Jetzt: ") + durationTextSeconds(state.elapsed)
          << QStringLiteral("Heute: ") + durationTextSeconds(state.today)
          << QStringLiteral("akt. Monat: ") + durationTextSeconds(state.month)
          << QStringLiteral("Gesamt: ") + durationTextSeconds(state.total);
    if (state.online) {
        lines << QStringLiteral("Empfangen: %1, Gesendet: %2")
                     .arg(volumeText(state.period.received), volumeText(state.period.sent));
    }
    lines << planLines(state.plan);
    return lines.join(QLatin1Char('\n'));
}

QString levelName(StatusLevel level)
{
    switch (level) {
    case StatusLevel::Critical:
        return QStringLiteral("critical");
    case StatusLevel::Warning:
        return QStringLiteral("warning");
    case StatusLevel::Online:
        return QStringLiteral("online");
    case StatusLevel::Idle:
        break;
    }
    return QStringLiteral("idle");
}

QString text(const StatusState& state)
{
    return tooltip(state);
}

QByteArray waybar(const StatusState& state)
{
    QJsonObject line{
        {QStringLiteral("text"), shortText(state)},
        {QStringLiteral("tooltip"), tooltip(state)},
        {QStringLiteral("class"), levelName(levelOf(state))},
    };
    if (const std::optional<int> percent = allowancePercent(state.plan)) {
        line.insert(QStringLiteral("percentage"), *percent);
    }
    return QJsonDocument(line).toJson(QJsonDocument::Compact);
}

QString i3blocks(const StatusState& state)
{
    return QStringList{fullText(state), shortText(state), colourOf(levelOf(state))}.join(QLatin1Char('\n'));
}

QString polybar(const StatusState& state)
{
    return fullText(state);
}

} // namespace StatusFormats
