/*
 * Turns a status into a flat map of bus properties and back. On the way out, of() takes the top
 * fields through propertyOf, which replaces missing values, and plansOf writes the plans as one
 * JSON text with the append functions here. On the way in, toState rebuilds a JSON object, undoes
 * the replacements and leaves the reading to StatusFormats::fromJson. Both directions must agree
 * on the keys and on what stands for a missing value. sameProperty compares by the same rules, so
 * a change that the bus cannot show does not count as one.
 */
#include "core/status/StatusProperties.h"

#include "core/status/StatusFields.h"
#include "core/status/StatusFormats.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string>
#include <type_traits>
#include <variant>

namespace StatusProperties {

namespace {

const QString LogFileKey = QStringLiteral("log_file");
// Every plan's figures: a JSON text, since the bus has no null for their figures without value.
const QString PlansKey = QStringLiteral("plans");
// The keys whose negative value toState reads as "no value". A new figure that can be missing has
// to be entered here too, or its -1 comes back as a real number.
const QStringList Nullable{QStringLiteral("allowance_time"), QStringLiteral("allowance_volume"),
                           QStringLiteral("forecast_time"),  QStringLiteral("forecast_volume"),
                           QStringLiteral("daily_time"),     QStringLiteral("daily_volume")};

void appendUtf8(std::string& out, QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    out.append(utf8.constData(), size_t(utf8.size()));
}

// The plans' text is made anew every second while a period runs; QJsonDocument took most of a
// tick for it. The same compact text: keys in QJsonObject's order, numbers and escapes as it writes
// them, into a std::string, whose appends cost a fraction of QByteArray's.
void appendString(std::string& out, const QString& text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    const auto escaped = [&out](char16_t u) {
        out += "\\u";
        for (const int shift : {12, 8, 4, 0}) {
            out += Hex[(u >> shift) & 0xf];
        }
    };
    out += '"';
    // Plain ASCII without quotes, backslashes or control characters needs no escape and is copied
    // one char for one. An empty text takes this way too and gives "".
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x80 && c != u'"' && c != u'\\';
    });
    if (ascii) {
        const size_t at = out.size();
        out.resize(at + size_t(text.size()));
        std::transform(text.cbegin(), text.cend(), out.data() + at,
                       [](QChar c) { return char(c.unicode()); });
        out += '"';
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == u'"' || u == u'\\') {
            out += '\\';
            out += char(u);
        } else if (u == u'\b' || u == u'\f' || u == u'\n' || u == u'\r' || u == u'\t') {
            out += '\\';
            out += "bfnrt"[u == u'\b' ? 0 : u == u'\f' ? 1 : u == u'\n' ? 2 : u == u'\r' ? 3 : 4];
        } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            appendUtf8(out, QStringView(text).mid(i, 2));
            ++i;
        } else if (u < 0x20 || QChar::isSurrogate(u)) {
            escaped(u);
        } else if (u < 0x80) {
            out += char(u);
        } else {
            appendUtf8(out, QStringView(text).mid(i, 1));
        }
    }
    out += '"';
}

void appendNumber(std::string& out, qint64 n)
{
    // Beyond 2^53 QJsonDocument writes the double it holds.
    constexpr qint64 Exact = qint64(1) << 53;
    if (n >= -Exact && n <= Exact) {
        // Within 2^53 a number has at most 16 digits and a sign, so the buffer cannot run short
        // and to_chars' error code is not looked at.
        char digits[24];
        const auto written = std::to_chars(std::begin(digits), std::end(digits), n);
        out.append(digits, size_t(written.ptr - digits));
    } else {
        out += QByteArray::number(double(n), 'g', QLocale::FloatingPointShortest).toStdString();
    }
}

void appendValue(std::string& out, const StatusFields::Value& value)
{
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                out += v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, qint64>) {
                appendNumber(out, v);
            } else if constexpr (std::is_same_v<T, QString>) {
                appendString(out, v);
            } else if (!v) {
                out += "null";
            } else if constexpr (std::is_same_v<T, std::optional<qint64>>) {
                appendNumber(out, *v);
            } else {
                appendString(out, *v);
            }
        },
        value);
}

// A plan's keys are the same every second: their order and their quoted text are made once.
struct KeyLayout
{
    std::vector<QString> keys;           // as the fields come
    std::vector<size_t> order;           // the fields' indexes in QJsonObject's order
    std::vector<std::string> quotedKeys; // in that order, each with its ':'
};

