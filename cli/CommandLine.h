#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// The commands of the one binary that run without windows: `zvl status` and `zvl report`.
namespace CommandLine {

// The exit status for a command line that makes no sense; nothing has been done then.
inline constexpr int UsageError = 2;

enum class StatusFormat { Text, Json, Waybar, I3blocks, Polybar };
enum class ReportFormat { Csv, Json };
enum class ReportGrouping { Period, Day, Month };

struct StatusOptions
{
    StatusFormat format = StatusFormat::Text;
    bool follow = false;
    QString plan; // empty: the general plan
};

struct ReportOptions
{
    std::optional<QDate> from;
    std::optional<QDate> to;
    ReportGrouping by = ReportGrouping::Period;
    ReportFormat format = ReportFormat::Csv;
    QString plan;
};

// A command line that is none of the commands: the program with its windows.
struct Program
{
};

// What was wrong, in German, for standard error.
struct Refused
{
    QString message;
};

using Command = std::variant<Program, StatusOptions, ReportOptions, Refused>;

// `arguments` with the program's name first, as QCoreApplication::arguments() has them.
Command parse(const QStringList& arguments);
// Whether the command line asks for a command, known before any QCoreApplication is made.
bool isCommand(int argc, char** argv);

} // namespace CommandLine
