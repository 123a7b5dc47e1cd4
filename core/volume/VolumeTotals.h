#pragma once

#include "core/MessageDisplay.h"
#include "core/NumericDateFormat.h"
#include "core/TextConversions.h"
#include "core/volume/Volume.h"

#include <QDate>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

// What the volume file's lines add up to per span of days, each line on the day its `Datum`
// converts to. The file is read only when it changed (one stat() otherwise), and only its new
// lines when it grew with the bytes before them unchanged; the lines of a reading that are no
// volume lines are reported together, once per reading, and count nowhere.
class VolumeTotals
{
public:
    VolumeTotals(QString volPath, MessageDisplay& messages, QString dateFormat = systemDateFormat());

    using Span = std::pair<QDate, QDate>;
    std::vector<Volume> amounts(const std::vector<Span>& spans);

private:
    struct Stamp
    {
        qint64 dev = 0;
        qint64 ino = 0;
        qint64 size = 0;
        qint64 mtime = 0;
        qint64 ctime = 0;
        bool operator==(const Stamp&) const = default;
    };

    void refresh();
    // The lines from `from` on; false when the bytes before it are not those read last time.
    bool read(int fd, qint64 from);
    void addLines(QByteArrayView rest, QStringList& bad);
    // The day and volume of a line; nothing for a blank one, or a bad one, which goes to `bad`.
    std::optional<std::pair<qint64, Volume>> lineOf(QByteArrayView line, QStringList& bad);
    std::optional<qint64> dayOf(QByteArrayView datum);
    std::optional<qint64> newDayOf(QByteArrayView datum);

    const QString m_path;
    MessageDisplay& m_messages;
    const QString m_dateFormat;
    NumericDateFormat m_numeric;
    std::optional<Stamp> m_stamp;
    std::map<qint64, Volume> m_days;                    // by Julian day
    std::optional<std::pair<qint64, Volume>> m_unended; // a last line without its line end
    qint64 m_committed = 0;                             // just after the last line end read
    QByteArray m_before;                                // the bytes read just before m_committed
    QByteArray m_lastDatum;                             // consecutive lines mostly share their date
    std::optional<qint64> m_lastDay;
};
