/*
 * Tests the log viewer from the outside: a test sets up a program folder, shows the window,
 * clicks, and reads back the list, the selection and the two sum labels. The log is read when the
 * window is shown, so it has to be in place before open(), and later changes to it count only
 * after a new showing or "Neu laden". The clock stands still on a fixed day, which decides what is
 * today and this month. Messages are collected for comparing, and the file reader can be replaced
 * to let reading fail.
 */
#include "core/Errors.h"
#include "core/PosixFile.h"
#include "core/TextConversions.h"
#include "core/log/LogLine.h"
#include "tests/support/LayoutCheck.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"
#include "ui/WindowLook.h"
#include "ui/uLogView.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cerrno>

// Every test makes its own Viewer, so rows, selection, messages and sort direction start afresh
// each time, also for each row of a data table.
class TestLogView : public QObject
{
    Q_OBJECT

private slots:
    void buttonsSitInPanel1WithTheirTexts_data();
    void buttonsSitInPanel1WithTheirTexts();
    void listFillsTheWindowAbovePanel1();
    void allRowsShowTheirSumAndBegunMinutes_data();
    void allRowsShowTheirSumAndBegunMinutes();
    void nothingSelectedShowsZero();
    void clickedRowsAreSummed();
    void quickSelectionsPickTodayOrThisMonthOfThisYear_data();
    void quickSelectionsPickTodayOrThisMonthOfThisYear();
    void quickSelectionScrollsItsFirstRowIntoView_data();
    void quickSelectionScrollsItsFirstRowIntoView();
    void longCommentShowsWholeAsTipAndItsColumnStretches();
    void escapeClosesTheViewer();
    void columnClicksSortDescendingFirstThenReverseForTheWholeRun();
    void selectionFollowsItsRowsWhenSorting();
    void commentWithSemicolonsShowsWhole();
    void missingLogFileIsToldAndTheListStaysEmpty();
    void closingEmptiesTheListAndTheNextShowingRereads_data();
    void closingEmptiesTheListAndTheNextShowingRereads();
    void badRowIsListedLeftOutAndToldOncePerLoading();
    void readErrorPartWayKeepsTheRowsReadSoFar();
};

namespace {

// A Sunday: in a list sorted by `Tag` its "So." comes at the bottom. The tests of scrolling and of
// sorting with a selection build on this.
const QDate Today(2026, 3, 15);

// Start and stop are an hour apart whatever the duration, so a sum that comes out right was taken
// from the duration field and not worked out from the times.
QByteArray line(const QDate& date, const QString& duration,
                const QString& comment = QStringLiteral("manuell"))
{
    const QStringList fields{
        weekdayAbbreviation(date), dateText(date), "20:00:00", "21:00:00", duration, comment};
    return fields.join(u';').toUtf8() + "\r\n";
}

// A program folder with a log, and the viewer on it.
struct Viewer
{
    // The log is written after the view has been built, which is early enough because the view
    // reads it when shown. Without withLog there is no file at all, which is another case than an
    // empty log.
    explicit Viewer(const QByteArray& log = {}, bool withLog = true,
                    TLogView::LogReader read = PosixFile::readInto)
        : reader(std::move(read))
    {
        if (withLog) {
            writeFile(dir.logPath(), log);
        }
    }

    ProgramDir dir;
    RecordingMessages messages;
    LogFiles files{dir.programPath, messages};
    TestClock clock{QDateTime(Today, QTime(12, 0))};
    // Has to stand before view: members are built in the order declared, and view takes the
    // reader, files, clock and messages in its initializer.
    TLogView::LogReader reader;
    TLogView view{files, clock, messages, nullptr, reader};

