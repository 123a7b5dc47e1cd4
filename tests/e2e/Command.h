#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// What a short helper command left behind; `finished` is false when it had to be killed.
struct CommandResult
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    bool ok() const { return finished && exitCode == 0; }
};

// Runs a command to its end, killed after timeoutMs: no helper may hang a scenario.
CommandResult runCommand(const QString& program, const QStringList& args, int timeoutMs = 10000,
                         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// Polls condition (events processed in between) until it holds or timeoutMs have passed.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs, int stepMs = 50);

class QProcess;
// The process is killed when this test process ends, however it ends: nothing outlives a run.
void dieWithTest(QProcess& process);

// Whether process `pid` exists and is not a zombie.
bool processAlive(qint64 pid);

// The processes whose program file is `path`.
QList<qint64> processesRunning(const QString& path);
