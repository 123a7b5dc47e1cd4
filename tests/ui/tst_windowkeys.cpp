/*
 * Sends key clicks to active windows and looks at whether they are still visible afterwards. The
 * first two tests put closeOnEscape() on plain widgets, once with its default and once with a
 * callback; the third takes the info window as it comes. Each waits for activation first, because
 * a window's shortcuts fire only while it is active.
 */
#include "ui/WindowKeys.h"
#include "ui/uInfoForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

// Esc closes the program's windows as it closes a dialog.
class TestWindowKeys : public QObject
{
    Q_OBJECT

private slots:
    void escapeClosesTheWindowWhereverItsFocusIs();
    void escapeDoesWhatTheWindowCallsClosing();
    void escapeClosesTheInfoWindow();
};

void TestWindowKeys::escapeClosesTheWindowWhereverItsFocusIs()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    layout->addWidget(field);
    closeOnEscape(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("abc"));
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

void TestWindowKeys::escapeDoesWhatTheWindowCallsClosing()
{
    QWidget window;
    int asked = 0;
    closeOnEscape(&window, [&asked] { ++asked; });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(asked, 1);
    // The callback replaces close() and only counts, so the window stays up.
    QVERIFY(window.isVisible());
}

void TestWindowKeys::escapeClosesTheInfoWindow()
{
    TAboutBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!box.isVisible());
}

QTEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
