#include "ui/uLogView.h"

#include "core/ErrorReport.h"
#include "core/Errors.h"
#include "core/PosixFile.h"
#include "core/logview/LogSelection.h"
#include "core/logview/LogTableModel.h"
#include "core/report/LogExport.h"
#include "ui/NoTaskbarEntry.h"
#include "ui/WindowKeys.h"
#include "ui/WindowLook.h"

#include <QCloseEvent>
#include <QCollator>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr int ColumnWidths[LogColumnCount] = {50, 100, 100, 100, 100, 200};
constexpr int PanelWidth = 177;
// A panel may grow up to the buttons, so that a sum of many hours is never cut off.
constexpr int PanelMaxWidth = 344 - 8 - 8;

QLabel* makeSummaryPanel(QWidget* parent, const char* name, int y)
{
    auto* panel = new QLabel(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setMidLineWidth(0);
    panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    panel->setIndent(3);
    panel->setGeometry(8, y, PanelWidth, 25);
    return panel;
}

// Freed blocks stay with the process until the allocator is asked to give them back: after a
// large log, while the viewer is closed, that is most of what it held.
void giveBackFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void showInPanel(QLabel* panel, const QString& text, double growth)
{
    panel->setText(text);
    panel->resize(
        std::clamp(panel->sizeHint().width() + 4, grown(PanelWidth, growth), grown(PanelMaxWidth, growth)),
        panel->height());
}

} // namespace

TLogView::TLogView(const LogFiles& files, const Clock& clock, MessageDisplay& messages, QWidget* parent,
                   LogReader read)
    : QWidget(parent, Qt::Window), m_files(files), m_clock(clock), m_messages(messages, this),
      m_read(std::move(read)), m_askExportPath([](QWidget* window) {
          return QFileDialog::getSaveFileName(window, QStringLiteral("Exportieren"),
                                              QDir::homePath() + QStringLiteral("/zvl.csv"),
                                              QStringLiteral("CSV-Dateien (*.csv)"));
      })
{
    setObjectName(QStringLiteral("LogView"));
    setWindowTitle(QStringLiteral("Logdatei-Betrachter"));
    useWindowFont(this);
    resize(m_outer);

    createList();
    createPanel();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ListView1);
    layout->addWidget(Panel1);
    growLayout(Panel1, m_growth);
    Panel1->setFixedHeight(grown(80, m_growth));
    ListView1Change();
    closeOnEscape(this);
}

void TLogView::createList()
{
    m_model = new LogTableModel(this);
    ListView1 = new QTableView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setModel(m_model);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setShowGrid(false);
    ListView1->setWordWrap(false);
    ListView1->setTabKeyNavigation(false);

    QHeaderView* columns = ListView1->horizontalHeader();
    columns->setSectionsClickable(true);
    columns->setHighlightSections(false);
    // The comment column takes what the window has to spare; at the designed size that is
    // its designed width.
    columns->setStretchLastSection(true);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < LogColumnCount; ++column) {
        columns->resizeSection(column, grown(ColumnWidths[column], m_growth));
    }

    // The headers draw no selection, yet Qt's header asks the list's selection whether each column
    // is wholly selected, row by row, at every paint: a long log made "&alles" take a second.
    columns->setSelectionModel(new QItemSelectionModel(m_model, columns));
    createRowHeader();

    connect(columns, &QHeaderView::sectionClicked, this, &TLogView::ListView1ColumnClick);
    connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TLogView::ListView1Change);
}

// Hidden, yet Qt's header keeps a size for every row it has had. A fresh one on every closing
// gives that memory back too.
void TLogView::createRowHeader()
{
    auto* rows = new QHeaderView(Qt::Vertical, ListView1);
    ListView1->setVerticalHeader(rows);
    rows->setSelectionModel(ListView1->horizontalHeader()->selectionModel());
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(ListView1->fontMetrics().height() + 4);
}

QPushButton* TLogView::addButton(const char* name, const QString& text, int x, int y)
{
    auto* button = new QPushButton(text, Panel1);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x, y, 75, 25);
    return button;
}

void TLogView::createPanel()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(80);

    pMark = makeSummaryPanel(Panel1, "pMark", 8);
    pMark->setToolTip(QStringLiteral("Markierte Dauer"));
    pMinuten = makeSummaryPanel(Panel1, "pMinuten", 40);

    connect(addButton("btnGesamt", QStringLiteral("&alles"), 344, 16), &QPushButton::clicked, this,
            &TLogView::btnGesamtClick);
    connect(addButton("btnNichts", QStringLiteral("&nichts"), 424, 16), &QPushButton::clicked, this,
            &TLogView::btnNichtsClick);
    connect(addButton("btnRefresh", QStringLiteral("Neu &laden"), 512, 16), &QPushButton::clicked, this,
            &TLogView::btnRefreshClick);
    connect(addButton("btnClose", QStringLiteral("&Schließen"), 592, 16), &QPushButton::clicked, this,
            &TLogView::btnCloseClick);
    connect(addButton("btnTag", QStringLiteral("&Heute"), 344, 48), &QPushButton::clicked, this,
            &TLogView::btnTagClick);
    connect(addButton("btnMonat", QStringLiteral("akt. &Monat"), 424, 48), &QPushButton::clicked, this,
            &TLogView::btnMonatClick);
    QPushButton* exportButton = addButton("btnExport", QStringLiteral("Exportieren..."), 512, 48);
    exportButton->setFixedWidth(155);
    connect(exportButton, &QPushButton::clicked, this, &TLogView::btnExportClick);
}

