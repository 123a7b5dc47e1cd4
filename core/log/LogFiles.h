#pragma once

#include "core/FileLocations.h"
#include "core/MessageDisplay.h"
#include "core/log/RescueFile.h"

#include <QString>
#include <QStringList>

// The log and the checkpoint, beside the program file or per user (FileLocations). Nothing is held
// open between calls.
class LogFiles
{
public:
    // The data files are the program's full path with ".log", ".tmp" and ".ini" appended.
    LogFiles(const QString& programPath, MessageDisplay& messages);
    LogFiles(const FileLocations& where, MessageDisplay& messages);
    // With a rescue file for the checkpoint when its folder takes it no more.
    LogFiles(const FileLocations& where, MessageDisplay& messages, RescueFile rescue);

    QString log_file() const { return m_dataBase + QStringLiteral(".log"); }
    QString tmp_file() const { return m_dataBase + QStringLiteral(".tmp"); }
    // The periods the database server did not take (PendingFile).
    QString pending_file() const { return m_dataBase + QStringLiteral(".pending"); }
    QString ini_file() const { return m_settingsBase + QStringLiteral(".ini"); }
    // Held by the program that times into the log (LogLock).
    QString lock_file() const { return m_dataBase + QStringLiteral(".lock"); }

    // Appends lines, each with CR LF, in a single write: all of them or none.
    void appendLines(const QStringList& lines);
    void appendLine(const QString& line) { appendLines({line}); }
    // Replaces the checkpoint by these lines, atomically: the ended periods not yet in the log, then
    // the running one's. Where the checkpoint cannot be written they go to the rescue file, and the
    // checkpoint's error is raised all the same.
    void writeCheckpointLines(const QStringList& lines);
    void writeCheckpointLine(const QString& line) { writeCheckpointLines({line}); }
    // Deletes the checkpoint (and the rescue file), with one retry; then says so in a message box.
    void removeCheckpoint();
    bool hasCheckpoint() const;
    // Moves the lines of a left-over checkpoint into the log and deletes the checkpoint. A rescue
    // file, written after the checkpoint went stale, stands in for it.
    void recover_checkpoint();
    const RescueFile& rescue() const { return m_rescue; }

private:
    QString m_dataBase;
    QString m_settingsBase;
    MessageDisplay& m_messages;
    RescueFile m_rescue;
};
