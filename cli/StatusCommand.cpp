/*
 * Prints the status once, or with --follow again whenever its line changes. runStatus makes a
 * StatusReader, which asks the running program first and falls back to the files, then checks the
 * plan, formats the state and writes the line. follow repeats these steps from a one-second timer
 * with the same reader until a termination signal, an error or a closed output ends the event
 * loop.
 */
#include "cli/StatusCommand.h"

#include "cli/Output.h"
#include "cli/StandardErrorMessages.h"
#include "core/Errors.h"
#include "core/log/LogFiles.h"
#include "core/status/StatusFormats.h"
#include "core/status/StatusFromFiles.h"
#include "platform/TerminationSignals.h"
#include "platform/status/StatusBusClient.h"
#include "settings/StatistikSection.h"

#include <QCoreApplication>
#include <QTimer>

using CommandLine::StatusFormat;

namespace {

// Text leaves the switch by break and is served by the last return.
QByteArray formatted(const StatusState& state, StatusFormat format)
{
    switch (format) {
    case StatusFormat::Json:
        return StatusFormats::json(state);
    case StatusFormat::Waybar:
        return StatusFormats::waybar(state);
    case StatusFormat::I3blocks:
        return StatusFormats::i3blocks(state).toUtf8();
    case StatusFormat::Polybar:
        return StatusFormats::polybar(state).toUtf8();
    case StatusFormat::Text:
        break;
    }
    return StatusFormats::text(state).toUtf8();
}

// The status from the running program for this log, else from the files it would use.
class StatusReader
{
public:
    StatusReader(const FileLocations& where, const QDBusConnection& bus)
        : m_logFile(LogFiles(where, m_messages).log_file()),
          m_iniFile(LogFiles(where, m_messages).ini_file()), m_program(bus, m_logFile),
          m_files(where, m_clock, m_messages)
    {}

    // Raises IoError for a file that cannot be read.
    StatusState read()
    {
        // An answer from the running program is taken as it is; settings and files are then not
        // read at all.
        if (const std::optional<StatusState> running = m_program.status()) {
            return *running;
        }
        // Loaded anew on each call, so a change to the settings shows up while following.
        const auto settings = StatistikSection::load(m_iniFile);
        const TariffSections::Read plans = TariffSections::load(m_iniFile);
        // Problems are told once per reader; with --follow they would otherwise be repeated every
        // second.
        if (!m_settingsReported) {
            m_settingsReported = true;
            for (const QString& problem : settings.problems + plans.problems) {
                m_messages.message(problem);
            }
        }
        return m_files.read(settings.values, plans.plans);
    }

private:
    // The order of the members matters: they are initialised from top to bottom, and the
    // initialisers of the paths, m_program and m_files use the ones above them.
    StandardErrorMessages m_messages;
    SystemClock m_clock;
    const QString m_logFile;
    const QString m_iniFile;
    StatusBusClient m_program;
    StatusFromFiles m_files;
    bool m_settingsReported = false;
};

QString unknownPlanText(const QString& name, const StatusState& state)
{
    return QStringLiteral("Unbekannter Tarif „%1“ (bekannt: %2).").arg(name, planNamesOf(state));
}

// Only i3blocks gets a status of its own for the critical level; the other formats end with 0.
int exitStatusOf(const StatusState& state, StatusFormat format)
{
    return format == StatusFormat::I3blocks && levelOf(state) == StatusLevel::Critical
               ? StatusFormats::I3blocksUrgent
               : 0;
}

// shown is the line runStatus has already written, so the first tick writes only if something
// changed.
int follow(StatusReader& reader, StatusFormat format, const QString& plan, QByteArray shown)
{
    TerminationSignals termination;
    QTimer look;
    // Set together with exit() on an error and returned at the end; a signal or a closed reader
    // leaves it at 0.
    int status = 0;
    QObject::connect(&termination, &TerminationSignals::received, &look, [] { QCoreApplication::exit(0); });
    QObject::connect(&look, &QTimer::timeout, &look, [&] {
        // Errors are caught inside the slot, because an exception must not pass through Qt's event
        // loop.
        try {
            StatusState state = reader.read();
            // Checked on each tick, since the state is read afresh and the plan may no longer be
            // in it.
            if (!choosePlan(state, plan)) {
                StandardErrorMessages().message(unknownPlanText(plan, state));
                status = CommandLine::UsageError;
                QCoreApplication::exit(status);
                return;
            }
            const QByteArray line = formatted(state, format);
            if (line != shown && !Output::writeLine(line)) {
                QCoreApplication::exit(0);
                return;
            }
            shown = line;
        } catch (const ZvlError& e) {
            StandardErrorMessages().message(e.text());
            status = CommandLine::UsageError;
            QCoreApplication::exit(status);
            return;
        }
        // An unchanged line is not written, so a closed pipe would go unnoticed without this look.
        if (Output::readerGone()) {
            QCoreApplication::exit(0);
        }
    });
    look.start(1000);
    QCoreApplication::exec();
    return status;
}

} // namespace

// A reader that has gone away counts as a normal end and gives 0. With --follow the result is that
// of follow, so the urgent status of i3blocks is returned only by a single look.
int runStatus(const CommandLine::StatusOptions& options, const FileLocations& where,
              const QDBusConnection& bus)
{
    StatusReader reader(where, bus);
    StatusState state;
    try {
        state = reader.read();
    } catch (const ZvlError& e) {
        StandardErrorMessages().message(e.text());
        return CommandLine::UsageError;
    }
    if (!choosePlan(state, options.plan)) {
        StandardErrorMessages().message(unknownPlanText(options.plan, state));
        return CommandLine::UsageError;
    }
    const QByteArray line = formatted(state, options.format);
    if (!Output::writeLine(line)) {
        return 0;
    }
    if (options.follow) {
        return follow(reader, options.format, options.plan, line);
    }
    return exitStatusOf(state, options.format);
}
