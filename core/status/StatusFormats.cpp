/*
 * Writes a StatusState as JSON, as plain text and in the forms status bars take, and reads the
 * JSON back. The writing side takes its keys from StatusFields, while fromJson and planFromJson
 * spell them out, so a key changed there has to be changed here too. tooltip builds the long text,
 * which text returns as it is and waybar wraps in JSON; the shorter forms come from fullText and
 * shortText. Nothing is kept between calls.
 */
#include "core/status/StatusFormats.h"

#include "core/TextConversions.h"
#include "core/status/StatusFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <type_traits>
#include <variant>

namespace StatusFormats {

namespace {

// Picks the JSON type by the alternative the variant holds; an optional without value becomes
// null, so its key still appears.
QJsonValue jsonValue(const StatusFields::Value& value)
{
    return std::visit(
        [](const auto& v) -> QJsonValue {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::optional<qint64>>) {
                // JSON numbers are written from doubles, which hold whole numbers exactly up to
                // 2^53.
                return v ? QJsonValue(double(*v)) : QJsonValue(QJsonValue::Null);
            } else if constexpr (std::is_same_v<T, std::optional<QString>>) {
                return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
            } else if constexpr (std::is_same_v<T, qint64>) {
                return QJsonValue(double(v));
            } else {
                // Left for bool and QString, which QJsonValue takes directly.
                return QJsonValue(v);
            }
        },
        value);
}

// QJsonObject sorts by key, so the order of the fields does not show in the JSON.
QJsonObject objectOf(const std::vector<StatusFields::Field>& fields)
{
    QJsonObject object;
    for (const StatusFields::Field& field : fields) {
        object.insert(field.key, jsonValue(field.value));
    }
    return object;
}

// Null, a missing key and a value of another type all read as no value, while 0 stays 0.
std::optional<qint64> nullable(const QJsonValue& value)
{
    return value.isDouble() ? std::optional<qint64>(qint64(value.toDouble())) : std::nullopt;
}

QString ofAllowance(const QString& used, const std::optional<QString>& allowance)
{
    return allowance ? QStringLiteral("%1 von %2").arg(used, *allowance) : used;
}

QString planLines(const PlanFigures& plan)
{
    QStringList lines;
    // A plan without a name gets no "Tarif" line, and the text then begins with its period.
    if (!plan.name.isEmpty()) {
        lines << QStringLiteral("Tarif: ") + plan.name;
    }
    lines << QStringLiteral("Zeitraum: %1–%2")
                 .arg(dateText(plan.period.first, WrittenDateFormat),
                      dateText(plan.period.last, WrittenDateFormat));
    const std::optional<QString> timeAllowance =
        plan.allowanceSeconds ? std::optional(durationTextSeconds(*plan.allowanceSeconds)) : std::nullopt;
    lines << QStringLiteral("Online-Zeit: ") +
                 ofAllowance(durationTextSeconds(plan.usedSeconds()), timeAllowance);
    const std::optional<QString> volumeAllowance =
        plan.allowanceBytes ? std::optional(volumeText(*plan.allowanceBytes)) : std::nullopt;
    lines << QStringLiteral("Datenvolumen: ") + ofAllowance(volumeText(plan.usedBytes()), volumeAllowance);
    // The forecast shares one line, so it is left out unless both time and volume have one.
    if (plan.forecastSeconds && plan.forecastBytes) {
        lines << QStringLiteral("Prognose: %1, %2")
                     .arg(durationTextSeconds(*plan.forecastSeconds), volumeText(*plan.forecastBytes));
    }
    return lines.join(QLatin1Char('\n'));
}

// Reads the plan keys from the top-level object or from an entry of "plans", as both have the same
// ones. A missing number becomes 0, a missing text an empty one and a missing date an invalid one.
PlanFigures planFromJson(const QJsonObject& o)
{
    const auto number = [&o](const char* key) { return qint64(o.value(QLatin1String(key)).toDouble()); };
    const auto nullableOf = [&o](const char* key) { return nullable(o.value(QLatin1String(key))); };
    PlanFigures plan;
    const QString name = o.value(QStringLiteral("plan")).toString();
    plan.match = o.value(QStringLiteral("match")).toString();
    // The general plan is written under GeneralPlanName but has no name of its own, so that name
    // without a match is turned back into an empty one. A plan with a match keeps its name even if
    // it reads the same.
    plan.name = plan.match.isEmpty() && name == GeneralPlanName ? QString() : name;
    plan.period.first = QDate::fromString(o.value(QStringLiteral("cycle_start")).toString(), Qt::ISODate);
    plan.period.last = QDate::fromString(o.value(QStringLiteral("cycle_end")).toString(), Qt::ISODate);
    plan.usedBeforeSeconds = number("used_before_time");
    plan.usedBeforeBytes = number("used_before_volume");
    // cycle_time includes what was used before counting began: 5000 with 1200 before gives 3800
    // online seconds.
    plan.onlineSeconds = number("cycle_time") - plan.usedBeforeSeconds;
    // The sum under cycle_volume is not read back, only its two parts.
    plan.volume = {number("cycle_received"), number("cycle_sent")};
    plan.allowanceSeconds = nullableOf("allowance_time");
    plan.allowanceBytes = nullableOf("allowance_volume");
    // Unlike the other numbers, a missing percentage falls back to the default rather than to 0.
    plan.warnPercent = o.value(QStringLiteral("warn_percent")).toInt(StatistikSettings::DefaultWarnPercent);
    plan.forecastSeconds = nullableOf("forecast_time");
    plan.forecastBytes = nullableOf("forecast_volume");
    plan.daysLeft = int(number("days_left"));
    plan.dailySeconds = nullableOf("daily_time");
    plan.dailyBytes = nullableOf("daily_volume");
    return plan;
}

// Idle leaves the switch for the grey at the end, as would a value outside the enum. Without a
// default label the compiler can warn when a new level has no case.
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

// The plan shown stands at the top level, and the full list follows under "plans", each entry with
// the same plan keys.
QJsonObject jsonObject(const StatusState& state)
{
    QJsonObject object = objectOf(StatusFields::top(state));
    QJsonArray plans;
    for (const PlanFigures& plan : state.plans) {
        plans.append(objectOf(StatusFields::plan(plan)));
    }
    object.insert(QStringLiteral("plans"), plans);
    return object;
}

QByteArray json(const StatusState& state)
{
    return QJsonDocument(jsonObject(state)).toJson(QJsonDocument::Compact);
}

// Reads what jsonObject writes. Another version gives nothing, rather than a state filled from
// keys that may mean something else.
std::optional<StatusState> fromJson(const QJsonObject& o)
{
    if (o.value(QStringLiteral("version")).toInt() != JsonVersion) {
        return std::nullopt;
    }
    const auto number = [&o](const char* key) { return qint64(o.value(QLatin1String(key)).toDouble()); };
    StatusState state;
    state.online = o.value(QStringLiteral("online")).toBool();
    const QJsonValue comment = o.value(QStringLiteral("comment"));
    // A null or missing comment leaves the state's comment as it starts out; an empty string is
    // kept as a comment.
    if (comment.isString()) {
        state.comment = comment.toString();
    }
    state.elapsed = number("elapsed");
    state.today = number("today");
    state.month = number("month");
    state.total = number("total");
    state.period = {number("period_received"), number("period_sent")};
    state.plan = planFromJson(o);
    const QJsonArray plans = o.value(QStringLiteral("plans")).toArray();
    // Cleared first so that the list holds just what the JSON names, whatever a new StatusState
    // begins with.
    state.plans.clear();
    for (const auto& plan : plans) {
        state.plans.push_back(planFromJson(plan.toObject()));
    }
    // Without entries under "plans" the top-level plan stands in, so a state read here has at
    // least one plan.
    if (state.plans.empty()) {
        state.plans.push_back(state.plan);
    }
    return state;
}

// Offline there is no running period to show, so today's time takes its place.
QString shortText(const StatusState& state)
{
    return durationTextSeconds(state.online ? state.elapsed : state.today);
}

QString tooltip(const StatusState& state)
{
    QStringList lines;
    if (state.online) {
        // An empty comment counts as none here, so no "Online: " is left with nothing after it.
        lines << (state.comment && !state.comment->isEmpty() ? QStringLiteral("Online: ") + *state.comment
                                                             : QStringLiteral("Online"));
    } else {
        lines << QStringLiteral("Nicht online");
    }
    lines << QStringLiteral("Jetzt: ") + durationTextSeconds(state.elapsed)
          << QStringLiteral("Heute: ") + durationTextSeconds(state.today)
          << QStringLiteral("akt. Monat: ") + durationTextSeconds(state.month)
          << QStringLiteral("Gesamt: ") + durationTextSeconds(state.total);
    // The volumes are those of the running period, so they appear only while online.
    if (state.online) {
        lines << QStringLiteral("Empfangen: %1, Gesendet: %2")
                     .arg(volumeText(state.period.received), volumeText(state.period.sent));
    }
    lines << planLines(state.plan);
    return lines.join(QLatin1Char('\n'));
}

// These names go out as the "class" in waybar's JSON, where style sheets refer to them; renaming
// one breaks such styles.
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
    // The key is left out altogether when the plan shown yields no percentage.
    if (const std::optional<int> percent = allowancePercent(state.plan)) {
        line.insert(QStringLiteral("percentage"), *percent);
    }
    // Compact output stays on one line, because the line breaks within the tooltip are escaped;
    // waybar reads a script's JSON line by line.
    return QJsonDocument(line).toJson(QJsonDocument::Compact);
}

// i3blocks tells the lines apart by position: full text, short text, colour. None may be dropped
// or moved.
QString i3blocks(const StatusState& state)
{
    return QStringList{fullText(state), shortText(state), colourOf(levelOf(state))}.join(QLatin1Char('\n'));
}

QString polybar(const StatusState& state)
{
    return fullText(state);
}

} // namespace StatusFormats
