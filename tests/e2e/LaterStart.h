#pragma once

#include "tests/e2e/Command.h"
#include "tests/e2e/Scenario.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A later start of the program, `zvl --show WINDOW` or a desktop entry's action, run beside the
// running program as a launcher of the same session runs it.
namespace LaterStart {

// The same environment as the running program's, as a launcher of the same session gives it.
inline QProcessEnvironment launcherEnvironment(const Scenario& scenario, const QString& sessionBus)
{
    QProcessEnvironment env = scenario.desktop().environment();
    const QString home = scenario.workDir();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), scenario.desktop().platform());
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/xdg-runtime"));
    env.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + home + "/no-system-bus");
    // The session's own bus where the scenario has one, as a launcher of that session would give.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               sessionBus.isEmpty() ? QStringLiteral("unix:path=") + home + "/no-session-bus" : sessionBus);
    return env;
}

// The Exec line of the desktop entry's action, the installed program's path replaced by the copy's.
inline QStringList actionCommand(const QString& action, const QString& program)
{
    QFile entry(qEnvironmentVariable("E2E_DESKTOP_ENTRY"));
    if (!entry.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QString header = QStringLiteral("[Desktop Action %1]").arg(action);
    bool inAction = false;
    for (const QString& line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('['))) {
            inAction = line == header;
        } else if (inAction && line.startsWith(QLatin1String("Exec="))) {
            QStringList command = QProcess::splitCommand(line.mid(5));
            if (!command.isEmpty() && command.first().endsWith(QLatin1String("/zvl"))) {
                command.first() = program;
                return command;
            }
        }
    }
    return {};
}

// Runs a later start to its end; empty, or what went wrong.
inline QString laterStart(const Scenario& scenario, const QString& sessionBus, const QStringList& command)
{
    if (command.isEmpty()) {
        return QStringLiteral("no command (E2E_DESKTOP_ENTRY=%1)")
            .arg(qEnvironmentVariable("E2E_DESKTOP_ENTRY"));
    }
    const CommandResult r =
        runCommand(command.first(), command.mid(1), 20000, launcherEnvironment(scenario, sessionBus));
    if (!r.ok()) {
        return QStringLiteral("%1 ended with %2: %3")
            .arg(command.join(QLatin1Char(' ')))
            .arg(r.exitCode)
            .arg(QString::fromLocal8Bit(r.err));
    }
    return {};
}

} // namespace LaterStart
