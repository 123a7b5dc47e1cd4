#include "core/status/StatusFields.h"

#include "core/status/StatusFormats.h"

namespace StatusFields {

namespace {

// As QDate::toString(Qt::ISODate), which went through a printf for each of the four dates a tick.
QString isoDate(const QDate& date)
{
    if (!date.isValid() || date.year() < 1 || date.year() > 9999) {
        return date.toString(Qt::ISODate);
    }
    char16_t text[10];
    const auto digits = [&text](int at, int count, int value) {
        for (int i = at + count - 1; i >= at; --i, value /= 10) {
            text[i] = char16_t(u'0' + value % 10);
        }
    };
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    digits(0, 4, year);
    text[4] = u'-';
    digits(5, 2, month);
    text[7] = u'-';
    digits(8, 2, day);
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

} // namespace

std::vector<Field> top(const StatusState& state)
{
    std::vector<Field> fields{
        {QStringLiteral("version"), qint64(StatusFormats::JsonVersion)},
        {QStringLiteral("online"), state.online},
        {QStringLiteral("comment"), state.comment},
        {QStringLiteral("elapsed"), state.elapsed},
        {QStringLiteral("today"), state.today},
        {QStringLiteral("month"), state.month},
        {QStringLiteral("total"), state.total},
        {QStringLiteral("period_received"), state.period.received},
        {QStringLiteral("period_sent"), state.period.sent},
    };
    for (Field& field : plan(state.plan)) {
        fields.push_back(std::move(field));
    }
    return fields;
}

std::vector<Field> plan(const PlanFigures& plan)
{
    return {
        {QStringLiteral("plan"), planNameOf(plan)},
        {QStringLiteral("match"), plan.match},
        {QStringLiteral("cycle_start"), isoDate(plan.period.first)},
        {QStringLiteral("cycle_end"), isoDate(plan.period.last)},
        {QStringLiteral("cycle_time"), plan.usedSeconds()},
        {QStringLiteral("cycle_received"), plan.volume.received},
        {QStringLiteral("cycle_sent"), plan.volume.sent},
        {QStringLiteral("cycle_volume"), plan.usedBytes()},
        {QStringLiteral("used_before_time"), plan.usedBeforeSeconds},
        {QStringLiteral("used_before_volume"), plan.usedBeforeBytes},
        {QStringLiteral("allowance_time"), plan.allowanceSeconds},
        {QStringLiteral("allowance_volume"), plan.allowanceBytes},
        {QStringLiteral("warn_percent"), qint64(plan.warnPercent)},
        {QStringLiteral("forecast_time"), plan.forecastSeconds},
        {QStringLiteral("forecast_volume"), plan.forecastBytes},
        {QStringLiteral("days_left"), qint64(plan.daysLeft)},
        {QStringLiteral("daily_time"), plan.dailySeconds},
        {QStringLiteral("daily_volume"), plan.dailyBytes},
    };
}

} // namespace StatusFields
