/*
 * Builds the info window and the log viewer under four desktop font sizes and compares their
 * fonts, sizes and positions with the designed numbers. Each row sets the application's font
 * before it builds a window, since windowGrowth() reads that font at the moment of the call. The
 * expected geometry is the designed value passed through grown(), and the layout checks follow
 * once a window is exposed.
 */
#include "tests/support/LayoutCheck.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"
#include "ui/WindowLook.h"
#include "ui/uInfoForm.h"
#include "ui/uLogView.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>

// The windows follow the desktop's font: designed as they are up to a usual desktop font, grown
// with it above, every text still whole and nothing on top of another.
class TestWindowLook : public QObject
{
    Q_OBJECT

private slots:
    // The application's font is global: it is saved before each row and put back after it, also
    // after a failed one, so that no row starts from another's size.
    void init() { m_font = QApplication::font(); }
    void cleanup() { QApplication::setFont(m_font); }
    void windowsFollowTheDesktopsFont_data();
    void windowsFollowTheDesktopsFont();

private:
    QFont m_font;
};

namespace {

// Every container under `window`, as a person looks at it: nothing cut, nothing overlapping.
QString problemIn(const QWidget& window)
{
    QString problem = layoutProblem(window);
    // findChildren() goes down through all levels, and the first problem found is the one
    // reported. Scroll areas and their direct children, the viewport among them, are left out.
    for (const QWidget* child : window.findChildren<QWidget*>()) {
        if (problem.isEmpty() && !child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty() &&
            qobject_cast<const QAbstractScrollArea*>(child) == nullptr &&
            qobject_cast<const QAbstractScrollArea*>(child->parentWidget()) == nullptr) {
            problem = layoutProblem(*child);
        }
    }
    return problem;
}

} // namespace

void TestWindowLook::windowsFollowTheDesktopsFont_data()
{
    QTest::addColumn<int>("desktopPixels");
    QTest::addColumn<int>("windowPixels");
    QTest::addColumn<double>("growth");
    // Pixels are points * 96 / 72, so 9 points make 12. 12 / 15 would be 0.8, which windowGrowth()
    // raises to 1.
    QTest::newRow("Qt's own 9 points") << 12 << WindowFontPixels << 1.0;
    QTest::newRow("GNOME's 11 points") << 15 << WindowFontPixels << 1.0;
    // 11 * 19 / 15 = 13.9 rounds to a window font of 14 pixels; in the next row 11 * 27 / 15 =
    // 19.8 rounds to 20.
    QTest::newRow("14 points") << 19 << 14 << 19.0 / 15;
    QTest::newRow("20 points") << 27 << 20 << 27.0 / 15;
}

void TestWindowLook::windowsFollowTheDesktopsFont()
{
    QFETCH(int, desktopPixels);
    QFETCH(int, windowPixels);
    QFETCH(double, growth);
    QFont desktop = QApplication::font();
    desktop.setPixelSize(desktopPixels);
    QApplication::setFont(desktop);
    QCOMPARE(windowGrowth(), growth);

    TAboutBox info;
    QCOMPARE(info.font().pixelSize(), windowPixels);
    // At a growth of 19 / 15 the designed 333 x 317 becomes 422 x 402.
    QCOMPARE(info.size(), grown(QSize(333, 317), growth));
    QCOMPARE(info.findChild<QPushButton*>(QStringLiteral("OKButton"))->geometry(),
             grown(QRect(127, 292, 75, 25), growth));
    info.show();
    QVERIFY(QTest::qWaitForWindowExposed(&info));
    QVERIFY2(problemIn(info).isEmpty(), qPrintable(problemIn(info)));

    ProgramDir dir;
    RecordingMessages messages;
    LogFiles files(dir.programPath, messages);
    TestClock clock;
    TLogView viewer(files, clock, messages);
    QCOMPARE(viewer.font().pixelSize(), windowPixels);
    QCOMPARE(viewer.findChild<QTableView*>()->horizontalHeader()->sectionSize(1), grown(100, growth));
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    const QWidget* panel = viewer.findChild<QWidget*>(QStringLiteral("Panel1"));
    QCOMPARE(panel->height(), grown(80, growth));
    QVERIFY2(layoutProblem(*panel).isEmpty(), qPrintable(layoutProblem(*panel)));
}

QTEST_MAIN(TestWindowLook)
#include "tst_windowlook.moc"
