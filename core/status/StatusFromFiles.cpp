#include "core/status/StatusFromFiles.h"

#include "core/Clock.h"
#include "core/PosixFile.h"
#include "core/log/LogFiles.h"
#include "core/log/LogTotals.h"
#include "core/log/TotalsByDate.h"
#include "core/status/StatusInputs.h"
#include "core/volume/VolumeFiles.h"
#include "core/volume/VolumeTotals.h"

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

// The checkpoint's lines as TotalsByDate counts a log.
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

StatusState statusFromFiles(const FileLocations& where, const StatistikSettings& settings,
                            const QDateTime& now, MessageDisplay& messages, const QString& dateFormat)
{
    const FixedClock clock(now);
    const LogFiles files(where, messages);
    LogTotals log(files.log_file(), clock, messages, dateFormat);
    const LogTotals::Sums sums = log.sums();
    const TotalsByDate checkpoint = checkpointTotals(files.tmp_file(), dateFormat);
    const TotalsByDate::Seconds waiting = checkpoint.sums(now.date());

    const QDate today = now.date();
    const QDate first(today.year(), today.month(), 1);
    const QDate last = first.addDays(today.daysInMonth() - 1);
    const VolumeFiles volumeFiles(where);
    VolumeTotals volume(volumeFiles.vol_file(), messages, dateFormat);
    VolumeTotals volumeWaiting(volumeFiles.checkpoint_file(), messages, dateFormat);
    Volume month = monthOf(volume, first, last);
    month += monthOf(volumeWaiting, first, last);

    StatusInputs in;
    in.today = toSeconds(sums.today) + waiting.today;
    in.month = toSeconds(sums.month) + waiting.month;
    in.total = toSeconds(sums.total) + waiting.total;
    in.monthVolume = month;
    in.settings = settings;
    in.now = now;
    return assembleStatus(in);
}
