/*
 * Shows a table of months by PCs from figures that a reader delivers through signals. Showing the
 * window or pressing the refresh button starts a load and locks that button; either the figures or
 * an error text ends the wait and unlocks it. The button that opens this window sits in another
 * one, whose show events are watched here so that the reader is asked each time whether the button
 * may appear.
 */
#include "ui/statistik/AllPcsWindow.h"

#include "core/Clock.h"
#include "core/TextConversions.h"
#include "core/volume/Volume.h"
#include "db/AllPcsReader.h"
#include "ui/NoTaskbarEntry.h"
#include "ui/WindowLook.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString monthName(int year, int month)
{
    // German whatever the system's language, like the window's other texts: 2024 and 3 give "März
    // 2024".
    return QLocale(QLocale::German).standaloneMonthName(month) + u' ' + QString::number(year);
}

QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

QString allPcsCellText(const PcMonth& figures)
{
    // The volume is both directions added up. The line break makes every cell two lines high, so
    // the rows have to be sized to their contents.
    return durationTextSeconds(figures.seconds) + u'\n' + volumeText(figures.received + figures.sent);
}

AllPcsWindow::AllPcsWindow(AllPcsReader& reader, const Clock& clock, QWidget* parent)
    : QWidget(parent, Qt::Window), m_reader(reader), m_clock(clock)
{
    setObjectName(QStringLiteral("AllPcs"));
    setWindowTitle(QStringLiteral("Alle PCs"));
    useWindowFont(this);
    labelStatus = new QLabel;
    labelStatus->setObjectName(QStringLiteral("labelStatus"));
    labelStatus->setWordWrap(true);
    labelStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tableMonate = new QTableWidget;
    tableMonate->setObjectName(QStringLiteral("tableMonate"));
    tableMonate->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableMonate->horizontalHeader()->setStretchLastSection(true);
    btnRefresh = new QPushButton(QStringLiteral("Aktualisieren"));
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnClose = new QPushButton(QStringLiteral("Schließen"));
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(labelStatus, 1);
    buttons->addWidget(btnRefresh);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tableMonate, 1);
    layout->addLayout(buttons);
    resize(640, 560);

    connect(btnRefresh, &QPushButton::clicked, this, &AllPcsWindow::btnRefreshClick);
    // Hiding keeps the object, its table and its connections to the reader: an answer that comes
    // after closing still fills the table.
    connect(btnClose, &QPushButton::clicked, this, &QWidget::hide);
    connect(&m_reader, &AllPcsReader::loaded, this, &AllPcsWindow::showFigures);
    connect(&m_reader, &AllPcsReader::failed, this, &AllPcsWindow::showFailure);
}

QPushButton* AllPcsWindow::createOpenButton(QWidget* statistik)
{
    auto* open = new QPushButton(QStringLiteral("Alle PCs"), statistik);
    open->setObjectName(QStringLiteral("btnAllePCs"));
    // Hidden explicitly, the button stays away when its parent is shown, until the reader reports
    // that it is available.
    open->hide();
    // On a window already open, show() changes nothing and starts no new load; raise() and
    // activateWindow() then bring it to the front.
    connect(open, &QPushButton::clicked, this, [this] {
        show();
        raise();
        activateWindow();
    });
    // The button is the receiver, so this connection ends with it, even if it is destroyed before
    // this window.
    connect(&m_reader, &AllPcsReader::availability, open, &QWidget::setVisible);
    statistik->installEventFilter(this);
    return open;
}

bool AllPcsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // This only watches: the event goes on to the base class, and the Statistik window still gets
    // it.
    if (event->type() == QEvent::Show) {
        m_reader.probe();
    }
    return QWidget::eventFilter(watched, event);
}

void AllPcsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimized window is
    // restored. It starts no load; only a show by the program does.
    if (!event->spontaneous()) {
        keepOffTaskbar(this);
        btnRefreshClick();
    }
}

void AllPcsWindow::btnRefreshClick()
{
    // Text and lock are set before the request, so that an answer emitted during load() would
    // still have the last word.
    labelStatus->setText(QStringLiteral("wird geladen…"));
    btnRefresh->setEnabled(false);
    m_reader.load(m_clock.now().date());
}

void AllPcsWindow::showFailure(const QString& serverError)
{
    // The table is left alone, so figures from an earlier load stay readable beside the error.
    labelStatus->setText(serverError);
    btnRefresh->setEnabled(true);
}

void AllPcsWindow::showFigures(const AllPcsFigures& figures)
{
    const AllPcsGrid grid = allPcsGrid(figures, m_clock.now().date());
    QStringList columns;
    for (const QString& host : grid.hosts) {
        columns << (host.isEmpty() ? QStringLiteral("(ohne Namen)") : host);
    }
    // The total comes last, after the PCs, so each row of the grid must hold one cell more than
    // there are hosts. With two hosts the columns are 0 and 1 for them and 2 for the total.
    columns << QStringLiteral("Alle PCs");
    // This drops the old items and headers but not the table's size, which is set anew below for
    // the new figures.
    tableMonate->clear();
    tableMonate->setColumnCount(static_cast<int>(columns.size()));
    tableMonate->setHorizontalHeaderLabels(columns);
    tableMonate->setRowCount(static_cast<int>(grid.months.size()));
    QStringList rowNames;
    for (int row = 0; row < grid.months.size(); ++row) {
        const QDate& month = grid.months[row];
        const QString name = monthName(month.year(), month.month());
        // Row 0 is the billing period: it gets an extra line in its header and bold cells.
        rowNames << (row == 0 ? QStringLiteral("Abrechnungszeitraum\n") + name : name);
        for (int c = 0; c < columns.size(); ++c) {
            QTableWidgetItem* item = cell(allPcsCellText(grid.cells[row][c]));
            if (row == 0) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            // The table takes ownership of the item and deletes it at the next clear().
            tableMonate->setItem(row, c, item);
        }
    }
    tableMonate->setVerticalHeaderLabels(rowNames);
    // Once over the filled table: a header that fits itself would measure every row at every cell.
    tableMonate->resizeColumnsToContents();
    tableMonate->resizeRowsToContents();
    // With figures present the empty text removes the loading note.
    labelStatus->setText(
        grid.hosts.isEmpty() ? QStringLiteral("Noch keine Zeiträume in den letzten 24 Monaten.") : QString());
    btnRefresh->setEnabled(true);
}
