/*
 * Sums monthly figures per PC, either for one month on request or as a whole grid. The grid is
 * filled with zeros first and then each figure is added to its cells through two hash lookups,
 * month to row and host to column. The current month has two rows, the billing period's at the top
 * and its own below, so the grid has one row more than the months it covers.
 */
#include "core/statistik/AllPcsFigures.h"

#include <QHash>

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
    // Starts at zero, so a month without rows gives zeros. An empty host name selects the rows
    // without a name, while no host selects all.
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
    // The current month is one of the 24, so only 23 are subtracted: December 2026 leads back to
    // January 2025.
    return QDate(today.year(), today.month(), 1).addMonths(-(AllPcsMonths - 1));
}

AllPcsGrid allPcsGrid(const AllPcsFigures& figures, const QDate& today)
{
    AllPcsGrid grid;
    grid.hosts = figures.hosts();
    const QDate thisMonth(today.year(), today.month(), 1);
    grid.months << thisMonth;
    QHash<int, int> rowOf; // year * 12 + month - 1, to the first row below the billing period
    for (int i = 0; i < AllPcsMonths; ++i) {
        const QDate month = thisMonth.addMonths(-i);
        // Taken before the month is appended, the size is that month's row: 1 for the current
        // month, 24 for the oldest.
        rowOf.insert(month.year() * 12 + month.month() - 1, static_cast<int>(grid.months.size()));
        grid.months << month;
    }
    QHash<QString, int> columnOf;
    for (int c = 0; c < grid.hosts.size(); ++c) {
        columnOf.insert(grid.hosts[c], c);
    }
    const int sumColumn = static_cast<int>(grid.hosts.size());
    for (const QDate& month : grid.months) {
        QList<PcMonth> row;
        for (int c = 0; c <= sumColumn; ++c) {
            row << PcMonth{c < sumColumn ? grid.hosts[c] : QString(), month.year(), month.month(), 0, 0, 0};
        }
        grid.cells << row;
    }
    const auto add = [](PcMonth& into, const PcMonth& from) {
        into.seconds += from.seconds;
        into.received += from.received;
        into.sent += from.sent;
    };
    for (const PcMonth& figure : figures.rows) {
        const auto row = rowOf.constFind(figure.year * 12 + figure.month - 1);
        if (row == rowOf.cend()) {
            continue;
        }
        // The host is found, since the columns were built from these same rows.
        const int column = columnOf.value(figure.host);
        // A figure of the current month, row 1, also goes to row 0; for other months -1 stands for
        // no second row.
        for (const int r : {*row, *row == 1 ? 0 : -1}) {
            if (r >= 0) {
                add(grid.cells[r][column], figure);
                add(grid.cells[r][sumColumn], figure);
            }
        }
    }
    return grid;
}
