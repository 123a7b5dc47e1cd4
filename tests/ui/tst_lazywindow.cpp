/*
 * Checks that a lazy window calls its factory at the first show(), only once, and hands out the
 * same widget from then on, with its contents and place kept while hidden.
 */
#include "ui/LazyWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

// The windows made at their first showing.
class TestLazyWindow : public QObject
{
    Q_OBJECT

private slots:
    void madeAtTheFirstShowingOnlyAndOnce();
    void keepsWhatItShowsBetweenShowings();
};

void TestLazyWindow::madeAtTheFirstShowingOnlyAndOnce()
{
    int made = 0;
    LazyWindow lazy([&made] {
        ++made;
        return std::make_unique<QWidget>();
    });
    QCOMPARE(made, 0);
    // made() only reports: it is null before the first showing and doesn't call the factory
    // itself.
    QCOMPARE(lazy.made(), nullptr);

    lazy.show();
    QCOMPARE(made, 1);
    QVERIFY(lazy.made() != nullptr);
    QVERIFY(lazy.made()->isVisible());
    QWidget* first = lazy.made();

    lazy.made()->hide();
    lazy.show();
    QCOMPARE(lazy.window(), first);
    QCOMPARE(made, 1);
    QVERIFY(first->isVisible());
}

// As a window made at start-up: what was entered and the place stay while it is hidden.
void TestLazyWindow::keepsWhatItShowsBetweenShowings()
{
    LazyWindow lazy([] {
        auto window = std::make_unique<QWidget>();
        auto* edit = new QLineEdit(window.get());
        edit->setObjectName(QStringLiteral("edit"));
        return window;
    });
    lazy.show();
    QVERIFY(QTest::qWaitForWindowExposed(lazy.made()));
    // The factory's own pointer is gone by now, so the field is found by its object name.
    lazy.made()->findChild<QLineEdit*>(QStringLiteral("edit"))->setText(QStringLiteral("entered"));
    lazy.made()->move(40, 50);
    // Read back instead of taken as 40, 50, since a window manager may put the window elsewhere.
    const QPoint place = lazy.made()->pos();
    lazy.made()->hide();

    lazy.show();
    QCOMPARE(lazy.made()->findChild<QLineEdit*>(QStringLiteral("edit"))->text(), QStringLiteral("entered"));
    QCOMPARE(lazy.made()->pos(), place);
}

QTEST_MAIN(TestLazyWindow)
#include "tst_lazywindow.moc"