void TLogView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous()) {
        return;
    }
    if (!m_centred && screen()) {
        fitFrame();
        centreOnScreen(this);
        m_centred = true;
    }
    FormShow();
}

// A window manager frames the window only after it is shown, and the move that follows brings
// the frame's size.
void TLogView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (m_centred) {
        fitFrame();
    }
}

// The frame keeps its outer size as long as the user has not resized the window.
void TLogView::fitFrame()
{
    const QSize frame = frameGeometry().size() - size();
    if (frame == m_frame || size() != m_outer - m_frame) {
        return;
    }
    m_frame = frame;
    resize(m_outer - frame);
    centreOnScreen(this);
}

void TLogView::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TLogView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || !isVisible()) {
        return;
    }
    // Minimizing closes the window. Closing later lets a minimize that also shows the window
    // finish first; the platform's late echo of the state must not close a later showing.
    QTimer::singleShot(0, this, [this] {
        if (!isMinimized() || !isVisible()) {
            return;
        }
        // Un-minimised before it closes: on X11 Qt maps a window whose minimised state it clears,
        // and clearing it after the close left an empty frame on the screen (seen under KWin).
        setWindowState(windowState() & ~Qt::WindowMinimized);
        close();
    });
}

void TLogView::FormShow()
{
    runReported(m_messages, [this] {
        keepOffTaskbar(this);
        load_log();
    });
}

void TLogView::FormClose()
{
    runReported(m_messages, [this] {
        m_model->clear();
        createRowHeader();
        ListView1Change();
        giveBackFreedMemory();
    });
}

void TLogView::btnRefreshClick()
{
    runReported(m_messages, [this] {
        m_model->clear();
        ListView1Change();
        load_log();
    });
}

void TLogView::btnCloseClick()
{
    runReported(m_messages, [this] { close(); });
}

void TLogView::ListView1Change()
{
    runReported(m_messages, [this] {
        QList<RowRun> runs;
        for (const QItemSelectionRange& range : ListView1->selectionModel()->selection()) {
            runs.append({range.top(), range.bottom()});
        }
        const SelectionSummary summary = summarizeSelection(m_model->table(), runs);
        showInPanel(pMark, summary.mark, m_growth);
        showInPanel(pMinuten, summary.minutes, m_growth);
    });
}

void TLogView::ListView1ColumnClick(int column)
{
    runReported(m_messages, [this, column] {
        m_sort.columnClicked(column);
        m_model->sortRows(m_sort.sortColumn, m_sort.sortDirection);
    });
}

void TLogView::btnGesamtClick()
{
    runReported(m_messages, [this] { ListView1->selectAll(); });
}

void TLogView::btnNichtsClick()
{
    runReported(m_messages, [this] { ListView1->clearSelection(); });
}

void TLogView::btnTagClick()
{
    runReported(m_messages, [this] {
        const QDate today = m_clock.now().date();
        selectRuns(m_model->table().runsDatedOn(today));
    });
}

void TLogView::btnMonatClick()
{
    runReported(m_messages, [this] {
        const QDate today = m_clock.now().date();
        selectRuns(m_model->table().runsInMonthOf(today));
    });
}

void TLogView::btnExportClick()
{
    runReported(m_messages, [this] {
        const QString path = m_askExportPath ? m_askExportPath(this) : QString();
        if (path.isEmpty()) {
            return;
        }
        std::vector<int> rows;
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (ListView1->selectionModel()->isRowSelected(row)) {
                rows.push_back(row);
            }
        }
        const std::optional<qint64> price = m_price ? m_price() : std::nullopt;
        writeExport(path, exportCsv(m_model->table(), rows, m_files.log_file(), price));
    });
}

// One selection change for the whole quick selection, so the summary is computed once.
void TLogView::selectRuns(const QList<RowRun>& runs)
{
    QItemSelection selection;
    for (const RowRun& run : runs) {
        selection.append(
            QItemSelectionRange(m_model->index(run.first, 0), m_model->index(run.last, LogColumnCount - 1)));
    }
    ListView1->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // The first row chosen, where the list shows it: on a long log it may be far below.
    int first = -1;
    for (const RowRun& run : runs) {
        first = first < 0 ? run.first : std::min(first, run.first);
    }
    if (first >= 0) {
        ListView1->scrollTo(m_model->index(first, 0), QAbstractItemView::PositionAtTop);
    }
}

void TLogView::load_log()
{
    const QString path = m_files.log_file();
    if (!PosixFile::exists(path)) {
        m_messages.message(QStringLiteral("Es existiert keine Logdatei."));
        return;
    }
    QByteArray bytes;
    std::optional<IoError> readError;
    try {
        m_read(path, bytes);
    } catch (const IoError& e) {
        // The rows read so far stay; a line the error cut off is not one of them.
        readError = e;
        bytes.truncate(bytes.lastIndexOf('\n') + 1);
    }
    LogTable table = LogTable::fromOwnedBytes(std::move(bytes));
    QCollator collator(QLocale::system());
    collator.setCaseSensitivity(Qt::CaseSensitive);
    table.sortByFirstColumn(collator);
    m_model->setTable(std::move(table));
    ListView1Change();
    if (readError) {
        throw *readError;
    }
    // Rows that do not convert are told of once here, in one box, rather than at every selection.
    const LogTable& shown = m_model->table();
    if (const auto problem = shown.firstConversionError()) {
        m_messages.error(badLinesReportText(*problem, shown.unconvertedCount() - 1));
    }
}
