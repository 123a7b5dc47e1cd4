/*
 * Checks the info window as the user gets it: its texts, its fixed size, its about text and how it
 * opens and closes. Parts are looked up by object name, so renaming a widget breaks these tests
 * even if the window looks the same. The about text is compared line by line from a table, while
 * the tests of layout, place and focus first wait for the window to be shown.
 */
#include "tests/support/LayoutCheck.h"
#include "tests/support/NamedChild.h"
#include "ui/uInfoForm.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextDocument>

class TestInfoForm : public QObject
{
    Q_OBJECT

private slots:
    void showsNameVersionAndNoInventedAddress();
    void aboutTextKeepsItsFixedLines_data();
    void aboutTextKeepsItsFixedLines();
    void aboutTextIsReadOnlyAndFitsItsBox();
    void opensCentredWithOkFocusedAndOkCloses();
};

void TestInfoForm::showsNameVersionAndNoInventedAddress()
{
    TAboutBox box;
    QCOMPARE(box.windowTitle(), QStringLiteral("Info"));
    // Equal limits mean that the window can't be resized.
    QCOMPARE(box.minimumSize(), box.maximumSize());
    for (const QWidget* container : {static_cast<const QWidget*>(&box),
                                     static_cast<const QWidget*>(namedChild<QWidget>(box, "Panel1"))}) {
        QVERIFY2(layoutProblem(*container).isEmpty(), qPrintable(layoutProblem(*container)));
    }
    QCOMPARE(namedChild<QLabel>(box, "ProductName")->text(), QStringLiteral("Zorvel"));
    QCOMPARE(namedChild<QLabel>(box, "Version")->text(), QStringLiteral("v1.1.3 (10.04.2005)"));
    QVERIFY(namedChild<QLabel>(box, "labelHomepage")->text().isEmpty());
    auto* icon = namedChild<QLabel>(box, "ProgramIcon");
    QVERIFY(icon->hasScaledContents());
    QVERIFY(!icon->pixmap().isNull());
}

// Lines count from 0. These eight rows and the five lines checked at the end of the test together
// cover all 13.
void TestInfoForm::aboutTextKeepsItsFixedLines_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty after the author") << 2 << QString();
    QTest::newRow("purpose, ending in a blank") << 3 << "Protokolliert das DFÜ-Netzwerk von Win9x entweder ";
    QTest::newRow("purpose, second line") << 4 << "in eine Textdatei oder in eine MySQL-Tabelle.";
    QTest::newRow("first empty") << 5 << QString();
    QTest::newRow("second empty") << 6 << QString();
    QTest::newRow("link credits") << 7 << "RasApi:";
    QTest::newRow("empty between credits") << 9 << QString();
    QTest::newRow("database credits") << 10 << "mysql:";
}

void TestInfoForm::aboutTextKeepsItsFixedLines()
{
    QFETCH(int, line);
    QFETCH(QString, text);
    TAboutBox box;
    const QStringList lines =
        namedChild<QPlainTextEdit>(box, "memoAbout")->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 13);
    QCOMPARE(lines.at(line), text);
    QVERIFY(lines.at(0).contains(QStringLiteral("2000")) && lines.at(0).contains(QStringLiteral("2005")));
    QVERIFY(lines.at(0).contains(QStringLiteral("GNU GPL v3+")));
    // The credit lines themselves are ours to word, but never empty.
    for (const int credit : {0, 1, 8, 11, 12}) {
        QVERIFY(!lines.at(credit).isEmpty());
    }
}

void TestInfoForm::aboutTextIsReadOnlyAndFitsItsBox()
{
    TAboutBox box;
    box.show();
    // A wrapped line counts more than once in lineCount(), and wrapping depends on the real width,
    // so the window is shown first.
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto* memo = namedChild<QPlainTextEdit>(box, "memoAbout");
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->frameShape(), QFrame::NoFrame);
    // No line wraps, and the last one is inside the box.
    QCOMPARE(memo->document()->lineCount(), TAboutBox::aboutLines().size());
    // This cursor is a copy: moving it to the end doesn't scroll the box, so the rectangle below
    // tells where the last line lies by itself.
    QTextCursor end = memo->textCursor();
    end.movePosition(QTextCursor::End);
    QVERIFY(memo->cursorRect(end).bottom() < memo->viewport()->height());
}

void TestInfoForm::opensCentredWithOkFocusedAndOkCloses()
{
    TAboutBox box;
    box.show();
    // Keyboard focus needs an active window, so waiting for exposure is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&box));
    auto* ok = namedChild<QPushButton>(box, "OKButton");
    QVERIFY(ok->isDefault());
    QCOMPARE(QApplication::focusWidget(), ok);
    const QPoint centre = box.screen()->availableGeometry().center();
    // Centred up to the window manager's frame, which is not known before the window is mapped.
    const QPoint offset = box.frameGeometry().center() - centre;
    // The left and top widths of the frame are the tolerance: with 4 and 28 pixels, 5 across and
    // 29 down still pass. The extra pixel takes up the rounding of centres.
    const QPoint frame = box.geometry().topLeft() - box.frameGeometry().topLeft();
    QVERIFY(qAbs(offset.x()) <= frame.x() + 1 && qAbs(offset.y()) <= frame.y() + 1);

    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!box.isVisible());
}

QTEST_MAIN(TestInfoForm)
#include "tst_infoform.moc"
