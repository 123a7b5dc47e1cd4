#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The log's durations per date text, taken from the bytes of each line (without its line end).
// There are few distinct dates, so today and the month can be taken again from here when the
// date turns over, without the lines.
//
// A line counts its `Dauer` towards every total whose test it passes: today when its `Datum` is,
// as text, today's date text; the month when `Datum` converts to a date of today's year and
// month; the total always. A line whose `Dauer` or `Datum` does not convert is a bad line: it
// counts nowhere a failing field is needed, and is handed out by takeBadLines().
class LogTally
{
public:
    struct Seconds
    {
        qint64 today = 0;
        qint64 month = 0;
        qint64 total = 0;
    };

    explicit LogTally(QString dateFormat) : m_dateFormat(std::move(dateFormat)) {}

    void clear();
    void addLine(std::string_view line);
    // The last line while it has no line end yet: counted, but replaced by the next one set.
    void setPending(std::string_view line);
    void clearPending() { m_pending.reset(); }

    Seconds sums(const QDate& today) const;
    // The bad lines met since the last call, in the order met.
    std::vector<QByteArray> takeBadLines() { return std::exchange(m_bad, {}); }
    // The conversion error of a bad line, as the standard error report shows it before its stop.
    QString conversionErrorText(std::string_view line) const;

private:
    struct Durations
    {
        std::optional<QDate> date;
        qint64 seconds = 0;
    };
    using Entry = std::pair<const std::string, Durations>;
    struct Line
    {
        Entry* date;
        qint64 seconds; // -1: does not convert
    };
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    Line evaluate(std::string_view line);
    Entry& entryFor(std::string_view datum, std::string_view line);

    QString m_dateFormat;
    // Keyed by the date text in UTF-8.
    std::unordered_map<std::string, Durations, Hash, std::equal_to<>> m_dates;
    Entry* m_last = nullptr; // consecutive lines mostly share their date
    qint64 m_total = 0;
    std::optional<Line> m_pending;
    std::vector<QByteArray> m_bad;
};
