/*
 * Runs one command from start to exit status without any window. runCommand makes the
 * QCoreApplication, works out the file locations, lets CommandLine::parse read the arguments and
 * passes the result to runStatus or runReport. Whatever parse does not accept as a command ends
 * with UsageError.
 */
#include "cli/Commands.h"

#include "cli/CommandLine.h"
#include "cli/ReportCommand.h"
#include "cli/StandardErrorMessages.h"
#include "cli/StatusCommand.h"
#include "core/BuildInfo.h"
#include "core/FileLocations.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>

#include <csignal>

namespace {

// Joins several lambdas into one visitor, with overload resolution picking the call. A new
// alternative in Command fails to compile until the visit below handles it.
template <class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

int runCommand(int argc, char** argv)
{
    // A reader that goes away ends the output with EPIPE, not the process with a signal.
    std::signal(SIGPIPE, SIG_IGN);
    // Has to exist before the calls below: applicationFilePath() and arguments() depend on it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QLatin1String(BuildInfo::ProductName));
    const FileLocations where = FileLocations::forProgram(QCoreApplication::applicationFilePath(),
                                                          QFile::decodeName(BuildInfo::InstalledBinDir),
                                                          QProcessEnvironment::systemEnvironment());
    const CommandLine::Command command = CommandLine::parse(QCoreApplication::arguments());
    return std::visit(
        Overloaded{
            [](const CommandLine::Program&) { return CommandLine::UsageError; },
            [](const CommandLine::Refused& refused) {
                StandardErrorMessages().message(refused.message);
                return CommandLine::UsageError;
            },
            [&where](const CommandLine::StatusOptions& options) {
                return runStatus(options, where, QDBusConnection::sessionBus());
            },
            [&where](const CommandLine::ReportOptions& options) { return runReport(options, where); },
        },
        command);
}
