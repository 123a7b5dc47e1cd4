#pragma once

#include "core/ChunkedRecords.h"
#include "core/FollowedFile.h"
#include "core/NumericDateFormat.h"
#include "core/volume/Volume.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The volume file's bytes per day, taken from each line (Datum;Startzeit;Empfangen;Gesendet) on
// the day its `Datum` converts to. A line of blanks is no line; any other line that is not of
// that form (not exactly four fields, a byte count that is not 1 to 18 decimal digits, a `Datum`
// that does not convert) is a bad line: it counts nowhere and is handed out by takeBadLines().
class VolumeByDate : public LineSink
{
public:
    explicit VolumeByDate(QString dateFormat);

    void clear() override;
    const char* addLines(const char* p, const char* end) override;
    qint64 lineCount() const override { return m_lines; }
    void setPending(std::string_view line) override;
    void clearPending() override { m_pending.reset(); }

    // The lines whose `Datum` is a day from `first` to `last`, the pending line included.
    Volume between(const QDate& first, const QDate& last) const;
    // The bad lines met since the last call (without their line end), in the order met.
    std::vector<QByteArray> takeBadLines() { return std::exchange(m_bad, {}); }

private:
    struct Entry
    {
        qint64 day;
        Volume volume;
    };

    // A line without its line end, its separators at `cut` (`found` of them, at most four kept).
    std::optional<Entry> entryOf(std::string_view line, const qsizetype (&cut)[3], int found);
    static constexpr qint64 NoDay = std::numeric_limits<qint64>::min(); // a `Datum` that does not convert
    qint64 dayOf(std::string_view datum);
    // A `Datum` the numeric reading does not take.
    std::optional<qint64> convertedDayOf(std::string_view datum) const;
    void addLine(std::string_view line, const qsizetype (&cut)[3], int found);
    void addFields(std::string_view line, qsizetype cut0, qsizetype cut1, qsizetype cut2);
    bool takeDatum(std::string_view datum);
    const char* scanLines(const char* p, const char* end);
    int usualLine(const char* p);
    // As addFields(), for a line with 16 bytes from its start to read.
    void addBlockFields(std::string_view line, qsizetype cut0, qsizetype cut1, qsizetype cut2);
    bool sameOrNextDatum(const char* line, qsizetype length);
    Volume& volumeOf(qint64 day);
    Volume& earlierVolumeOf(qint64 day);

    const QString m_dateFormat;
    const NumericDateFormat m_numeric;
    // The days in the order they first came, each later than the one before, and the days that
    // came after a later one (a file edited by hand, a clock that was set back).
    ChunkedRecords<Entry> m_days;
    std::map<qint64, Volume> m_lateDays;
    qint64 m_newestDay = NoDay; // the last of m_days
    std::optional<Entry> m_pending;
    // Consecutive lines mostly share their date text.
    std::string m_lastDatum;
    // Its first 16 characters, for one comparison of a line's start.
    alignas(16) char m_lastHead[16] = {};
    int m_headLength = -1;     // its length while m_lastVolume is its day's and it fits there
    quint32 m_headBits = 0;    // a bit for each of its characters, then
    quint32 m_nextDayBits = 0; // NumericDateFormat::dayBits() while the numeric reading read it
    int m_lastMonthDays = 0;
    int m_lastDayOfMonth = 0; // its day's digits, while m_nextDayBits are set
    qint64 m_lastDay = NoDay;
    bool m_lastNumeric = false; // and the numeric reading of it, then
    NumericDateFormat::Reading m_lastReading{};
    // Where the lines of that text went (a day in m_days or m_lateDays); none until one did.
    Volume* m_lastVolume = nullptr;
    qint64 m_lines = 0;
    std::vector<QByteArray> m_bad;
};
