#pragma once

#include "core/recording/EndedPeriod.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The periods the server did not take, beside the log until it has them: one line each, the log
// line's six fields and the volume (Tag;Datum;Startzeit;Stoppzeit;Dauer;Kommentar;Empfangen;Gesendet,
// the two byte counts empty without a volume), CR LF. Nothing is held open between calls; every
// call raises IoError.
class PendingFile
{
public:
    struct Entry
    {
        QByteArray line; // as in the file, without its line end
        EndedPeriod period;
    };
    struct Contents
    {
        QList<Entry> periods;   // oldest first
        QList<QByteArray> junk; // lines that are no period, as in the file
    };

    explicit PendingFile(QString path) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }
    // Through the log's own append: the whole line or nothing.
    void append(const EndedPeriod& period) const;
    Contents read() const;
    // Takes out the first line that is `line`, every other byte staying as it was; the file goes
    // when nothing is left in it.
    void remove(const QByteArray& line) const;

private:
    QString m_path;
};

// The line without its line end.
QString pendingLine(const EndedPeriod& period);
// Nothing for a line that is not of this form. The comment may hold ";": the volume is read from
// the line's end.
std::optional<EndedPeriod> pendingPeriod(QStringView line);
// The box for lines that are no period, the first of them quoted.
QString badPendingLinesText(const QString& path, const QList<QByteArray>& junk);
// "3 Zeiträume warten auf den Server."
QString pendingCountText(int count);