const KeyLayout& layoutOf(const std::vector<StatusFields::Field>& fields)
{
    // One layout a thread, so no lock is needed. The reference returned holds until the same
    // thread asks for other keys, which overwrite it.
    thread_local KeyLayout layout;
    // The lengths are compared too, so a key added or dropped at the end also leads to a new
    // layout.
    const bool same =
        std::equal(fields.cbegin(), fields.cend(), layout.keys.cbegin(), layout.keys.cend(),
                   [](const StatusFields::Field& field, const QString& key) { return field.key == key; });
    if (same) {
        return layout;
    }
    layout = KeyLayout{};
    for (const StatusFields::Field& field : fields) {
        layout.keys.push_back(field.key);
        // Starts as 0, 1, 2 and so on, and is then sorted by key: the fields "online", "days" give
        // the order 1, 0 and the quoted keys "days": and "online":.
        layout.order.push_back(layout.order.size());
    }
    std::sort(layout.order.begin(), layout.order.end(),
              [](size_t a, size_t b) { return layout.keys[a] < layout.keys[b]; });
    for (const size_t i : layout.order) {
        std::string quoted;
        appendString(quoted, layout.keys[i]);
        quoted += ':';
        layout.quotedKeys.push_back(quoted);
    }
    return layout;
}

void appendObject(std::string& out, const std::vector<StatusFields::Field>& fields)
{
    const KeyLayout& layout = layoutOf(fields);
    out += '{';
    for (size_t n = 0; n < layout.order.size(); ++n) {
        if (n > 0) {
            out += ',';
        }
        out += layout.quotedKeys[n];
        // quotedKeys is already sorted and takes n, while the fields still stand as they came and
        // need order[n].
        appendValue(out, fields[layout.order[n]].value);
    }
    out += '}';
}

} // namespace

namespace {

// The bus has no null: a figure without value is -1, a comment without value "".
template <typename BusType> BusType busValue(const StatusFields::Value& value)
{
    return std::visit(
        [](const auto& v) -> BusType {
            using T = std::decay_t<decltype(v)>;
            // value_or keeps the figure's qint64, so a property has the same type with and without
            // a value.
            if constexpr (std::is_same_v<T, std::optional<qint64>>) {
                return v.value_or(-1);
            } else if constexpr (std::is_same_v<T, std::optional<QString>>) {
                return v.value_or(QString());
            } else {
                return v;
            }
        },
        value);
}

} // namespace

QVariant propertyOf(const StatusFields::Value& value)
{
    return busValue<QVariant>(value);
}

bool sameProperty(const StatusFields::Value& a, const StatusFields::Value& b)
{
    // Values of different kinds may still give equal properties, so these go the longer way
    // through QVariant.
    if (a.index() != b.index()) {
        return propertyOf(a) == propertyOf(b);
    }
    // A key keeps its kind of value: compared as the bus has it, without a QVariant made.
    using Bus = std::variant<bool, qint64, QString>;
    // A missing figure and -1 are equal here, as are a missing comment and an empty one: the bus
    // would show no difference.
    return busValue<Bus>(a) == busValue<Bus>(b);
}

QString plansOf(const std::vector<PlanFigures>& plans)
{
    std::string text;
    text.reserve(1024 * plans.size());
    std::vector<StatusFields::Field> fields;
    text += '[';
    for (const PlanFigures& plan : plans) {
        // More than the opening bracket means that a plan came before. Without plans the text is
        // "[]".
        if (text.size() > 1) {
            text += ',';
        }
        StatusFields::plan(plan, fields);
        appendObject(text, fields);
    }
    text += ']';
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

const QString& plansKey()
{
    return PlansKey;
}

QVariantMap of(const StatusState& state, const QString& logFile)
{
    QVariantMap properties;
    for (const StatusFields::Field& field : StatusFields::top(state)) {
        properties.insert(field.key, propertyOf(field.value));
    }
    properties.insert(PlansKey, plansOf(state.plans));
    properties.insert(LogFileKey, logFile);
    return properties;
}

std::optional<StatusState> toState(const QVariantMap& properties)
{
    QJsonObject object;
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        const QVariant& value = it.value();
        if (it.key() == PlansKey) {
            // A text that does not parse as a JSON array gives an empty one.
            object.insert(it.key(), QJsonDocument::fromJson(value.toString().toUtf8()).array());
        } else if (value.typeId() == QMetaType::Bool) {
            object.insert(it.key(), value.toBool());
        } else if (value.typeId() == QMetaType::QString) {
            object.insert(it.key(), value.toString());
        } else if (Nullable.contains(it.key()) && value.toLongLong() < 0) {
            object.insert(it.key(), QJsonValue(QJsonValue::Null));
        } else {
            object.insert(it.key(), double(value.toLongLong()));
        }
    }
    // On the bus "" can mean no comment or an empty one, and only "online" tells which: a running
    // period keeps its "", otherwise it becomes null again.
    if (!object.value(QStringLiteral("online")).toBool()) {
        object.insert(QStringLiteral("comment"), QJsonValue(QJsonValue::Null));
    }
    return StatusFormats::fromJson(object);
}

QString logFileOf(const QVariantMap& properties)
{
    // Empty when the map has no such key.
    return properties.value(LogFileKey).toString();
}

} // namespace StatusProperties
