/*
 * Turns selected rows of the log table into the two German texts of a SelectionSummary.
 * summarizeSelection clips the runs to the table, sorts them by first row and hands each stretch
 * not yet counted to SelectionSum, which keeps a total of seconds and a count of rows. The texts
 * are built from these two figures alone.
 */
#include "core/logview/LogSelection.h"

#include "core/GermanNumbers.h"

#include <algorithm>
#include <vector>

void SelectionSum::add(const LogRow& row)
{
    if (row.converts()) {
        addConverted(*row.seconds, 1);
    }
}

void SelectionSum::addConverted(qint64 seconds, qint64 count)
{
    m_seconds += seconds;
    m_count += count;
}

SelectionSummary SelectionSum::summary() const
{
    if (m_count == 0) {
        return {QStringLiteral("Markiert: 00:00:00, 0 Einträge"), QStringLiteral("angefangene Minuten: 0")};
    }
    const QString entries = m_count > 1 ? QStringLiteral(" Einträge") : QStringLiteral(" Eintrag");
    // Each row adds the minute it began in, whether or not it ended on a whole minute.
    const qint64 begunMinutes = m_seconds / 60 + m_count;
    return {QStringLiteral("Markiert: ") + durationTextSeconds(m_seconds) + QStringLiteral(", ") +
                countText(m_count) + entries,
            QStringLiteral("angefangene Minuten: ") + countText(begunMinutes)};
}

SelectionSummary summarizeSelection(const LogTable& table, const QList<RowRun>& runs)
{
    // Overlapping runs merged first, so that each row is visited once.
    std::vector<RowRun> sorted;
    for (const RowRun& run : runs) {
        // On an empty table last becomes -1 here, so the test below drops the run.
        const RowRun clipped{std::max(run.first, 0), std::min(run.last, table.size() - 1)};
        if (clipped.first <= clipped.last) {
            sorted.push_back(clipped);
        }
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const RowRun& a, const RowRun& b) { return a.first < b.first; });
    SelectionSum sum;
    int next = 0; // the first row not yet counted
    for (const RowRun& run : sorted) {
        // Runs 2-5 and 4-8: the first leaves next at 6, so the second adds only rows 6 to 8. A run
        // inside an earlier one adds nothing.
        const int first = std::max(run.first, next);
        if (first <= run.last) {
            const LogTable::Durations durations = table.durationsOf(first, run.last);
            sum.addConverted(durations.seconds, durations.count);
            next = run.last + 1;
        }
    }
    return sum.summary();
}
