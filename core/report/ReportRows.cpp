/*
 * Produces report rows in three stages. The volume file's bytes become an index sorted by day and
 * start second, the log table's rows are then joined with it by that key, and the resulting period
 * rows can be summed by day or month. The date range and the price are applied only in the joining
 * stage; summing works on what the period rows already hold.
 */
#include "core/report/ReportRows.h"

#include "core/NumericDateFormat.h"
#include "core/TextCodec.h"
#include "core/TextConversions.h"
#include "core/log/LogLine.h"
#include "core/log/TotalsByDate.h"

#include <algorithm>
#include <map>

namespace {

// The sum stays without a value until the first volume arrives, so a day with no volume at all
// differs from one with zero bytes.
void addVolume(std::optional<Volume>& sum, const std::optional<Volume>& volume)
{
    if (volume) {
        sum = sum.value_or(Volume{});
        *sum += *volume;
    }
}

std::optional<qint64> bytesOf(std::string_view text)
{
    // Eighteen digits are at most 999999999999999999, which fits a qint64, so the loop below
    // cannot overflow. Signs, spaces and an empty field are refused as well.
    if (text.empty() || text.size() > 18) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

VolumeIndex VolumeIndex::fromBytes(QByteArrayView bytes, const QString& dateFormat)
{
    VolumeIndex index;
    const NumericDateFormat numeric(dateFormat);
    std::string_view rest(bytes.data(), size_t(bytes.size()));
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // Without a further line end the rest becomes empty and the loop stops after this line, so
        // a last line that is not terminated still counts.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::string_view datum = takeField(line);
        const std::string_view startzeit = takeField(line);
        const std::string_view received = takeField(line);
        const auto r = bytesOf(received);
        // What is left of the line after three fields is read as the fourth number; anything but
        // digits in it drops the line.
        const auto s = bytesOf(line);
        const qint64 start = ClockText::fieldSeconds(startzeit);
        if (!r || !s || start < 0) {
            continue;
        }
        std::optional<qint64> day;
        // The date is first read straight from the bytes; only when that fails is it decoded to
        // text and parsed, which takes an extra string per line.
        if (const auto reading = numeric.read(datum)) {
            day = reading->julianDay;
        } else if (const auto date = tryParseDate(
                       decodeLine(QByteArrayView(datum.data(), qsizetype(datum.size()))), dateFormat)) {
            day = date->toJulianDay();
        }
        if (day) {
            index.m_volumes.emplace_back(keyOf(*day, start), Volume{*r, *s});
        }
    }
    auto& volumes = index.m_volumes;
    const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Merging below needs equal keys side by side, and find needs them ascending; a file already
    // in order skips the sort.
    if (!std::is_sorted(volumes.begin(), volumes.end(), byKey)) {
        std::stable_sort(volumes.begin(), volumes.end(), byKey);
    }
    // Two lines for one period (a log edited by hand) add up, as in the totals.
    std::vector<std::pair<qint64, Volume>> merged;
    merged.reserve(volumes.size());
    for (const auto& entry : volumes) {
        if (!merged.empty() && merged.back().first == entry.first) {
            merged.back().second += entry.second;
        } else {
            merged.push_back(entry);
        }
    }
    volumes = std::move(merged);
    return index;
}

std::optional<Volume> VolumeIndex::find(const QDate& date, QStringView startzeit) const
{
    // A start that is no time of day has no key and so no volume.
    const qint64 start = ClockText::seconds(startzeit.data(), startzeit.size());
    if (start < 0) {
        return std::nullopt;
    }
    // Keys count seconds across days: 10:00:00 adds 36000 to the day's own multiple, so starts
    // within one day stay below the next day's keys.
    const qint64 key = keyOf(date.toJulianDay(), start);
    const auto found = std::lower_bound(m_volumes.begin(), m_volumes.end(), key,
                                        [](const auto& entry, qint64 k) { return entry.first < k; });
    return found == m_volumes.end() || found->first != key ? std::nullopt : std::optional(found->second);
}

std::vector<ReportRow> periodRows(const LogTable& table, const std::vector<int>& indices,
                                  const VolumeIndex& volumes, const ReportRange& range,
                                  std::optional<qint64> priceMilliCent)
{
    std::vector<ReportRow> rows;
    // An empty index list means the whole table, so a caller cannot ask for no rows this way.
    const int count = indices.empty() ? table.size() : int(indices.size());
    for (int i = 0; i < count; ++i) {
        const LogRow row = table.row(indices.empty() ? i : indices[size_t(i)]);
        // The conversion is checked first, because the date and the seconds are dereferenced from
        // here on.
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
        // Only the lookup uses the trimmed start; the row keeps the log's text unchanged.
        r.volume = volumes.find(*row.date, row.text(2).trimmed());
        if (priceMilliCent) {
            // Charged by begun minutes, not seconds: 3 of them at 2500 milli-cent cost 7500.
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
    // The map keeps its keys sorted, which gives the result its date order whatever the order of
    // the input.
    std::map<QDate, ReportRow> sums;
    for (const ReportRow& row : rows) {
        // All days of a month share its first day as key: 17 December 2026 is added to 1 December
        // 2026.
        const QDate key = group == ReportGroup::Day ? row.date : QDate(row.date.year(), row.date.month(), 1);
        auto [at, added] = sums.try_emplace(key);
        ReportRow& sum = at->second;
        if (added) {
            sum.date = key;
            // A new row counts itself as one period by default; without this reset each sum would
            // be one too high.
            sum.periods = 0;
        }
        sum.seconds += row.seconds;
        // Added as counted for each period, not worked out again from the summed seconds: two
        // periods of one begun minute each make two, however short they were.
        sum.begunMinutes += row.begunMinutes;
        addVolume(sum.volume, row.volume);
        if (row.costMilliCent) {
            sum.costMilliCent = sum.costMilliCent.value_or(0) + *row.costMilliCent;
        }
        ++sum.periods;
    }
    std::vector<ReportRow> result;
    for (auto& [date, sum] : sums) {
        // Written only now, when all seconds of the group have been added.
        sum.duration = durationTextSeconds(sum.seconds);
        result.push_back(std::move(sum));
    }
    return result;
}
