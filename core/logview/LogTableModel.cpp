/*
 * Shows a LogTable to Qt views as a flat, read-only table. Setting a table resets the model, while
 * sorting is announced as a layout change, so that selections can follow their rows; in both cases
 * the table changes only between Qt's paired notices. Texts are fetched from the table cell by
 * cell when a view asks.
 */
#include "core/logview/LogTableModel.h"

#include <vector>

void LogTableModel::setTable(LogTable table)
{
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

void LogTableModel::clear()
{
    setTable(LogTable());
}

void LogTableModel::sortRows(int column, int direction)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after the signal, because a view may create persistent indexes in answer to it.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> lines;
    lines.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex& index : before) {
        lines.push_back(m_table.line(index.row()));
    }

    m_table.sortBy(column, direction);

    std::vector<int> rowOfLine(static_cast<size_t>(m_table.size()));
    for (int row = 0; row < m_table.size(); ++row) {
        rowOfLine[static_cast<size_t>(m_table.line(row))] = row;
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        after.append(
            index(rowOfLine[static_cast<size_t>(lines[static_cast<size_t>(i)])], before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int LogTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : m_table.size();
}

int LogTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : LogColumnCount;
}

QVariant LogTableModel::data(const QModelIndex& index, int role) const
{
    // The comment, which may be longer than its column, shows whole as its tip.
    const bool tip = role == Qt::ToolTipRole && index.column() == LogColumnCount - 1;
    // checkIndex turns away indexes outside the table; text() itself looks rows up unchecked.
    if ((role != Qt::DisplayRole && !tip) || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    return m_table.text(index.row(), index.column());
}

QVariant LogTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const Titles[LogColumnCount] = {"Tag",       "Datum", "Startzeit",
                                                       "Stoppzeit", "Dauer", "Kommentar"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= LogColumnCount) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return QString::fromLatin1(Titles[section]);
}

Qt::ItemFlags LogTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
