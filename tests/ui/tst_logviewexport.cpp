/*
 * Checks the CSV written by the log viewer's export button, byte for byte. A log of three rows,
 * one line of traffic volumes and a fixed price go in; the chosen rows come out in the order
 * shown, or all rows if none is chosen. The question for the target path is answered by the test,
 * which also lets it be cancelled or point to a folder that doesn't exist.
 */
#include "core/log/LogFiles.h"
#include "tests/support/LayoutCheck.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"
#include "ui/uLogView.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

const QByteArray Log = "Mo.;28.12.2026;09:00:00;09:00:20;0:00:20;=1+1\r\n"
                       "Di.;29.12.2026;10:00:00;11:00:00;1:00:00;DFÜ: Telekom LTE\r\n"
                       "Mi.;30.12.2026;12:00:00;12:30:00;0:30:00;Büro\r\n";
// The three bytes in front are the UTF-8 byte order mark, by which a spreadsheet recognizes the
// encoding of "€" and the umlauts.
const QByteArray Header = "\xEF\xBB\xBF"
                          "Datum;Startzeit;Stoppzeit;Dauer (Sekunden);Dauer;Angefangene Minuten;"
                          "Empfangen (Bytes);Gesendet (Bytes);Kosten (€);Kommentar\r\n";
// The list comes sorted by `Tag`: "Di.", "Mi.", "Mo.".
const QByteArray Row29 =
    "29.12.2026;10:00:00;11:00:00;3600;1:00:00;60;52428800;3145728;1,14;DFÜ: Telekom LTE\r\n";
// Begun minutes are rounded up for each row, so 1800 seconds are exactly 30. The price of 1900
// comes to 0,019 € a minute: 30 minutes cost 0,57. Without a volume line for this start, both byte
// fields stay empty.
const QByteArray Row30 = "30.12.2026;12:00:00;12:30:00;1800;0:30:00;30;;;0,57;Büro\r\n";
// 20 seconds count as one minute, and its 0,019 € are rounded to 0,02. The apostrophe keeps a
// spreadsheet from taking the comment as a formula.
const QByteArray Row28 = "28.12.2026;09:00:00;09:00:20;20;0:00:20;1;;;0,02;'=1+1\r\n";

struct Viewer
{
    Viewer()
    {
        writeFile(dir.logPath(), Log);
        // Matched by date and start time, so its two numbers go to the row of 29.12. alone.
        writeFile(dir.file("zvl.vol"), "29.12.2026;10:00:00;52428800;3145728\r\n");
        view.setPriceSource([] { return std::optional<qint64>(1900); });
        // Answers in place of the file dialog. It reads target only when asked, so a test can
        // still change it after making the Viewer; an empty one means cancelled.
        view.setExportPathAsker([this](QWidget*) {
            ++asked;
            return target;
        });
    }
    ProgramDir dir;
    RecordingMessages messages;
    LogFiles files{dir.programPath, messages};
    TestClock clock{QDateTime(QDate(2026, 12, 30), QTime(12, 0))};
    TLogView view{files, clock, messages};
    QString target = dir.file("export.csv");
    int asked = 0;

    QTableView* list() const { return view.findChild<QTableView*>(QStringLiteral("ListView1")); }
    void click(const char* button)
    {
        QTest::mouseClick(view.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    }
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect cell = list()->visualRect(list()->model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, modifiers, cell.center());
    }
    bool open()
    {
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    }
};

} // namespace

// "Exportieren..." in the log viewer: the report's CSV of the rows selected, or of all.
class TestLogViewExport : public QObject
{
    Q_OBJECT

private slots:
    void buttonSitsInPanel1InFull();
    void selectedRowsAreWrittenInTheOrderShown();
    void nothingSelectedWritesAllRows();
    void cancelledDialogWritesNothing();
    void unwritableTargetIsReported();
};

void TestLogViewExport::buttonSitsInPanel1InFull()
{
    Viewer v;
    QVERIFY(v.open());
    const auto* button = v.view.findChild<QPushButton*>(QStringLiteral("btnExport"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Exportieren..."));
    QCOMPARE(button->parentWidget()->objectName(), QStringLiteral("Panel1"));
    QVERIFY2(layoutProblem(*button->parentWidget()).isEmpty(),
             qPrintable(layoutProblem(*button->parentWidget())));
}

void TestLogViewExport::selectedRowsAreWrittenInTheOrderShown()
{
    Viewer v;
    QVERIFY(v.open());
    // Row 2 is 28.12. and row 0 is 29.12.: clicked from the bottom up, but written from the top
    // down.
    v.clickRow(2);
    v.clickRow(0, Qt::ControlModifier);
    v.click("btnExport");
    QCOMPARE(v.asked, 1);
    QCOMPARE(readFile(v.target), Header + Row29 + Row28);
    QVERIFY(v.messages.errors.isEmpty());
}

void TestLogViewExport::nothingSelectedWritesAllRows()
{
    Viewer v;
    QVERIFY(v.open());
    v.click("btnExport");
    QCOMPARE(readFile(v.target), Header + Row29 + Row30 + Row28);
}

void TestLogViewExport::cancelledDialogWritesNothing()
{
    Viewer v;
    v.target.clear();
    QVERIFY(v.open());
    v.click("btnExport");
    // The question was asked, so it is the empty answer that kept the file from being written.
    QCOMPARE(v.asked, 1);
    QVERIFY(QDir(v.dir.path()).entryList({QStringLiteral("*.csv")}).isEmpty());
    QVERIFY(v.messages.errors.isEmpty());
}

void TestLogViewExport::unwritableTargetIsReported()
{
    Viewer v;
    // The folder in this path is not there, so the file can't be created; the one error has to
    // name the path.
    v.target = v.dir.file("no-such-folder/export.csv");
    QVERIFY(v.open());
    v.click("btnExport");
    QCOMPARE(v.messages.errors.size(), 1);
    QVERIFY2(v.messages.errors.first().contains(QStringLiteral("no-such-folder")),
             qPrintable(v.messages.errors.first()));
}

QTEST_MAIN(TestLogViewExport)
#include "tst_logviewexport.moc"
