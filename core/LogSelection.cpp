#include "core/LogSelection.h"

#include <vector>

void SelectionSum::add(const LogRow& row)
{
    if (row.converts()) {
        addConverted(*row.seconds);
    }
}

void SelectionSum::addConverted(qint64 seconds)
{
    m_seconds += seconds;
    ++m_count;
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
                QString::number(m_count) + entries,
            QStringLiteral("angefangene Minuten: ") + QString::number(begunMinutes)};
}

SelectionSummary summarizeSelection(const LogTable& table, const QList<RowRun>& runs)
{
    std::vector<bool> seen(static_cast<size_t>(table.size()), false);
    SelectionSum sum;
    for (const RowRun& run : runs) {
        for (int i = std::max(run.first, 0); i <= std::min(run.last, table.size() - 1); ++i) {
            if (!seen[static_cast<size_t>(i)]) {
                seen[static_cast<size_t>(i)] = true;
                if (table.converts(i)) {
                    sum.addConverted(table.seconds(i));
                }
            }
        }
    }
    return sum.summary();
}
