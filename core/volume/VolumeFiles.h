#pragma once

#include "core/FileLocations.h"
#include "core/volume/VolumeLine.h"

#include <QList>
#include <QString>

// The volume file beside the log (".vol") and its checkpoint (".vol.tmp"), which holds the volume
// of each period the log's checkpoint holds, as of its last checkpoint. Nothing is held open
// between calls.
class VolumeFiles
{
public:
    explicit VolumeFiles(const FileLocations& where);

    QString vol_file() const { return m_base + QStringLiteral(".vol"); }
    QString tmp_file() const { return m_base + QStringLiteral(".vol.tmp"); }

    // Appends the lines, each with CR LF, in one write flushed to disk: all of them or none.
    void appendLines(const QList<VolumeLine>& lines);
    // Replaces the checkpoint by these lines, atomically.
    void writeCheckpoint(const QList<VolumeLine>& lines);
    // True when the checkpoint is gone afterwards.
    bool removeCheckpoint();
    // Moves a left-over checkpoint's lines into the volume file, and deletes the checkpoint. What
    // in it is no such line is dropped.
    void recover_checkpoint();

private:
    QString m_base;
};
