/*
 * Turns the argument list into one Command value, without reading a file or printing anything.
 * parse picks the command by its first argument and hands the list to parseStatus or parseReport,
 * which pull options one at a time from an Options object. A mistake met on the way is thrown as a
 * Failure holding the message and the usage text; parse catches it and returns it as Refused, so
 * callers see a value and no Failure.
 */
#include "cli/CommandLine.h"

#include <cstring>
#include <functional>
#include <map>

namespace CommandLine {

namespace {

const QString StatusUsage = QStringLiteral(
    "Aufruf: zvl status [--format text|json|waybar|i3blocks|polybar] [--follow] [--plan NAME]");
const QString ReportUsage = QStringLiteral("Aufruf: zvl report [--from JJJJ-MM-TT] [--to JJJJ-MM-TT] "
                                           "[--by period|day|month] [--format csv|json] [--plan NAME]");

// Maps the text typed by the user to its enum value. The map is ordered by name, which also fixes
// the order in error messages.
template <typename Value> using Names = std::map<QString, Value>;

const Names<StatusFormat> StatusFormats{{QStringLiteral("text"), StatusFormat::Text},
                                        {QStringLiteral("json"), StatusFormat::Json},
                                        {QStringLiteral("waybar"), StatusFormat::Waybar},
                                        {QStringLiteral("i3blocks"), StatusFormat::I3blocks},
                                        {QStringLiteral("polybar"), StatusFormat::Polybar}};
const Names<ReportFormat> ReportFormats{{QStringLiteral("csv"), ReportFormat::Csv},
                                        {QStringLiteral("json"), ReportFormat::Json}};
const Names<ReportGrouping> Groupings{{QStringLiteral("period"), ReportGrouping::Period},
                                      {QStringLiteral("day"), ReportGrouping::Day},
                                      {QStringLiteral("month"), ReportGrouping::Month}};

// The names as an error message lists them, in the map's order: for StatusFormats "i3blocks, json,
// polybar, text, waybar".
template <typename Value> QString choices(const Names<Value>& names)
{
    QStringList list;
    for (const auto& [name, value] : names) {
        list << name;
    }
    return list.join(QStringLiteral(", "));
}

// Thrown by Options::fail and caught in parse; it must not get past there.
struct Failure
{
    QString message;
};

// The options one by one, as "--name value" or "--name=value".
class Options
{
public:
    // mid(2) drops the program's name and the command, so both must be in the list.
    Options(const QStringList& arguments, QString usage) : m_args(arguments.mid(2)), m_usage(std::move(usage))
    {}

