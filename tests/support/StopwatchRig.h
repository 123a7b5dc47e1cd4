#pragma once

#include "core/log/LogLine.h"
#include "core/recording/Stopwatch.h"
#include "tests/support/FakeDatabase.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"

// A program folder with a stopwatch on it, and the fake of the database around it.
namespace StopwatchRig {

inline const LinkPoll Offline{true, 0, {}, {}};
inline const LinkPoll Failed{false, 0, {}, {}};
inline LinkPoll online(const QString& name = QStringLiteral("Provider"))
{
    return {true, 1, name, {}};
}

// A program folder with a stopwatch on it; the clock moves one tick before every tick.
struct Rig
{
    ProgramDir dir;
    TestClock clock;
    RecordingMessages messages;
    LogFiles files{dir.programPath, messages};
    Stopwatch watch{clock, files};

    void tick(const LinkPoll& poll)
    {
        clock.advanceMs(Stopwatch::TickMs);
        watch.tick(poll);
    }
    void ticks(int n, const LinkPoll& poll)
    {
        for (int i = 0; i < n; ++i) {
            tick(poll);
        }
    }
    QList<TLogEintrag> entries() const
    {
        QList<TLogEintrag> result;
        for (const QByteArray& line : readFile(dir.logPath()).split('\n')) {
            if (!line.isEmpty()) {
                result << TLogEintrag::fromLine(QString::fromUtf8(line.chopped(1)));
            }
        }
        return result;
    }
    qint64 elapsed() const { return toSeconds(watch.state().Elapsed); }
};

} // namespace StopwatchRig
