#pragma once

#include "MessageDisplay.h"

#include <QString>
#include <QStringList>

// The log and the checkpoint beside the program file. Nothing is held open between calls.
class LogFiles
{
public:
    // The data files are the program's full path with ".log", ".tmp" and ".ini" appended.
    LogFiles(const QString& programPath, MessageDisplay& messages);

    QString log_file() const { return m_base + QStringLiteral(".log"); }
    QString tmp_file() const { return m_base + QStringLiteral(".tmp"); }
    QString ini_file() const { return m_base + QStringLiteral(".ini"); }

    // Appends lines, each with CR LF, in a single write: all of them or none.
    void appendLines(const QStringList& lines);
    void appendLine(const QString& line) { appendLines({line}); }
    // Replaces the checkpoint by this line, atomically.
    void writeCheckpointLine(const QString& line);
    // Deletes the checkpoint, with one retry; then says so in a message box.
    void removeCheckpoint();
    bool hasCheckpoint() const;
    // Moves the first line of a left-over checkpoint into the log and deletes the checkpoint.
    void recover_checkpoint();

private:
    QString m_base;
    MessageDisplay& m_messages;
};
