/*
 * Answers questions about online time from a log that may grow between two calls. Each query first
 * lets the follower catch up with the file, then takes its figures from the TotalsByDate the
 * follower holds, and last reports the lines it could not use. The cached sums stay good until the
 * file or the date changes; spans are added up anew on each call.
 */
#include "core/log/LogTotals.h"

#include "core/ErrorReport.h"
#include "core/FollowedFile.h"
#include "core/log/TotalsByDate.h"

#include <QFile>
#include <QSet>

#include <string_view>

namespace {

// Milliseconds scaled up, so the last six digits are zero.
qint64 nanosecondsOf(const QDateTime& moment)
{
    return moment.toMSecsSinceEpoch() * 1'000'000;
}

} // namespace

struct LogTotals::Cache
{
    Cache(const QByteArray& path, const QString& dateFormat) : follower(QFile::decodeName(path), dateFormat)
    {}

    Follower<TotalsByDate> follower;
    // True at first, so that the first sums() computes even when the follower reports no change.
    bool dirty = true;
    QDate sumsDate;
    TotalsByDate::Seconds seconds;
    QSet<QByteArray> reported;
    QSet<qint64> reportedLong;
};

LogTotals::LogTotals(const QString& logPath, const Clock& clock, MessageDisplay& messages, QString dateFormat)
    : m_path(QFile::encodeName(logPath)), m_clock(clock), m_messages(messages),
      m_dateFormat(std::move(dateFormat)), m_cache(std::make_unique<Cache>(m_path, m_dateFormat))
{}

LogTotals::~LogTotals() = default;

void LogTotals::readInSlices(qint64 bytes)
{
    m_cache->follower.setSliceBytes(bytes);
}

DateTime LogTotals::sum_today()
{
    return sums().today;
}

DateTime LogTotals::sum_month()
{
    return sums().month;
}

DateTime LogTotals::sum_total()
{
    return sums().total;
}

LogTotals::Sums LogTotals::sums()
{
    const QDateTime now = m_clock.now();
    refresh([&now] { return nanosecondsOf(now); });
    Cache& c = *m_cache;
    // The sums depend on the day as well: after midnight an unchanged file still needs new ones.
    if (c.dirty || now.date() != c.sumsDate) {
        c.seconds = c.follower.current().sums(now.date());
        c.sumsDate = now.date();
        c.dirty = false;
    }
    const Sums result{fromSeconds(c.seconds.today), fromSeconds(c.seconds.month),
                      fromSeconds(c.seconds.total)};
    report();
    return result;
}

std::vector<TotalsByDate::Amount> LogTotals::amounts(const std::vector<Span>& spans)
{
    // The clock only for a file that changed: a look at it costs more than the stat().
    refresh([this] { return nanosecondsOf(m_clock.now()); });
    std::vector<TotalsByDate::Amount> result;
    result.reserve(spans.size());
    for (const Span& span : spans) {
        result.push_back(m_cache->follower.current().between(span.first, span.second));
    }
    report();
    return result;
}

void LogTotals::refresh(const std::function<qint64()>& nowNs)
{
    Cache& c = *m_cache;
    // follow() stands on the left so that it runs even when dirty is already set. A change met by
    // amounts() stays noted here until sums() uses it up.
    c.dirty = c.follower.follow(nowNs) || c.dirty;
}

// The box comes last, when the cache is whole again. Lines already told of are not told again.
void LogTotals::report()
{
    Cache& c = *m_cache;
    QString first;
    qsizetype more = 0;
    for (const QByteArray& line : c.follower.current().takeBadLines()) {
        if (c.reported.contains(line)) {
            continue;
        }
        // Remembered before its text is looked at, so a line that yields no text is not decoded
        // again.
        c.reported.insert(line);
        const QString text =
            c.follower.current().badLineText(std::string_view(line.constData(), line.size()));
        if (text.isEmpty()) {
            continue;
        }
        if (first.isEmpty()) {
            first = text;
        } else {
            // Three new bad lines make one box: the first quoted, more = 2.
            ++more;
        }
    }
    if (!first.isEmpty()) {
        m_messages.error(badLinesReportText(first, more));
    }
    for (const qint64 line : c.follower.file().takeLongLines()) {
        if (!c.reportedLong.contains(line)) {
            c.reportedLong.insert(line);
            m_messages.error(longLineReportText(line, QStringLiteral("Logdatei")));
        }
    }
}
