#include "core/report/ReportRows.h"

#include "core/TextConversions.h"
#include "core/log/TotalsByDate.h"
#include "core/volume/VolumeLine.h"

#include <map>

namespace {

QString keyOf(QStringView datum, QStringView startzeit)
{
    return datum.toString() + QLatin1Char(';') + startzeit.toString();
}

void addVolume(std::optional<Volume>& sum, const std::optional<Volume>& volume)
{
    if (volume) {
        sum = sum.value_or(Volume{});
        *sum += *volume;
    }
}

} // namespace

VolumeIndex VolumeIndex::fromBytes(QByteArrayView bytes)
{
    VolumeIndex index;
    const QString text = QString::fromUtf8(bytes);
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        if (const std::optional<VolumeLine> parsed = VolumeLine::fromLine(line)) {
            Volume& volume = index.m_volumes[keyOf(parsed->Datum, parsed->Startzeit)];
            volume += parsed->volume;
        }
    }
    return index;
}

std::optional<Volume> VolumeIndex::find(QStringView datum, QStringView startzeit) const
{
    const auto found = m_volumes.constFind(keyOf(datum, startzeit));
    return found == m_volumes.cend() ? std::nullopt : std::optional(*found);
}

std::vector<ReportRow> periodRows(const LogTable& table, const std::vector<int>& indices,
                                  const VolumeIndex& volumes, const ReportRange& range,
                                  std::optional<qint64> priceMilliCent)
{
    std::vector<ReportRow> rows;
    const int count = indices.empty() ? table.size() : int(indices.size());
    for (int i = 0; i < count; ++i) {
        const LogRow row = table.row(indices.empty() ? i : indices[size_t(i)]);
        if (!row.converts() || !range.contains(*row.date)) {
            continue;
        }
        ReportRow r;
        r.date = *row.date;
        r.start = row.text(2).toString();
        r.stop = row.text(3).toString();
        r.seconds = *row.seconds;
        r.duration = row.text(4).trimmed().toString();
        r.begunMinutes = begunMinutesOf(r.seconds);
        r.volume = volumes.find(row.text(1), row.text(2));
        if (priceMilliCent) {
            r.costMilliCent = r.begunMinutes * *priceMilliCent;
        }
        r.comment = row.text(5).toString();
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<ReportRow> groupRows(const std::vector<ReportRow>& rows, ReportGroup group)
{
    if (group == ReportGroup::Period) {
        return rows;
    }
    std::map<QDate, ReportRow> sums;
    for (const ReportRow& row : rows) {
        const QDate key = group == ReportGroup::Day ? row.date : QDate(row.date.year(), row.date.month(), 1);
        auto [at, added] = sums.try_emplace(key);
        ReportRow& sum = at->second;
        if (added) {
            sum.date = key;
            sum.periods = 0;
        }
        sum.seconds += row.seconds;
        sum.begunMinutes += row.begunMinutes;
        addVolume(sum.volume, row.volume);
        if (row.costMilliCent) {
            sum.costMilliCent = sum.costMilliCent.value_or(0) + *row.costMilliCent;
        }
        ++sum.periods;
    }
    std::vector<ReportRow> result;
    for (auto& [date, sum] : sums) {
        sum.duration = durationTextSeconds(sum.seconds);
        result.push_back(std::move(sum));
    }
    return result;
}
