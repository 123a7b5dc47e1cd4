#pragma once

#include "tests/e2e/LogCheck.h"
#include "tests/e2e/Program.h"
#include "tests/e2e/Scenario.h"

#include <QDateTime>
#include <QDir>
#include <QList>
#include <QRect>
#include <QString>

// What the scenarios on real panels share: the menu as a person sees it, the allowance that
// brings a message at once, where their screenshots go, and what "&Beenden" must leave.
namespace PanelScenario {

inline const QString StatistikTitle = QStringLiteral("Statistik");
inline constexpr int WindowWaitMs = 10000;
inline constexpr int IconWaitMs = 20000;
// GTK's and Clutter's double-click times are 400 ms at most: clicks further apart are single.
inline constexpr int PastDoubleClickMs = 700;
// The entries of the menu as drawn, top to bottom, the separator left out.
enum MenuRow { InfoRow, LogViewRow, StatistikRow, MySqlRow, BeendenRow, MenuRows };

// A file in the build tree's folder of screenshots, kept for a person to look at.
inline QString shotPath(const QString& name)
{
    const QString dir = qEnvironmentVariable("E2E_SHOTS", QDir::tempPath());
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// This month's 47 minutes 58 seconds in the log, an allowance of an hour warned at 80 %: a period
// brings the message two seconds in. The program folder, or empty.
inline QString allowanceFolder(const Scenario& scenario)
{
    const QString folder = scenario.programFolder();
    const bool written = writeBytes(folder + QStringLiteral("/zvl.log"),
                                    logLine(QDateTime(QDate::currentDate(), QTime(0, 0, 1)), 47 * 60 + 58,
                                            QStringLiteral("manuell"))) &&
                         writeBytes(folder + QStringLiteral("/zvl.ini"),
                                    "[statistik]\nstat_allowance=1:00\nstat_warn_percent=80\n");
    return written ? folder : QString();
}

// Empty when `rows` are the menu's entries; otherwise what the screenshot showed.
inline QString menuProblem(const QRect& menu, const QList<QRect>& rows, const QString& shot)
{
    if (rows.size() == MenuRows) {
        return {};
    }
    return QStringLiteral("the menu at %1,%2 %3×%4 shows %5 entries, see %6")
        .arg(menu.x())
        .arg(menu.y())
        .arg(menu.width())
        .arg(menu.height())
        .arg(rows.size())
        .arg(shot);
}

// "&Beenden" chosen during a period of `upMs` on the link `peer`: the program ended cleanly and
// logged that period after `seed`. Empty, or what is wrong.
inline QString beendenLoggedThePeriod(Program& program, const QByteArray& seed, const QString& peer,
                                      qint64 upMs)
{
    if (!program.waitForExit(15000)) {
        return QStringLiteral("\"&Beenden\" does not end the program");
    }
    if (!program.exitedCleanly()) {
        return QString::fromLocal8Bit(program.output());
    }
    const LoggedLines added = linesAfter(program.logPath(), seed);
    if (!added.ok()) {
        return added.problem;
    }
    if (added.lines.size() != 1 || added.lines[0].comment != QStringLiteral("DFÜ: ") + peer) {
        return QStringLiteral("%1 lines logged after the seed, not the period on %2")
            .arg(added.lines.size())
            .arg(peer);
    }
    if (qAbs(added.lines[0].durationSeconds * 1000 - upMs) > 1000 + 2 * TickMs) {
        return QStringLiteral("the logged period is not the one that ran: ") +
               QString::fromLatin1(added.lines[0].raw);
    }
    return {};
}

} // namespace PanelScenario

// Skips unless the program's namespaces and a bus other users reach can be had; then `bus` runs
// and `recorder` records it.
#define PANEL_BUS(bus, recorder)                                                                             \
    const QString namespaces_ = Program::namespaceUnavailable();                                             \
    if (!namespaces_.isEmpty()) {                                                                            \
        QSKIP(qPrintable(namespaces_));                                                                      \
    }                                                                                                        \
    PrivateBus bus(true);                                                                                    \
    if (!(bus).unavailableReason().isEmpty()) {                                                              \
        QSKIP(qPrintable((bus).unavailableReason()));                                                        \
    }                                                                                                        \
    BusRecorder recorder;                                                                                    \
    QCOMPARE((recorder).start((bus).address()), QString())
