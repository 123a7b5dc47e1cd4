#pragma once

#include "core/TextConversions.h"
#include "core/log/TotalsByDate.h"
#include "core/volume/Volume.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <unordered_map>

// What the log's periods add up to per comment and day, and their volume: a volume line belongs
// to the log line of the same `Datum` and `Startzeit`. A file is read only when it changed (one
// stat() otherwise), and only its new lines when it grew; anything else reads both anew. Lines
// that do not convert count nowhere here; LogTotals and VolumeTotals report them.
class PlanTotals
{
public:
    PlanTotals(QString logPath, QString volPath, QString dateFormat = systemDateFormat());

    struct Use
    {
        TotalsByDate::Amount time;
        Volume volume;
    };
    // The periods with this comment that began from `first` to `last`. Raises IoError.
    Use between(const QString& comment, const QDate& first, const QDate& last);
    // Each comment of the log, in the order first met. Raises IoError.
    QStringList comments();

private:
    struct Stamp
    {
        qint64 ino = 0;
        qint64 size = -1;
        qint64 mtimeNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    // A followed file: its stamp when read, and how far its complete lines were read.
    struct Followed
    {
        Stamp stamp;
        qint64 read = 0;
    };
    using Days = std::map<qint64, Use>; // by Julian day

    static Stamp stampOf(const QString& path);
    void refresh();
    void clear();
    // The complete lines of the file from where its last reading stopped.
    QByteArray newLines(const QString& path, Followed& followed, const Stamp& now);
    void addLogLines(const QByteArray& bytes);
    void addVolumeLines(const QByteArray& bytes);
    std::optional<qint64> dayOf(std::string_view datum);
    Days& daysOf(std::string_view comment);

    const QString m_logPath;
    const QString m_volPath;
    const QString m_dateFormat;
    Followed m_log;
    Followed m_vol;
    QStringList m_comments;
    std::map<QString, Days> m_days;
    QHash<QByteArray, Days*> m_daysByBytes;           // a comment's bytes as the log has them
    std::unordered_map<qint64, Days*> m_periodDays;   // by day and start second: where its volume goes
    QHash<QByteArray, std::optional<qint64>> m_dates; // date texts read
    std::optional<std::pair<QByteArray, std::optional<qint64>>> m_lastDatum;
};
