#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

// Where the checkpoint goes when its own folder takes it no more (gone read-only, say): a file of
// the user's own outside that folder, named after the log it belongs to. Written after the stale
// checkpoint, it holds all the checkpoint would, and stands in for it at the next start.
class RescueFile
{
public:
    // No folder: there is none, and nothing is ever kept.
    RescueFile() = default;
    RescueFile(const QString& folder, const QString& logPath);
    // $XDG_STATE_HOME/zvl, by default ~/.local/state/zvl; empty where neither is known.
    static QString folderFor(const QProcessEnvironment& env);

    bool isKept() const { return !m_path.isEmpty(); }
    const QString& path() const { return m_path; }
    bool exists() const;
    // Makes the folder (0700) as needed. Raises IoError.
    void write(const QByteArray& bytes) const;
    // Raises IoError; a link planted in its place is refused.
    QByteArray read() const;
    void remove() const;

private:
    QString m_folder;
    QString m_path;
};
