#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// One line of the log or the checkpoint, as the program wrote it.
struct LoggedLine
{
    QByteArray raw; // with its CR LF
    QString tag;
    QDateTime start;
    QDateTime stop; // on the start's day, or the next when the period ran over midnight
    qint64 durationSeconds = 0;
    QString comment;
};

// A file of such lines, every byte accounted for: `problem` says where it is not one.
struct LoggedLines
{
    QList<LoggedLine> lines;
    QString problem;

    bool ok() const { return problem.isEmpty(); }
};

// Splits `bytes` into lines ending in CR LF and matches each against the line format
// (weekday;dd.MM.yyyy;HH:mm:ss;HH:mm:ss;H+:mm:ss;comment), the weekday against the date.
LoggedLines parseLog(const QByteArray& bytes);

// The same for a file; a missing file reads as empty.
LoggedLines readLog(const QString& path);
QByteArray readBytes(const QString& path);
bool writeBytes(const QString& path, const QByteArray& bytes);

// The lines the program added after `seed`, which need not be in the line format itself.
LoggedLines linesAfter(const QString& path, const QByteArray& seed);
// Waits until at least `count` lines follow `seed`, or a problem shows, or the time is up.
LoggedLines waitForLinesAfter(const QString& path, const QByteArray& seed, int count, int timeoutMs);

// A line in the program's format, for logs a scenario starts with.
QByteArray logLine(const QDateTime& start, qint64 durationSeconds, const QString& comment);
