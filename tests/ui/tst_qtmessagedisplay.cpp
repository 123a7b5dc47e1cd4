#include "ui/QtMessageDisplay.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestQtMessageDisplay : public QObject
{
    Q_OBJECT

private slots:
    void boxesAreCaptionedZorvelWithOneOkButton_data();
    void boxesAreCaptionedZorvelWithOneOkButton();
    void aTimerKeepsFiringWhileABoxShownFromItsTickIsOpen();
    void anOpenTextIsShownOnceAndAgainAfterOk();
    void anEndingProgramShowsNoBox();
    void cleanup();
};

namespace {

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
    QTest::newRow("message") << false << int(QMessageBox::NoIcon);
    QTest::newRow("error report") << true << int(QMessageBox::Critical);
}

void TestQtMessageDisplay::boxesAreCaptionedZorvelWithOneOkButton()
{
    QFETCH(bool, isError);
    QFETCH(int, icon);
    const QString text = QStringLiteral("Konnte <b>/tmp/zvl.tmp</b> nicht löschen!");
    QtMessageDisplay display;
    isError ? display.error(text) : display.message(text);

    const QList<QMessageBox*> boxes = shownBoxes();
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
    display.error(text);
    display.message(text); // another kind of box
    display.error(QStringLiteral("Zu wenig Speicherplatz."));
    QCOMPARE(shownBoxes().size(), 3);

    for (QMessageBox* box : shownBoxes()) {
        if (box->text() == text && box->icon() == QMessageBox::Critical) {
            QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
        }
    }
    QTRY_COMPARE(shownBoxes().size(), 2);
    display.error(text);
    QCOMPARE(shownBoxes().size(), 3);
}

void TestQtMessageDisplay::anEndingProgramShowsNoBox()
{
    QtMessageDisplay display;
    display.toStandardError();
    display.error(QStringLiteral("Datei nicht gefunden."));
    display.message(QStringLiteral("Konnte /tmp/zvl.tmp nicht löschen!"));
    QVERIFY(shownBoxes().isEmpty());
}

QTEST_MAIN(TestQtMessageDisplay)
#include "tst_qtmessagedisplay.moc"
