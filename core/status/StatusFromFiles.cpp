#include "core/status/StatusFromFiles.h"

#include "core/PosixFile.h"
#include "core/log/TotalsByDate.h"
#include "core/status/StatusInputs.h"
#include "core/volume/VolumeFiles.h"

namespace {

class FixedClock : public Clock
{
public:
    explicit FixedClock(QDateTime now) : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }
    qint64 monotonicMs() const override { return 0; }

private:
    QDateTime m_now;
};

// The checkpoint's lines as TotalsByDate counts a log; it holds a few lines at most.
TotalsByDate checkpointTotals(const QString& path, const QString& dateFormat)
{
    TotalsByDate totals(dateFormat);
    if (!PosixFile::exists(path)) {
        return totals;
    }
    const QByteArray bytes = PosixFile::readAll(path);
    const char* rest = totals.addLines(bytes.constData(), bytes.constData() + bytes.size());
    totals.setPending(std::string_view(rest, size_t(bytes.constData() + bytes.size() - rest)));
    return totals;
}

Volume monthOf(VolumeTotals& totals, const QDate& first, const QDate& last)
{
    return totals.amounts({{first, last}}).front();
}

} // namespace

StatusFromFiles::StatusFromFiles(const FileLocations& where, const Clock& clock, MessageDisplay& messages,
                                 const QString& dateFormat)
    : m_clock(clock), m_dateFormat(dateFormat), m_files(where, messages),
      m_log(m_files.log_file(), clock, messages, dateFormat),
      m_volume(VolumeFiles(where).vol_file(), messages, dateFormat),
      m_volumeWaiting(VolumeFiles(where).tmp_file(), messages, dateFormat)
{}

StatusState StatusFromFiles::read(const StatistikSettings& settings)
{
    const QDateTime now = m_clock.now();
    const LogTotals::Sums sums = m_log.sums();
    const TotalsByDate::Seconds waiting = checkpointTotals(m_files.tmp_file(), m_dateFormat).sums(now.date());

    const QDate today = now.date();
    const QDate first(today.year(), today.month(), 1);
    const QDate last = first.addDays(today.daysInMonth() - 1);
    Volume month = monthOf(m_volume, first, last);
    month += monthOf(m_volumeWaiting, first, last);

    StatusInputs in;
    in.today = toSeconds(sums.today) + waiting.today;
    in.month = toSeconds(sums.month) + waiting.month;
    in.total = toSeconds(sums.total) + waiting.total;
    in.monthVolume = month;
    in.settings = settings;
    in.now = now;
    return assembleStatus(in);
}

StatusState statusFromFiles(const FileLocations& where, const StatistikSettings& settings,
                            const QDateTime& now, MessageDisplay& messages, const QString& dateFormat)
{
    const FixedClock clock(now);
    return StatusFromFiles(where, clock, messages, dateFormat).read(settings);
}
