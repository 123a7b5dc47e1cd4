#pragma once

#include "core/Clock.h"
#include "core/DateTime.h"
#include "core/MessageDisplay.h"
#include "core/TextConversions.h"
#include "core/log/TotalsByDate.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Today's, this month's and the overall online time, added up from the `Dauer` fields of the log.
//
// The figures equal a full read of the file as it is now, but the file is followed (see
// FollowedFile: what a stamp cannot tell): unchanged costs one stat(), an appended file costs
// reading the new bytes, anything else a full read. The date turning over needs no read; the
// totals are kept per date text. A line longer than FollowedFile::MaxLine counts nowhere and is
// reported once.
//
// A line that does not convert is left out of the totals that need the failing field (a bad
// `Datum` keeps it out of the month only, a bad `Dauer` out of all three) and is reported once per
// instance, however often the file is read again.
class LogTotals
{
public:
    struct Sums
    {
        DateTime today = 0;
        DateTime month = 0;
        DateTime total = 0;
    };

    LogTotals(const QString& logPath, const Clock& clock, MessageDisplay& messages,
              QString dateFormat = systemDateFormat());
    ~LogTotals();
    LogTotals(const LogTotals&) = delete;
    LogTotals& operator=(const LogTotals&) = delete;

    // A log read from its start is read this many bytes at a time, between the event loop's turns;
    // meanwhile the figures are those of the last whole reading (none before the first).
    void readInSlices(qint64 bytes);

    // Entries whose `Datum` is, as text, today's date text.
    DateTime sum_today();
    // Entries whose `Datum` converts to a date of the current month of the current year.
    DateTime sum_month();
    DateTime sum_total();
    // All three with one look at the file: what a display refresh calls.
    Sums sums();
    // What each span of days (first, last) holds, with one look at the file; a bad `Datum` keeps
    // its line out of every span.
    using Span = std::pair<QDate, QDate>;
    std::vector<TotalsByDate::Amount> amounts(const std::vector<Span>& spans);

private:
    struct Cache;

    // `nowNs` is asked only when the file changed (FollowedFile::follow).
    void refresh(const std::function<qint64()>& nowNs);
    void report();

    const QByteArray m_path;
    const Clock& m_clock;
    MessageDisplay& m_messages;
    const QString m_dateFormat;
    std::unique_ptr<Cache> m_cache;
};
