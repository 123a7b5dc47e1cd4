/*
 * Checks how QtMessageDisplay puts texts on screen: look of the box, display without blocking,
 * repeated texts, the owning window, and the mode that opens no box. Each test builds its own
 * display and then finds the resulting boxes among the application's top-level widgets through
 * shownBoxes(). Because that search spans the whole process, cleanup() has to clear open boxes
 * after each test function and data row, or the next count would include them.
 */
#include "ui/QtMessageDisplay.h"
#include "ui/WindowMessages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

class TestQtMessageDisplay : public QObject
{
    Q_OBJECT

private slots:
    void boxesAreCaptionedZorvelWithOneOkButton_data();
    void boxesAreCaptionedZorvelWithOneOkButton();
    void aTimerKeepsFiringWhileABoxShownFromItsTickIsOpen();
    void anOpenTextIsShownOnceAndAgainAfterOk();
    void anEndingProgramShowsNoBox();
    void aBoxAboutAShownWindowBelongsToIt_data();
    void aBoxAboutAShownWindowBelongsToIt();
    void cleanup();
};

namespace {

// Boxes with a parent are found too, since a dialog stays a top-level widget. Hidden ones are
// skipped, so a box that was closed but not yet deleted does not count.
QList<QMessageBox*> shownBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
            boxes << box;
        }
    }
    return boxes;
}

} // namespace

void TestQtMessageDisplay::cleanup()
{
    qDeleteAll(shownBoxes());
}

void TestQtMessageDisplay::boxesAreCaptionedZorvelWithOneOkButton_data()
{
    QTest::addColumn<bool>("isError");
    QTest::addColumn<int>("icon");
    // The icon travels as an int, which is why the test casts the box's own icon before comparing.
    QTest::newRow("message") << false << int(QMessageBox::NoIcon);
    QTest::newRow("error report") << true << int(QMessageBox::Critical);
}

void TestQtMessageDisplay::boxesAreCaptionedZorvelWithOneOkButton()
{
    QFETCH(bool, isError);
    QFETCH(int, icon);
    // The tags would make Qt's automatic format detection choose rich text. text() returns the
    // string as it was set in either case, so the text format needs its own check below.
    const QString text = QStringLiteral("Konnte <b>/tmp/zvl.tmp</b> nicht löschen!");
    QtMessageDisplay display;
    isError ? display.error(text) : display.message(text);

    const QList<QMessageBox*> boxes = shownBoxes();
    // No event loop runs before this, so the box must be visible when the call returns. A mismatch
    // leaves the test here, which keeps first() off an empty list.
    QCOMPARE(boxes.size(), 1);
    QMessageBox* box = boxes.first();
    QCOMPARE(box->windowTitle(), QStringLiteral("Zorvel"));
    QCOMPARE(box->text(), text);
    QStringList buttons;
    for (QAbstractButton* button : box->buttons()) {
        buttons << button->text();
    }
    QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(int(box->icon()), icon);
    // A path or server text is shown as it is, never read as markup.
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->windowModality(), Qt::NonModal);
}

// A box that ran its own loop inside a timer's slot would stop that timer until it was closed.
void TestQtMessageDisplay::aTimerKeepsFiringWhileABoxShownFromItsTickIsOpen()
{
    QtMessageDisplay display;
    QTimer timer;
    timer.setInterval(10);
    int ticks = 0;
    int ticksWhileOpen = 0;
    connect(&timer, &QTimer::timeout, this, [&] {
        ++ticks;
        // Only the first tick opens a box; later ones count while it is visible. If error()
        // blocked inside this slot, ticksWhileOpen would stay at 0 and the wait below would time
        // out.
        if (ticks == 1) {
            display.error(QStringLiteral("'kaputt' ist kein gültiges Datum."));
        } else if (!shownBoxes().isEmpty()) {
            ++ticksWhileOpen;
        }
    });
    timer.start();
    QTRY_VERIFY(ticksWhileOpen >= 5);
    QCOMPARE(shownBoxes().size(), 1);
}

void TestQtMessageDisplay::anOpenTextIsShownOnceAndAgainAfterOk()
{
    QtMessageDisplay display;
    const QString text = QStringLiteral("Datei nicht gefunden.");
    display.error(text);
    // The repeat adds nothing: a box counts as the same only if both kind and text match. The four
    // calls thus give 3 boxes: this error, the message with the same text, and the other error.
    display.error(text);
    display.message(text); // another kind of box
    display.error(QStringLiteral("Zu wenig Speicherplatz."));
    QCOMPARE(shownBoxes().size(), 3);

    // The loop walks a list taken before the click, so closing a box does not disturb it. Text and
    // icon together single out one box, taking the count from 3 to 2; showing the error again
    // makes it 3.
    for (QMessageBox* box : shownBoxes()) {
        if (box->text() == text && box->icon() == QMessageBox::Critical) {
            QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
        }
    }
    QTRY_COMPARE(shownBoxes().size(), 2);
    display.error(text);
    QCOMPARE(shownBoxes().size(), 3);
}

void TestQtMessageDisplay::aBoxAboutAShownWindowBelongsToIt_data()
{
    QTest::addColumn<bool>("isError");
    QTest::addColumn<bool>("windowShown");
    QTest::newRow("message, window shown") << false << true;
    QTest::newRow("error report, window shown") << true << true;
    QTest::newRow("message, window hidden") << false << false;
}

// As the log viewer says "Es existiert keine Logdatei." while it comes up: the box is mapped after
// it, with the window as its transient parent.
void TestQtMessageDisplay::aBoxAboutAShownWindowBelongsToIt()
{
    QFETCH(bool, isError);
    QFETCH(bool, windowShown);
    QtMessageDisplay display;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Logdatei-Betrachter"));
    if (windowShown) {
        window.show();
    }
    WindowMessages boxes(display, &window);
    isError ? boxes.error(QStringLiteral("E/A-Fehler 5."))
            : boxes.message(QStringLiteral("Es existiert keine Logdatei."));

    // Polls with events being processed, so the box may also appear some time after the call.
    QTRY_COMPARE(shownBoxes().size(), 1);
    QMessageBox* box = shownBoxes().first();
    QCOMPARE(box->parentWidget(), windowShown ? &window : nullptr);
    // A widget has no window handle until its native window exists; stopping here protects the
    // dereference in the next check.
    QVERIFY(box->windowHandle() != nullptr);
    QCOMPARE(box->windowHandle()->transientParent(), windowShown ? window.windowHandle() : nullptr);
    QCOMPARE(box->icon(), isError ? QMessageBox::Critical : QMessageBox::NoIcon);
    if (windowShown) {
        // Activation is settled by the window system, so the box must be exposed before it can be
        // expected to be the active window.
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QCOMPARE(QApplication::activeWindow(), box);
    }
}

void TestQtMessageDisplay::anEndingProgramShowsNoBox()
{
    QtMessageDisplay display;
    // The switch comes before both calls, so errors and plain messages alike must leave no box.
    display.toStandardError();
    display.error(QStringLiteral("Datei nicht gefunden."));
    display.message(QStringLiteral("Konnte /tmp/zvl.tmp nicht löschen!"));
    QVERIFY(shownBoxes().isEmpty());
}

QTEST_MAIN(TestQtMessageDisplay)
#include "tst_qtmessagedisplay.moc"