    QTableView* list() const { return view.findChild<QTableView*>(QStringLiteral("ListView1")); }
    QString panel(const char* name) const
    {
        return view.findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    void click(const char* button)
    {
        QTest::mouseClick(view.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    }
    // Aims at the middle of the title, away from the edges, where the mouse would resize the
    // column. Both the position and the click belong to the viewport, so a scrolled header works
    // too.
    void clickHeader(int column)
    {
        QHeaderView* header = list()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    // The row counts as shown, after sorting, not as in the file. It must be in view, since the
    // click goes to the cell's place on the screen.
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect cell = list()->visualRect(list()->model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, modifiers, cell.center());
    }
    int rows() const { return list()->model()->rowCount(); }
    // Keeps the order shown, which makes it the one to use for testing a sort.
    QStringList column(int c) const
    {
        QStringList texts;
        for (int r = 0; r < rows(); ++r) {
            texts << list()->model()->index(r, c).data().toString();
        }
        return texts;
    }
    // Sorted by text, so expected values are given alphabetically, whatever the order on the
    // screen.
    QStringList selected(int c) const
    {
        QStringList texts;
        for (const QModelIndex& index : list()->selectionModel()->selectedRows(c)) {
            texts << index.data().toString();
        }
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    bool open()
    {
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    }
};

} // namespace

void TestLogView::buttonsSitInPanel1WithTheirTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    QTest::newRow("alles") << "btnGesamt"
                           << "alles";
    QTest::newRow("nichts") << "btnNichts"
                            << "nichts";
    QTest::newRow("Neu laden") << "btnRefresh"
                               << "Neu laden";
    QTest::newRow("Schließen") << "btnClose"
                               << "Schließen";
    QTest::newRow("Heute") << "btnTag"
                           << "Heute";
    QTest::newRow("akt. Monat") << "btnMonat"
                                << "akt. Monat";
}

void TestLogView::buttonsSitInPanel1WithTheirTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    Viewer v;
    QVERIFY(v.open());
    const auto* button = v.view.findChild<QPushButton*>(name);
    QVERIFY(button);
    // The text as designed, with a key of its own (Alt and the underlined letter).
    QCOMPARE(QString(button->text()).remove(QLatin1Char('&')), text);
    QCOMPARE(button->text().count(QLatin1Char('&')), 1);
    QCOMPARE(button->parentWidget()->objectName(), QStringLiteral("Panel1"));
    // Every button and both panels inside Panel1, each text in full, none over another.
    QVERIFY2(layoutProblem(*button->parentWidget()).isEmpty(),
             qPrintable(layoutProblem(*button->parentWidget())));
}

void TestLogView::listFillsTheWindowAbovePanel1()
{
    Viewer v(line(Today, "00:00:01"));
    QCOMPARE(v.view.windowTitle(), QStringLiteral("Logdatei-Betrachter"));
    QCOMPARE(v.view.font().pixelSize(), WindowFontPixels);
    QVERIFY(v.open());
    // The outer size, frame included.
    QCOMPARE(v.view.frameGeometry().size(), QSize(678, 491));

    const auto* panel1 = v.view.findChild<QWidget*>(QStringLiteral("Panel1"));
    const QRect window = v.view.rect();
    QCOMPARE(panel1->geometry().bottomLeft(), window.bottomLeft());
    QCOMPARE(panel1->width(), window.width());
    // The list takes all that Panel1 leaves: the full width, from the top down to the panel's
    // upper edge.
    QCOMPARE(v.list()->geometry(), QRect(0, 0, window.width(), panel1->y()));
    const auto* pMark = v.view.findChild<QLabel*>(QStringLiteral("pMark"));
    QCOMPARE(pMark->parentWidget(), panel1);
    QCOMPARE(pMark->toolTip(), QStringLiteral("Markierte Dauer"));

    const QStringList titles{"Tag", "Datum", "Startzeit", "Stoppzeit", "Dauer", "Kommentar"};
    const QHeaderView* header = v.list()->horizontalHeader();
    for (int c = 0; c < 6; ++c) {
        QCOMPARE(v.list()->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
        QVERIFY2(header->fontMetrics().horizontalAdvance(titles[c]) < v.list()->columnWidth(c),
                 qPrintable(titles[c]));
    }
    QCOMPARE(v.list()->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(v.list()->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(v.list()->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// The minutes are the whole minutes of the sum plus one for each row: 60 seconds in two rows give
// 1 + 2 = 3, and 30 hours in two rows give 1800 + 2 = 1802, shown with a dot for the thousands.
// "Eintrag" in the singular is for exactly one row.
void TestLogView::allRowsShowTheirSumAndBegunMinutes_data()
{
    QTest::addColumn<QStringList>("durations");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("minutes");

    QTest::newRow("one row") << QStringList{"00:10:30"} << "Markiert: 00:10:30, 1 Eintrag"
                             << "angefangene Minuten: 11";
    QTest::newRow("two half minutes")
        << QStringList{"00:00:30", "00:00:30"} << "Markiert: 00:01:00, 2 Einträge"
        << "angefangene Minuten: 3";
    QTest::newRow("30 hours in two rows")
        << QStringList{"15:00:00", "15:00:00"} << "Markiert: 30:00:00, 2 Einträge"
        << "angefangene Minuten: 1.802";
    // 1200 hours are 72000 minutes, more than the 65535 that 16 bits hold, and the two rows make
    // it 72002. Hours may have more than two digits, in the log as in the sum.
    QTest::newRow("minutes past 16 bits")
        << QStringList{"1100:00:00", "100:00:00"} << "Markiert: 1200:00:00, 2 Einträge"
        << "angefangene Minuten: 72.002";
}

void TestLogView::allRowsShowTheirSumAndBegunMinutes()
{
    QFETCH(QStringList, durations);
    QFETCH(QString, mark);
    QFETCH(QString, minutes);
    QByteArray log;
    for (const QString& duration : durations) {
        log += line(Today, duration);
    }
    Viewer v(log);
    QVERIFY(v.open());
    v.click("btnGesamt");
    QCOMPARE(v.panel("pMark"), mark);
    QCOMPARE(v.panel("pMinuten"), minutes);
    const auto* pMark = v.view.findChild<QLabel*>(QStringLiteral("pMark"));
    // Checked for each sum, as the label needs more room when the hours grow to four digits.
    QVERIFY2(pMark->width() >= pMark->sizeHint().width(), "the sum is cut off");
}

// Without a chosen row the minutes are 0, not 1. This holds right after loading as well as after
// "nichts".
void TestLogView::nothingSelectedShowsZero()
{
    Viewer v(line(Today, "00:10:30") + line(Today, "01:00:00"));
    QVERIFY(v.open());
    QCOMPARE(v.panel("pMark"), QStringLiteral("Markiert: 00:00:00, 0 Einträge"));
    QCOMPARE(v.panel("pMinuten"), QStringLiteral("angefangene Minuten: 0"));
    v.click("btnGesamt");
    QCOMPARE(v.panel("pMark"), QStringLiteral("Markiert: 01:10:30, 2 Einträge"));
    v.click("btnNichts");
    QVERIFY(!v.list()->selectionModel()->hasSelection());
    QCOMPARE(v.panel("pMark"), QStringLiteral("Markiert: 00:00:00, 0 Einträge"));
    QCOMPARE(v.panel("pMinuten"), QStringLiteral("angefangene Minuten: 0"));
}

// 10, 20 and 40 seconds give another sum for each choice of rows, so the label tells which ones
// were counted. Rows 0 and 2 make 50 seconds: no whole minute, plus one for each row, is 2.
void TestLogView::clickedRowsAreSummed()
{
    Viewer v(line(Today, "00:00:10") + line(Today, "00:00:20") + line(Today, "00:00:40"));
    QVERIFY(v.open());
    v.clickRow(0);
    QCOMPARE(v.panel("pMark"), QStringLiteral("Markiert: 00:00:10, 1 Eintrag"));
    v.clickRow(2, Qt::ControlModifier);
    QCOMPARE(v.panel("pMark"), QStringLiteral("Markiert: 00:00:50, 2 Einträge"));
    QCOMPARE(v.panel("pMinuten"), QStringLiteral("angefangene Minuten: 2"));
    v.clickRow(0, Qt::ControlModifier);
    QCOMPARE(v.panel("pMark"), QStringLiteral("Markiert: 00:00:40, 1 Eintrag"));
}

// Today's rows make 10 + 20 minutes; the month adds the hour of 1 March, which gives 01:30:00.
void TestLogView::quickSelectionsPickTodayOrThisMonthOfThisYear_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("comments");
    QTest::addColumn<QString>("mark");

    QTest::newRow("Heute") << "btnTag" << QStringList{"heute 1", "heute 2"}
                           << "Markiert: 00:30:00, 2 Einträge";
    QTest::newRow("akt. Monat") << "btnMonat" << QStringList{"Monatsanfang", "heute 1", "heute 2"}
                                << "Markiert: 01:30:00, 3 Einträge";
}

void TestLogView::quickSelectionsPickTodayOrThisMonthOfThisYear()
{
    QFETCH(QString, button);
    QFETCH(QStringList, comments);
    QFETCH(QString, mark);
    // The rows to be left out each miss by one thing: the same day a year earlier, the same day a
    // month earlier, and a row of today with an unreadable duration.
    Viewer v(line(Today, "00:10:00", "heute 1") + line(Today.addYears(-1), "02:00:00", "vor einem Jahr") +
             line(QDate(2026, 3, 1), "01:00:00", "Monatsanfang") + line(Today, "00:20:00", "heute 2") +
             line(QDate(2026, 2, 15), "04:00:00", "Vormonat") + line(Today, "kaputt", "heute, kaputt"));
    QVERIFY(v.open());
    // All rows are chosen first, so the quick selection has to replace the old one and not add to
    // it.
    v.click("btnGesamt");
    // The temporary from toLatin1() lives until the call is over, so the pointer stays valid
    // inside click().
    v.click(button.toLatin1().constData());
    QCOMPARE(v.selected(5), comments);
    QCOMPARE(v.panel("pMark"), mark);
}

void TestLogView::quickSelectionScrollsItsFirstRowIntoView_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Heute") << "btnTag";
    QTest::newRow("akt. Monat") << "btnMonat";
}

// Four years of periods before this month's: the rows chosen are far below the first screen.
void TestLogView::quickSelectionScrollsItsFirstRowIntoView()
{
    QFETCH(QString, button);
    QByteArray log;
    // The newest of these 1460 rows is 32 days before Today, on 11 February, so none of them falls
    // into the current month.
    for (int day = 4 * 365; day > 0; --day) {
        log += line(Today.addDays(-day - 31), "00:10:00", "früher");
    }
    log += line(Today, "00:20:00", "heute");
    Viewer v(log);
    QVERIFY(v.open());
    QTableView* list = v.list();
    const QModelIndex first = list->model()->index(0, 0);
    // The list has to start at its top; otherwise the check after the click could pass without any
    // scrolling.
    QVERIFY(list->viewport()->rect().contains(list->visualRect(first)));

    v.click(button.toLatin1().constData());
    QCOMPARE(v.selected(5), QStringList{"heute"});
    const QModelIndex chosen = list->selectionModel()->selectedRows().first();
    QVERIFY2(list->viewport()->rect().contains(list->visualRect(chosen)),
             qPrintable(QStringLiteral("row %1 is out of view").arg(chosen.row())));
}

void TestLogView::longCommentShowsWholeAsTipAndItsColumnStretches()
{
    const QString comment = QStringLiteral("DFÜ: ") + QString(120, QLatin1Char('x'));
    Viewer v(line(Today, "00:10:00", comment));
    QVERIFY(v.open());
    QTableView* list = v.list();
    QCOMPARE(list->model()->index(0, 5).data(Qt::ToolTipRole).toString(), comment);
    // Only the comment is tested to have a tip; the duration beside it must have none.
    QVERIFY(!list->model()->index(0, 4).data(Qt::ToolTipRole).isValid());

    QHeaderView* header = list->horizontalHeader();
    const int before = header->sectionSize(5);
    QVERIFY(before >= 200 - 30); // the designed width, less what a scroll bar takes
    v.view.resize(v.view.width() + 300, v.view.height());
    // The comment column takes all of the 300 new pixels, while the date column keeps its 100. The
    // layout may follow the resize a little later, hence the waiting comparison.
    QTRY_COMPARE(header->sectionSize(5), before + 300);
    QCOMPARE(header->sectionSize(1), 100);
}

void TestLogView::escapeClosesTheViewer()
{
    Viewer v(line(Today, "00:10:00", "a"));
    QVERIFY(v.open());
    QVERIFY(QTest::qWaitForWindowActive(&v.view));
    // The key goes to the list and not to the window, so Escape has to work from a child widget
    // too.
    QTest::keyClick(v.list(), Qt::Key_Escape);
    QVERIFY(!v.view.isVisible());
    QCOMPARE(v.rows(), 0); // closed as by its button: the list is emptied
}

void TestLogView::columnClicksSortDescendingFirstThenReverseForTheWholeRun()
{
    Viewer v(line(QDate(2005, 2, 1), "00:00:02", "a") + line(QDate(2005, 1, 10), "10:00:00", "b") +
             line(QDate(2004, 3, 2), "01:00:00", "c"));
    QVERIFY(v.open());
    // Dates are ordered as text: 10.01.2005, 02.03.2004, 01.02.2005 is descending by the first
    // characters, though not in time.
    v.clickHeader(1);
    QCOMPARE(v.column(1), QStringList({dateText(QDate(2005, 1, 10)), dateText(QDate(2004, 3, 2)),
                                       dateText(QDate(2005, 2, 1))}));
    // The direction turns with each click, even on another column: descending, now ascending, and
    // descending again at the third click below.
    v.clickHeader(4);
    QCOMPARE(v.column(4), QStringList({"00:00:02", "01:00:00", "10:00:00"}));

    v.view.close();
    QVERIFY(v.open());
    v.clickHeader(5);
    QCOMPARE(v.column(5), QStringList({"c", "b", "a"}));
}

void TestLogView::selectionFollowsItsRowsWhenSorting()
{
    // At first b, a Saturday, stands above the Sundays a and c; sorting by duration puts it last.
    // The chosen rows move up with that, so a selection kept by row number would end on the wrong
    // rows. Their 3 + 2 seconds stay the sum.
    Viewer v(line(Today, "00:00:03", "a") + line(Today.addDays(-1), "00:00:01", "b") +
             line(Today, "00:00:02", "c"));
    QVERIFY(v.open());
    v.click("btnTag");
    v.clickHeader(4);
    QCOMPARE(v.column(5), QStringList({"a", "c", "b"}));
    QCOMPARE(v.selected(5), QStringList({"a", "c"}));
    QCOMPARE(v.panel("pMark"), QStringLiteral("Markiert: 00:00:05, 2 Einträge"));
}

void TestLogView::commentWithSemicolonsShowsWhole()
{
    // The first five semicolons part the fields; those after them belong to the comment.
    Viewer v("So.;10.04.2005;20:15:02;21:03:40;00:48:38;DFÜ: a;b;c\r\n");
    QVERIFY(v.open());
    QCOMPARE(v.column(4), QStringList{"00:48:38"});
    QCOMPARE(v.column(5), QStringList{"DFÜ: a;b;c"});
}

// A log that doesn't exist is told as a message, not as an error, and the viewer stays open and
// usable.
void TestLogView::missingLogFileIsToldAndTheListStaysEmpty()
{
    Viewer v({}, false);
    QVERIFY(v.open());
    QCOMPARE(v.messages.messages, QStringList{"Es existiert keine Logdatei."});
    QVERIFY(v.messages.errors.isEmpty());
    QVERIFY(v.view.isVisible());
    QCOMPARE(v.rows(), 0);
    v.click("btnGesamt");
    QCOMPARE(v.panel("pMark"), QStringLiteral("Markiert: 00:00:00, 0 Einträge"));
}

void TestLogView::closingEmptiesTheListAndTheNextShowingRereads_data()
{
    QTest::addColumn<bool>("minimize");
    QTest::newRow("minimize") << true;
    QTest::newRow("Schließen") << false;
}

// Minimizing counts as closing: the window is hidden and emptied just as by the button, and it
// comes back in its normal state.
void TestLogView::closingEmptiesTheListAndTheNextShowingRereads()
{
    QFETCH(bool, minimize);
    Viewer v(line(Today, "00:00:01", "eins"));
    QVERIFY(v.open());
    QCOMPARE(v.column(5), QStringList{"eins"});
    // Changed while the viewer is open with one row, so the two rows after reopening can only come
    // from a new reading.
    writeFile(v.dir.logPath(), line(Today, "00:00:01", "eins") + line(Today.addDays(-1), "00:00:01", "zwei"));

    if (minimize) {
        v.view.showMinimized();
    } else {
        v.click("btnClose");
    }
    // The change to minimized may be handled later than the call, so the test waits instead of
    // checking at once.
    QTRY_VERIFY(!v.view.isVisible());
    QCOMPARE(v.rows(), 0);

    QVERIFY(v.open());
    QVERIFY(!v.view.isMinimized());
    QCOMPARE(v.rows(), 2);
    QVERIFY(v.column(5).contains("zwei"));
}

// A row with an unreadable duration stays visible but counts in no sum and is skipped by "Heute".
// The good row's 630 seconds give 10 + 1 minutes.
void TestLogView::badRowIsListedLeftOutAndToldOncePerLoading()
{
    Viewer v(line(Today, "00:10:30", "gut") + line(Today, "kaputt", "schlecht"));
    QVERIFY(v.open());
    QCOMPARE(v.rows(), 2);
    QCOMPARE(v.messages.errors, QStringList{"'kaputt' ist keine gültige Uhrzeit."});

    v.click("btnGesamt");
    QCOMPARE(v.panel("pMark"), QStringLiteral("Markiert: 00:10:30, 1 Eintrag"));
    QCOMPARE(v.panel("pMinuten"), QStringLiteral("angefangene Minuten: 11"));
    v.click("btnTag");
    QCOMPARE(v.selected(5), QStringList{"gut"});
    v.click("btnMonat");
    v.click("btnNichts");
    // The error belongs to loading: the four selection clicks add none, while "Neu laden" reads
    // the row again and adds the second.
    QCOMPARE(v.messages.errors.size(), 1);

    v.click("btnRefresh");
    QVERIFY(v.view.isVisible());
    QCOMPARE(v.rows(), 2);
    QCOMPARE(v.messages.errors.size(), 2);
}

void TestLogView::readErrorPartWayKeepsTheRowsReadSoFar()
{
    const QByteArray log =
        line(Today, "00:00:01", "eins") + line(Today, "00:00:02", "zwei") + line(Today, "00:00:04", "drei");
    // The disk fails in the middle of the third line.
    const auto failing = [cut = log.size() - 10](const QString& path, QByteArray& into) {
        PosixFile::readInto(path, into);
        into.truncate(cut);
        throw IoError::fromErrno(EIO);
    };
    Viewer v(log, true, failing);
    QVERIFY(v.open());
    QCOMPARE(v.rows(), 2);
    // Only the read error is told, with EIO as its number: the torn third line is dropped without
    // a complaint about its time.
    QCOMPARE(v.messages.errors, QStringList{"E/A-Fehler 5."});
    v.click("btnGesamt");
    QCOMPARE(v.selected(5), (QStringList{"eins", "zwei"}));
    // 1 + 2 seconds; with the third row it would be 7.
    QCOMPARE(v.panel("pMark"), QStringLiteral("Markiert: 00:00:03, 2 Einträge"));

    v.click("btnRefresh");
    // Loading again starts from an empty list: two rows, not four, and the error is told once
    // more.
    QCOMPARE(v.rows(), 2);
    QCOMPARE(v.messages.errors.size(), 2);
}

QTEST_MAIN(TestLogView)
#include "tst_logview.moc"
