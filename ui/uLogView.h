#pragma once

#include "core/Clock.h"
#include "core/MessageDisplay.h"
#include "core/PosixFile.h"
#include "core/log/LogFiles.h"
#include "core/logview/LogTable.h"
#include "ui/WindowLook.h"
#include "ui/WindowMessages.h"

#include <QWidget>

#include <functional>
#include <optional>

class LogTableModel;
class QItemSelection;
class QLabel;
class QPushButton;
class QTableView;

// The log viewer: lists the log, sums the selected periods and counts the minutes they began.
// Made at its first showing and kept for the whole run; the list holds rows only while the window
// is shown.
class TLogView : public QWidget
{
    Q_OBJECT

public:
    // Reads the log into the bytes given; after a read error, what was read before it stays there.
    using LogReader = std::function<void(const QString& path, QByteArray& into)>;

    TLogView(const LogFiles& files, const Clock& clock, MessageDisplay& messages, QWidget* parent = nullptr,
             LogReader read = PosixFile::readInto);

    // "Exportieren...": where to write (empty: cancelled), a file dialog unless replaced; and the
    // price per begun minute in force, for the cost column.
    using ExportPathAsker = std::function<QString(QWidget* parent)>;
    void setExportPathAsker(ExportPathAsker ask) { m_askExportPath = std::move(ask); }
    void setPriceSource(std::function<std::optional<qint64>()> price) { m_price = std::move(price); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void createList();
    void createRowHeader();
    void createPanel();
    QPushButton* addButton(const char* name, const QString& text, int x, int y);
    void fitFrame();

    void FormShow();
    void FormClose();
    void btnRefreshClick();
    void btnCloseClick();
    void ListView1Change();
    void ListView1ColumnClick(int column);
    void btnGesamtClick();
    void btnNichtsClick();
    void btnTagClick();
    void btnMonatClick();
    void btnExportClick();

    void load_log();
    void selectRuns(const QList<RowRun>& runs);

    const LogFiles& m_files;
    const Clock& m_clock;
    WindowMessages m_messages;
    LogReader m_read;
    ExportPathAsker m_askExportPath;
    std::function<std::optional<qint64>()> m_price;
    LogSortState m_sort;
    bool m_centred = false;
    QSize m_frame{0, 0};
    // The designed outer size (frame included), grown with the desktop's font.
    double m_growth = windowGrowth();
    QSize m_outer = grown(QSize(678, 491), m_growth);

    LogTableModel* m_model = nullptr;
    QTableView* ListView1 = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* pMark = nullptr;
    QLabel* pMinuten = nullptr;
};
