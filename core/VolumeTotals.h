#pragma once

#include "core/MessageDisplay.h"
#include "core/NumericDateFormat.h"
#include "core/TextConversions.h"
#include "core/Volume.h"

#include <QDate>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

// What the volume file's lines add up to per span of days, each line on the day its `Datum`
// converts to. The file is read again only when it changed (one stat() otherwise); the lines of a
// reading that are no volume lines are reported together, once per reading, and count nowhere.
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
    void read();
    void addLine(QByteArrayView line, QStringList& bad);
    std::optional<qint64> dayOf(QByteArrayView datum);

    const QString m_path;
    MessageDisplay& m_messages;
    const QString m_dateFormat;
    NumericDateFormat m_numeric;
    std::optional<Stamp> m_stamp;
    std::map<qint64, Volume> m_days; // by Julian day
};
