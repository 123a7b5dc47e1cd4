#pragma once

#include "core/logview/LogTable.h"

#include <QList>
#include <QString>

// What the viewer's two panels say about the selected rows.
struct SelectionSummary
{
    QString mark;
    QString minutes;
};

// The sum of the selected rows' durations and the minutes they began. Rows that do not convert
// are left out. Full hours past 24 are kept, and nothing wraps.
class SelectionSum
{
public:
    void add(const LogRow& row);
    // The durations of `count` rows that convert.
    void addConverted(qint64 seconds, qint64 count);
    qint64 seconds() const { return m_seconds; }
    qint64 count() const { return m_count; }
    SelectionSummary summary() const;

private:
    qint64 m_seconds = 0;
    qint64 m_count = 0;
};

// The summary of the rows in `runs`; a row covered by several runs counts once.
SelectionSummary summarizeSelection(const LogTable& table, const QList<RowRun>& runs);
