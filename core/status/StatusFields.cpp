/*
 * Lists the status as keys with values, in a fixed order, for the top level and for a single plan.
 * The overloads that fill a caller's vector do the work through a FieldWriter; the others call
 * them with a fresh vector. Reuse goes by position, so a vector used again for the same kind of
 * list keeps its keys and gets new values only.
 */
#include "core/status/StatusFields.h"

#include "core/status/StatusFormats.h"

#include <utility>

namespace StatusFields {

namespace {

// The number of fields top() adds before the plan, and below it the number writePlan adds. Both
// serve only to reserve room, so a count out of step costs a reallocation and not a field.
constexpr size_t TopKeys = 9;
constexpr size_t PlanKeys = 18;

// As QDate::toString(Qt::ISODate), which went through a printf for each of the four dates a tick.
QString isoDate(const QDate& date)
{
    // The buffer has room for exactly four year digits; other dates are left to Qt.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999) {
        return date.toString(Qt::ISODate);
    }
    char16_t text[10];
    // Fills from the last place backwards, with leading zeros: month 3 at 5 with count 2 puts '3'
    // in text[6], then '0' in text[5].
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
    // This constructor copies the characters, so the local buffer may go; the length is given
    // because there is no terminating zero.
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

// Sets the fields one after the other. Where the vector already holds a field of that key (every
// second after the first) only its value is set, in place.
class FieldWriter
{
public:
    explicit FieldWriter(std::vector<Field>& fields) : m_fields(fields) {}
    // A copy would cut the same vector in its own destructor, at its own position.
    FieldWriter(const FieldWriter&) = delete;
    FieldWriter& operator=(const FieldWriter&) = delete;
    // Drops the fields left over from a longer earlier list. The vector is complete only once the
    // writer is gone, so it must outlive the writer.
    ~FieldWriter() { m_fields.erase(m_fields.begin() + qsizetype(m_next), m_fields.end()); }

    template <typename T> void operator()(const QString& key, T&& value)
    {
        if (m_next < m_fields.size()) {
            Field& field = m_fields[m_next];
            // The key is compared with the field at this position, not searched for; another key
            // there is overwritten.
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

// Serves both the top level and the single plan, so their plan keys cannot differ.
void writePlan(const PlanFigures& plan, FieldWriter& add)
{
    add(QStringLiteral("plan"), planNameOf(plan));
    add(QStringLiteral("match"), plan.match);
    add(QStringLiteral("cycle_start"), isoDate(plan.period.first));
    add(QStringLiteral("cycle_end"), isoDate(plan.period.last));
    // The used time goes out with the share from before counting; planFromJson subtracts
    // used_before_time to get onlineSeconds back.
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
    // The parameter hides the function of the same name, so the call has to be qualified.
    StatusFields::plan(plan, fields);
    return fields;
}

} // namespace StatusFields
