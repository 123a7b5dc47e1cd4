#include "core/statistik/AllPcsFigures.h"

#include <algorithm>

QStringList AllPcsFigures::hosts() const
{
    QStringList out;
    for (const PcMonth& row : rows) {
        if (!out.contains(row.host)) {
            out << row.host;
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

PcMonth AllPcsFigures::total(const std::optional<QString>& host, int year, int month) const
{
    PcMonth sum{host.value_or(QString()), year, month, 0, 0, 0};
    for (const PcMonth& row : rows) {
        if (row.year == year && row.month == month && (!host || row.host == *host)) {
            sum.seconds += row.seconds;
            sum.received += row.received;
            sum.sent += row.sent;
        }
    }
    return sum;
}

QDate allPcsFirstMonth(const QDate& today)
{
    return QDate(today.year(), today.month(), 1).addMonths(-(AllPcsMonths - 1));
}
