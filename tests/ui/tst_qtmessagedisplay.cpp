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
};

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
    QString title;
    QString shownText;
    QStringList buttons;
    int shownIcon = -1;
    bool modal = false;
    Qt::TextFormat format = Qt::AutoText;
    // The box runs its own loop; look at it from inside, then press its button.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        title = box->windowTitle();
        shownText = box->text();
        shownIcon = box->icon();
        modal = box->isModal();
        format = box->textFormat();
        for (QAbstractButton* button : box->buttons()) {
            buttons << button->text();
        }
        QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
    });
    QtMessageDisplay display;
    isError ? display.error(text) : display.message(text);

    QCOMPARE(title, QStringLiteral("Zorvel"));
    QCOMPARE(shownText, text);
    QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(shownIcon, icon);
    QVERIFY(modal);
    // A path or server text is shown as it is, never read as markup.
    QCOMPARE(format, Qt::PlainText);
}

QTEST_MAIN(TestQtMessageDisplay)
#include "tst_qtmessagedisplay.moc"
