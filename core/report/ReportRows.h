#pragma once

#include "core/DateTime.h"
#include "core/TextConversions.h"
#include "core/logview/LogTable.h"
#include "core/volume/Volume.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

// The volume file's lines by the log line they pair with: the date its `Datum` converts to and
// its `Startzeit`, read from the bytes as the totals read them.
class VolumeIndex
{
public:
    // Lines that are no volume lines count nowhere, as in the totals.
    static VolumeIndex fromBytes(QByteArrayView bytes, const QString& dateFormat = systemDateFormat());
    std::optional<Volume> find(const QDate& date, QStringView startzeit) const;

private:
    static qint64 keyOf(qint64 julianDay, qint64 startSeconds)
    {
        return julianDay * SecondsPerDay + startSeconds;
    }

    // By key, each key once: the file comes mostly in order, so sorting it costs little.
    std::vector<std::pair<qint64, Volume>> m_volumes;
};

// One line of a report: a period, or the sum of a day's or a month's periods.
struct ReportRow
{
    QDate date;    // of a day's or a month's sum: the day, or the month's first
    QString start; // "10:00:00" as the log has it; empty for a sum
    QString stop;
    qint64 seconds = 0;
    QString duration; // as the log writes a duration
    qint64 begunMinutes = 0;
    std::optional<Volume> volume; // none where no period had one
    std::optional<qint64> costMilliCent;
    QString comment;
    int periods = 1;

    bool operator==(const ReportRow&) const = default;
};

enum class ReportGroup { Period, Day, Month };

struct ReportRange
{
    std::optional<QDate> from;
    std::optional<QDate> to;
    bool contains(const QDate& date) const { return (!from || date >= *from) && (!to || date <= *to); }
};

// The table's rows `indices` (in that order; all rows in file order when empty) that convert and
// fall in `range`, each with its volume and, with a price per begun minute, its cost.
std::vector<ReportRow> periodRows(const LogTable& table, const std::vector<int>& indices,
                                  const VolumeIndex& volumes, const ReportRange& range,
                                  std::optional<qint64> priceMilliCent);
// The rows added up per day or per month, in the order of their dates.
std::vector<ReportRow> groupRows(const std::vector<ReportRow>& rows, ReportGroup group);