    // Steps to the next option and splits it at the first "=": "--plan=a=b" gives the name
    // "--plan" and the value "a=b". Returns false at the end of the list; an argument that does
    // not start with "--" throws.
    bool next()
    {
        if (m_at >= m_args.size()) {
            return false;
        }
        const QString arg = m_args[m_at++];
        const qsizetype equals = arg.indexOf(QLatin1Char('='));
        m_name = equals < 0 ? arg : arg.left(equals);
        // "--plan=" leaves an empty value here, which is not the same as none: value() then
        // returns the empty text and does not take the next argument.
        m_inline = equals < 0 ? std::nullopt : std::optional(arg.mid(equals + 1));
        if (!m_name.startsWith(QStringLiteral("--"))) {
            fail(QStringLiteral("Unerwartetes Argument: %1").arg(arg));
        }
        return true;
    }
    const QString& name() const { return m_name; }
    // Without an inline value this consumes the following argument, even one that starts with
    // "--". Call it once per option, since a second call would take another argument.
    QString value()
    {
        if (m_inline) {
            return *m_inline;
        }
        if (m_at >= m_args.size()) {
            fail(QStringLiteral("Die Option %1 braucht einen Wert.").arg(m_name));
        }
        return m_args[m_at++];
    }
    // For flags: "--follow=1" is refused. Without this call the inline value would be dropped
    // silently.
    void noValue() const
    {
        if (m_inline) {
            fail(QStringLiteral("Die Option %1 nimmt keinen Wert.").arg(m_name));
        }
    }
    // The match is exact, including case: "JSON" is refused where "json" is known.
    template <typename Value> Value choice(const Names<Value>& names, const QString& what)
    {
        const QString text = value();
        const auto found = names.find(text);
        if (found == names.end()) {
            fail(QStringLiteral("%1 „%2“ ist unbekannt (möglich: %3).").arg(what, text, choices(names)));
        }
        return found->second;
    }
    QDate date()
    {
        const QString text = value();
        // An impossible day such as 2023-02-30 gives an invalid date, just as a wrong layout does.
        const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid()) {
            fail(QStringLiteral("„%1“ ist kein gültiges Datum (JJJJ-MM-TT).").arg(text));
        }
        return date;
    }
    [[noreturn]] void unknown() const { fail(QStringLiteral("Unbekannte Option: %1").arg(m_name)); }
    [[noreturn]] void fail(const QString& message) const
    {
        throw Failure{message + QLatin1Char('\n') + m_usage};
    }

private:
    QStringList m_args;
    QString m_usage;
    // Index of the next unread argument; both next() and value() move it on.
    qsizetype m_at = 0;
    QString m_name;
    std::optional<QString> m_inline;
};

// An option given twice keeps the last value. Options not given keep the defaults of
// StatusOptions.
StatusOptions parseStatus(const QStringList& arguments)
{
    StatusOptions options;
    Options o(arguments, StatusUsage);
    while (o.next()) {
        if (o.name() == QLatin1String("--format")) {
            options.format = o.choice(StatusFormats, QStringLiteral("Das Format"));
        } else if (o.name() == QLatin1String("--follow")) {
            o.noValue();
            options.follow = true;
        } else if (o.name() == QLatin1String("--plan")) {
            options.plan = o.value();
        } else {
            o.unknown();
        }
    }
    return options;
}

ReportOptions parseReport(const QStringList& arguments)
{
    ReportOptions options;
    Options o(arguments, ReportUsage);
    while (o.next()) {
        if (o.name() == QLatin1String("--from")) {
            options.from = o.date();
        } else if (o.name() == QLatin1String("--to")) {
            options.to = o.date();
        } else if (o.name() == QLatin1String("--by")) {
            options.by = o.choice(Groupings, QStringLiteral("Die Gruppierung"));
        } else if (o.name() == QLatin1String("--format")) {
            options.format = o.choice(ReportFormats, QStringLiteral("Das Format"));
        } else if (o.name() == QLatin1String("--plan")) {
            options.plan = o.value();
        } else {
            o.unknown();
        }
    }
    // Checked after the loop, so the order of the two options does not matter. Equal dates pass
    // and mean a single day; with one end missing there is nothing to compare.
    if (options.from && options.to && *options.from > *options.to) {
        o.fail(QStringLiteral("--from (%1) liegt nach --to (%2).")
                   .arg(options.from->toString(Qt::ISODate), options.to->toString(Qt::ISODate)));
    }
    return options;
}

} // namespace

Command parse(const QStringList& arguments)
{
    if (arguments.size() < 2) {
        return Program{};
    }
    try {
        if (arguments[1] == QLatin1String("status")) {
            return parseStatus(arguments);
        }
        if (arguments[1] == QLatin1String("report")) {
            return parseReport(arguments);
        }
    } catch (const Failure& failure) {
        return Refused{failure.message};
    }
    return Program{};
}

// The two names must stay the same as in parse: one known here alone would come back from parse as
// Program, which runCommand answers with UsageError.
bool isCommand(int argc, char** argv)
{
    return argc >= 2 && (std::strcmp(argv[1], "status") == 0 || std::strcmp(argv[1], "report") == 0);
}

} // namespace CommandLine
