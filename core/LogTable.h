#pragma once

#include "core/LogLine.h"
#include "core/TextConversions.h"

#include <QByteArrayView>
#include <QCollator>
#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

inline constexpr int LogColumnCount = 6;

// One line of the log as the viewer lists it, with its date and duration converted once on loading.
// The texts are views into the table that holds the row.
struct LogRow
{
    // Tag, Datum, Startzeit, Stoppzeit, Dauer, Kommentar by the reading rule.
    std::array<QStringView, LogColumnCount> fields;
    // Where the entry stands among the log's entries (blank lines are none), counted from 0; it
    // identifies the row across sorts.
    int line = 0;
    std::optional<QDate> date;
    std::optional<qint64> seconds;

    // A row that does not convert is listed but takes no part in sums and quick selections.
    bool converts() const { return date.has_value() && seconds.has_value(); }
    // 0 "Tag", 1 "Datum", 2 "Startzeit", 3 "Stoppzeit", 4 "Dauer", 5 "Kommentar".
    QStringView text(int column) const { return fields[static_cast<size_t>(column)]; }
};

// Rows [first, last] of the table, both included.
struct RowRun
{
    int first = 0;
    int last = 0;
    friend bool operator==(const RowRun&, const RowRun&) = default;
};

// The log's rows in the order they are shown.
class LogTable
{
public:
    LogTable() = default;
    // Rows point into the table's text, so a table is moved, never copied.
    LogTable(LogTable&&) = default;
    LogTable& operator=(LogTable&&) = default;
    LogTable(const LogTable&) = delete;
    LogTable& operator=(const LogTable&) = delete;

    // One row per line that is not empty or blank; lines end in CR LF or LF.
    // A line that is not UTF-8 is read as Windows-1252.
    static LogTable fromBytes(QByteArrayView bytes, const QString& dateFormat = systemDateFormat());

    int size() const { return static_cast<int>(m_rows.size()); }
    const LogRow& row(int index) const { return m_rows[static_cast<size_t>(index)]; }

    // The order right after loading: by the first column's text as the locale compares it, case
    // sensitive; lines with equal text keep their order in the file.
    void sortByFirstColumn(const QCollator& collator);
    // Stable, by compare_items.
    void sortBy(int column, int direction);

    // The runs of consecutive rows for which `wanted` holds.
    QList<RowRun> runsWhere(const std::function<bool(const LogRow&)>& wanted) const;

    // The error text of the first row in file order that does not convert.
    std::optional<QString> firstConversionError() const;
    // How many rows do not convert.
    qsizetype unconvertedCount() const;

private:
    void reorder(const std::vector<int>& order);

    // The whole log decoded once: a hundred thousand lines need no six hundred thousand strings.
    QString m_text;
    std::vector<LogRow> m_rows;
    QString m_dateFormat;
};

// Compares the rows' texts in `column`, times `direction` (+1 or -1). Only the ASCII letters a-z
// are folded to A-Z; every other character compares by its code.
int compare_items(const LogRow& row1, const LogRow& row2, int column, int direction);

// The column sort's state lives as long as the program: the first click on any column sorts
// descending, every further click, on whichever column, reverses the direction.
struct LogSortState
{
    int sortColumn = 0;
    int sortDirection = +1;

    void columnClicked(int column)
    {
        sortColumn = column;
        sortDirection = -sortDirection;
    }
};

// The quick selections; both leave out rows that do not convert.
bool isDatedOn(const LogRow& row, const QDate& day);
bool isInMonthOf(const LogRow& row, const QDate& day);
