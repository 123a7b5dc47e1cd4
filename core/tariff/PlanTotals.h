#pragma once

#include "core/NumericDateFormat.h"
#include "core/TextConversions.h"
#include "core/log/TotalsByDate.h"
#include "core/volume/Volume.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

// What the log's periods add up to per comment and day, and their volume: a volume line belongs
// to the log line of the same `Datum` and `Startzeit`. Both files are read anew when one of them
// changed (one stat() each otherwise). Lines that do not convert count nowhere here; LogTotals
// and VolumeTotals report them.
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
    static Stamp stampOf(const QString& path);
    void refresh();
    void readLog(QHash<QString, QString>& commentOf);
    void readVolumes(const QHash<QString, QString>& commentOf);

    const QString m_logPath;
    const QString m_volPath;
    const QString m_dateFormat;
    std::optional<std::pair<Stamp, Stamp>> m_read;
    QStringList m_comments;
    std::map<QString, std::map<qint64, Use>> m_days; // by comment, by Julian day
};
