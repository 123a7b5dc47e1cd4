#pragma once

#include "core/TextConversions.h"
#include "core/log/LogLine.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCollator>
#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

inline constexpr int LogColumnCount = 6;

// One line of the log as the viewer lists it, decoded when asked for.
struct LogRow
{
    // Where the entry stands among the log's entries (blank lines are none), counted from 0; it
    // identifies the row across sorts.
    int line = 0;
    std::optional<QDate> date;
    std::optional<qint64> seconds;
    // Tag, Datum, Startzeit, Stoppzeit, Dauer, Kommentar by the reading rule; views into `decoded`.
    std::array<QStringView, LogColumnCount> fields;
    QString decoded;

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

// The log's rows in the order they are shown. The file's bytes are kept once; a row is where its
// line starts, with its date and duration converted on loading, and its texts are decoded only
// when asked for. Sorting reorders row numbers, never the rows.
class LogTable
{
public:
    LogTable() = default;
    // A table holds the whole log: moved, never copied.
    LogTable(LogTable&&) = default;
    LogTable& operator=(LogTable&&) = default;
    LogTable(const LogTable&) = delete;
    LogTable& operator=(const LogTable&) = delete;

    // One row per line that is not empty or blank; lines end in CR LF or LF.
    // A line that is not UTF-8 is read as Windows-1252.
    static LogTable fromBytes(QByteArrayView bytes, const QString& dateFormat = systemDateFormat());
    // The same, keeping `bytes` rather than a copy of them.
    static LogTable fromOwnedBytes(QByteArray&& bytes, const QString& dateFormat = systemDateFormat());

    int size() const { return static_cast<int>(m_order.size()); }
    // Row `index` in the order shown, decoded.
    LogRow row(int index) const;
    QString text(int index, int column) const;
    int line(int index) const { return m_order[static_cast<size_t>(index)]; }
    bool converts(int index) const;

    // The durations of the rows from `first` to `last` that convert, and how many they are.
    struct Durations
    {
        qint64 seconds = 0;
        qint64 count = 0;
    };
    Durations durationsOf(int first, int last) const;

    // The order right after loading: by the first column's text as the locale compares it, case
    // sensitive; lines with equal text keep their order in the file.
    void sortByFirstColumn(const QCollator& collator);
    // Stable, by compare_items.
    void sortBy(int column, int direction);
    // The same, sorting `chunkRows` rows at a time and merging them: what bounds the memory a
    // sort needs beside the table.
    void sortBy(int column, int direction, int chunkRows);
    static constexpr int DefaultSortChunk = 1 << 18;

    // The runs of consecutive rows for which `wanted` holds.
    QList<RowRun> runsWhere(const std::function<bool(const LogRow&)>& wanted) const;
    // The same for the quick selections, from the dates converted on loading.
    QList<RowRun> runsDatedOn(const QDate& day) const;
    QList<RowRun> runsInMonthOf(const QDate& day) const;

    // The error text of the first row in file order that does not convert.
    std::optional<QString> firstConversionError() const;
    // How many rows do not convert.
    qsizetype unconvertedCount() const;

private:
    static constexpr qint32 NoDay = std::numeric_limits<qint32>::min();
    static constexpr quint32 NoSeconds = std::numeric_limits<quint32>::max();
    static constexpr quint32 ManySeconds = NoSeconds - 1; // the figure is in m_manySeconds

    class Loader;
    friend class Loader;
    struct SortKeys;

    // In file order.
    qint64 startOf(int line) const;
    std::string_view bytesOf(int line) const; // without the line end
    bool isUtf8(std::string_view bytes) const;
    std::array<QString, LogColumnCount> fieldsOf(int line) const;
    QString fieldOf(int line, int column) const;
    std::optional<qint64> secondsOf(int line) const;
    template <typename Wanted> QList<RowRun> runsOfLines(Wanted wanted) const;

    QByteArray m_bytes;
    bool m_utf8 = true; // the file as a whole is UTF-8
    QString m_dateFormat;
    // Per line: the low 32 bits of where it starts, and the lines where a further 4 GiB begin.
    std::vector<quint32> m_starts;
    std::vector<int> m_highStarts;
    std::vector<qint32> m_days; // Julian day, NoDay when `Datum` does not convert
    std::vector<quint32> m_seconds;
    std::unordered_map<int, qint64> m_manySeconds;
    std::vector<int> m_order; // the line shown in each row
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
