#pragma once

#include "core/ChunkedRecords.h"
#include "core/FollowedFile.h"
#include "core/NumericDateFormat.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The log's durations per date, taken from the bytes of each line (without its line end). Today
// and the month are taken from these when the date turns over, without the lines.
//
// A line counts its `Dauer` towards every total whose test it passes: today when its `Datum` is,
// as text, today's date text; the month when `Datum` converts to a date of today's year and
// month; the total always. An empty or blank line is no entry. A line whose `Dauer` or `Datum` does not
// convert is a bad line: it counts nowhere a failing field is needed, and is handed out by takeBadLines().
// A period's begun minutes: its seconds rounded up to whole minutes.
constexpr qint64 begunMinutesOf(qint64 seconds)
{
    return (seconds + 59) / 60;
}

class TotalsByDate : public LineSink
{
public:
    struct Seconds
    {
        qint64 today = 0;
        qint64 month = 0;
        qint64 total = 0;
    };
    // What the lines of a span of days add up to; each period's begun minutes rounded up on its own.
    struct Amount
    {
        qint64 seconds = 0;
        qint64 begunMinutes = 0;
        bool operator==(const Amount&) const = default;
    };

    explicit TotalsByDate(QString dateFormat) : m_dateFormat(std::move(dateFormat)), m_numeric(m_dateFormat)
    {}

    void clear() override;
    const char* addLines(const char* p, const char* end) override;
    qint64 lineCount() const override { return m_lines; }
    void setPending(std::string_view line) override;
    void clearPending() override { m_pending.reset(); }

    Seconds sums(const QDate& today) const;
    // The lines whose `Datum` converts to a date from `first` to `last`, the pending line included.
    Amount between(const QDate& first, const QDate& last) const;
    // The bad lines met since the last call, in the order met.
    std::vector<QByteArray> takeBadLines() { return std::exchange(m_bad, {}); }
    // The conversion error of a bad line, as the standard error report shows it before its stop.
    QString badLineText(std::string_view line) const;

private:
    static constexpr qint64 NoDay = std::numeric_limits<qint64>::min();
    struct Durations
    {
        qint64 seconds = 0;
        qint64 begunMinutes = 0;
        qint64 textDay = NoDay; // of a date text other than a day's: the date it converts to, if any
    };
    // Where a line's `Dauer` goes: a day (its date text is exactly the format's), or another text.
    struct Place
    {
        Durations* durations = nullptr;
        qint64 day = NoDay;
        const std::string* text = nullptr;
        bool dated() const { return day != NoDay || durations->textDay != NoDay; }
    };
    struct Line
    {
        Place place;
        qint64 seconds; // -1: does not convert
    };
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    Line evaluate(std::string_view line, std::string_view datum, std::string_view dauer);
    void add(const Line& line);
    Place placeOf(std::string_view datum, std::string_view line);
    Place newPlaceOf(std::string_view datum, std::string_view line);
    Place dayPlace(const NumericDateFormat::Reading& reading);
    Place textPlace(std::string key, const std::optional<NumericDateFormat::Reading>& reading);
    const Durations* findDay(qint64 day) const;

    QString m_dateFormat;
    NumericDateFormat m_numeric;
    // By Julian day: the days in the order they first came, each later than the one before, and
    // the days that came after a later one (a log edited by hand, a clock that was set back).
    ChunkedRecords<std::pair<qint64, Durations>> m_days;
    std::map<qint64, Durations> m_lateDays;
    std::unordered_map<std::string, Durations, Hash, std::equal_to<>> m_texts;
    // Consecutive lines mostly share their date text.
    std::string m_lastDatum;
    std::optional<Place> m_lastPlace;
    qint64 m_total = 0;
    qint64 m_lines = 0;
    std::optional<Line> m_pending;
    std::vector<QByteArray> m_bad;
    // Today's date text, made anew when the day turns (through QLocale it cost most of a tick).
    mutable qint64 m_textDay = NoDay;
    mutable std::string m_todayText;
};
