#pragma once

#include "core/logview/LogTable.h"

#include <QAbstractTableModel>

// The log viewer's rows for a list view: read-only, six text columns.
class LogTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setTable(LogTable table);
    void clear();
    const LogTable& table() const { return m_table; }

    // Re-sorts by compare_items; selections and other persistent indexes follow their rows.
    void sortRows(int column, int direction);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    LogTable m_table;
};
