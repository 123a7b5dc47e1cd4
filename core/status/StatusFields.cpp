#include "core/status/StatusFields.h"

#include "core/status/StatusFormats.h"

#include <array>
#include <utility>

namespace StatusFields {

namespace {

constexpr size_t TopKeys = 9;
constexpr size_t PlanKeys = 18;

// The civil date of a Julian day, for years 1 to 9999 (Howard Hinnant's days_from_civil inverse).
void civilOf(qint64 julianDay, int& year, int& month, int& day)
{
    const qint64 z = julianDay - 1721120; // days since 0000-03-01
    const qint64 era = z / 146097;
    const qint64 dayOfEra = z - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153; // from March
    day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// As QDate::toString(Qt::ISODate), which went through a printf for each of the four dates a
// tick, and QDate::getDate through the calendar's general conversion.
QString isoDateOf(const QDate& date)
{
    // 0001-01-01 and 9999-12-31
    constexpr qint64 FirstDay = 1721426, LastDay = 5373484;
    const qint64 julianDay = date.toJulianDay();
    if (!date.isValid() || julianDay < FirstDay || julianDay > LastDay) {
        return date.toString(Qt::ISODate);
    }
    char16_t text[10];
    const auto digits = [&text](int at, int count, int value) {
        for (int i = at + count - 1; i >= at; --i, value /= 10) {
            text[i] = char16_t(u'0' + value % 10);
        }
    };
    int year = 0, month = 0, day = 0;
    civilOf(julianDay, year, month, day);
    digits(0, 4, year);
    text[4] = u'-';
    digits(5, 2, month);
    text[7] = u'-';
    digits(8, 2, day);
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

// A billing period's two days come every second, twice: their texts are kept.
QString isoDate(const QDate& date)
{
    struct Written
    {
        QDate date;
        QString text;
    };
    thread_local std::array<Written, 4> written;
    thread_local size_t next = 0;
    for (const Written& w : written) {
        if (w.date == date && !w.text.isNull()) {
            return w.text;
        }
    }
    Written& w = written[next];
    next = (next + 1) % written.size();
    w = {date, isoDateOf(date)};
    return w.text;
}

// Sets the fields one after the other. Where the vector already holds a field of that key (every
// second after the first) only its value is set, in place.
class FieldWriter
{
public:
    explicit FieldWriter(std::vector<Field>& fields) : m_fields(fields) {}
    FieldWriter(const FieldWriter&) = delete;
    FieldWriter& operator=(const FieldWriter&) = delete;
    ~FieldWriter() { m_fields.erase(m_fields.begin() + qsizetype(m_next), m_fields.end()); }

    template <typename T> void operator()(const QString& key, T&& value)
    {
        if (m_next < m_fields.size()) {
            Field& field = m_fields[m_next];
            if (field.key != key) {
                field.key = key;
            }
            field.value = std::forward<T>(value);
        } else {
            m_fields.push_back({key, std::forward<T>(value)});
        }
        ++m_next;
    }

private:
    std::vector<Field>& m_fields;
    size_t m_next = 0;
};

void writePlan(const PlanFigures& plan, FieldWriter& add)
{
    add(QStringLiteral("plan"), planNameOf(plan));
    add(QStringLiteral("match"), plan.match);
    add(QStringLiteral("cycle_start"), isoDate(plan.period.first));
    add(QStringLiteral("cycle_end"), isoDate(plan.period.last));
    add(QStringLiteral("cycle_time"), plan.usedSeconds());
    add(QStringLiteral("cycle_received"), plan.volume.received);
    add(QStringLiteral("cycle_sent"), plan.volume.sent);
    add(QStringLiteral("cycle_volume"), plan.usedBytes());
    add(QStringLiteral("used_before_time"), plan.usedBeforeSeconds);
    add(QStringLiteral("used_before_volume"), plan.usedBeforeBytes);
    add(QStringLiteral("allowance_time"), plan.allowanceSeconds);
    add(QStringLiteral("allowance_volume"), plan.allowanceBytes);
    add(QStringLiteral("warn_percent"), qint64(plan.warnPercent));
    add(QStringLiteral("forecast_time"), plan.forecastSeconds);
    add(QStringLiteral("forecast_volume"), plan.forecastBytes);
    add(QStringLiteral("days_left"), qint64(plan.daysLeft));
    add(QStringLiteral("daily_time"), plan.dailySeconds);
    add(QStringLiteral("daily_volume"), plan.dailyBytes);
}

} // namespace

void top(const StatusState& state, std::vector<Field>& fields)
{
    fields.reserve(TopKeys + PlanKeys);
    FieldWriter add(fields);
    add(QStringLiteral("version"), qint64(StatusFormats::JsonVersion));
    add(QStringLiteral("online"), state.online);
    add(QStringLiteral("comment"), state.comment);
    add(QStringLiteral("elapsed"), state.elapsed);
    add(QStringLiteral("today"), state.today);
    add(QStringLiteral("month"), state.month);
    add(QStringLiteral("total"), state.total);
    add(QStringLiteral("period_received"), state.period.received);
    add(QStringLiteral("period_sent"), state.period.sent);
    writePlan(state.plan, add);
}

void plan(const PlanFigures& plan, std::vector<Field>& fields)
{
    fields.reserve(PlanKeys);
    FieldWriter add(fields);
    writePlan(plan, add);
}

std::vector<Field> top(const StatusState& state)
{
    std::vector<Field> fields;
    top(state, fields);
    return fields;
}

std::vector<Field> plan(const PlanFigures& plan)
{
    std::vector<Field> fields;
    StatusFields::plan(plan, fields);
    return fields;
}

} // namespace StatusFields
