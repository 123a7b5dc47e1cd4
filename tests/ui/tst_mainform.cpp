/*
 * Drives the main window together with the recorder and the tray icon, using a test clock, fake
 * links and collected messages, so that seconds pass when a test says so. A test builds a Fixture,
 * may write a log file first, calls create(), and then acts through clicks, the icon's signals or
 * tick(). Results are read from labels, buttons, the icon's picture, the log file and the
 * collected errors. Reading a label through find() can itself refresh a hidden window, so tests
 * about stale or unbuilt controls avoid that path. One test runs against a panel on a private
 * D-Bus.
 */
#include "core/TextConversions.h"
#include "core/log/LogLine.h"
#include "core/log/LogTotals.h"
#include "core/recording/Recorder.h"
#include "platform/tray/NotificationIcon.h"
#include "tests/support/FakeDatabase.h"
#include "tests/support/FakeLinks.h"
#include "tests/support/LayoutCheck.h"
#include "tests/support/NamedChild.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/StatusNotifierHost.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"
#include "ui/ProgramIcons.h"
#include "ui/WindowDirectory.h"
#include "ui/uInfoForm.h"
#include "ui/uMainForm.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// QIcon has no equality operator, so icons are compared as pixels. The common ARGB32 format
// matters: QImage's operator== also compares the formats, and the same picture in two formats
// would count as different.
QImage imageOf(const QIcon& icon, int size = 22)
{
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage resourceImage(const char* alias, int size = 22)
{
    return imageOf(programIcon(alias), size);
}

// Builds one log entry as the log file stores it, UTF-8 and ended by CR LF. The period starts at
// 10:00 on the given date: 600 seconds give 10:00:00 to 10:10:00, while 15 * 3600 run past
// midnight to 01:00 of the next day.
QByteArray logLine(const QDate& date, qint64 seconds)
{
    // Both the end of the period and its duration come from the same number of seconds, so the
    // entry agrees with itself.
    const DateTime day = toDateTime(QDateTime(date, QTime(10, 0)));
    return makeLogEntry(day, day + fromSeconds(seconds), fromSeconds(seconds), QStringLiteral("manuell"))
               .toLine()
               .toUtf8() +
           "\r\n";
}

// A program folder, the main window on it, and what it was given.
struct Fixture
{
    // Without a bus nothing here may reach the machine's session bus.
    explicit Fixture(const QDBusConnection& bus = QDBusConnection(QStringLiteral("none"))) : icon(bus) {}
    // As the program starts: the window subscribes, then the recorder begins.
    void create()
    {
        // The form is built here and not in the constructor, so a test can set the clock or write
        // files between making the Fixture and starting the program. Until create() has run, form
        // is null and find() must not be called.
        form = std::make_unique<TMainForm>(recorder, messages, icon);
        recorder.begin();
    }

    // A hidden window is read as showing it brings it up; a shown one as it is.
    template <typename T> T* find(const char* name) const
    {
        // The labels and buttons do not exist before the first showing, and a hidden window keeps
        // old texts. showCurrentState() makes and fills them without making the window visible, so
        // tests can still check afterwards that it stayed hidden.
        if (!form->isVisible()) {
            form->showCurrentState();
        }
        return namedChild<T>(*form, name);
    }
    QString text(const char* label) const { return find<QLabel>(label)->text(); }
    // What the label holds, with nothing brought up to date first.
    QString written(const char* label) const { return namedChild<QLabel>(*form, label)->text(); }
    // The order is today, this month, the whole log and the current period; the expected lists in
    // the tests rely on it.
    QStringList clocks() const { return {text("pTag"), text("pMonat"), text("pGesamt"), text("pJetzt")}; }
    void tick()
    {
        // The clock moves before the timer's slot is called, so the recorder sees one more second
        // at this tick. Calling the slot directly keeps the real timer out of it: five calls are
        // five seconds, however fast the test runs.
        clock.advanceSecond();
        recorder.Timer1Timer();
    }
    bool iconShows(const char* alias) const { return imageOf(icon.icon()) == resourceImage(alias); }
    QByteArray log() const { return readFile(dir.logPath()); }

    // Members are built in the order they are declared, and later ones take earlier ones: files
    // needs dir and messages, totals needs the log path from files, and recorder needs the five
    // before it except dir. The form comes last, so it is destroyed first, while the recorder and
    // icon it was given still exist. Keep this order when adding members.
    ProgramDir dir;
    TestClock clock;
    RecordingMessages messages;
    LogFiles files{dir.programPath, messages};
    FakeLinks links;
    LogTotals totals{files.log_file(), clock, messages};
    Recorder recorder{clock, files, links, totals, messages};
    NotificationIcon icon;
    std::unique_ptr<TMainForm> form;
};

} // namespace

// QtTest runs the private slots one by one, and a slot ending in _data supplies the rows for the
// slot of the same name. The tests share no fields: apart from the icon test, which reads
// resources, each slot that is not a data slot makes its own Fixture, so none depends on what an
// earlier one logged.
class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    void iconsAreBuiltInAndTellIdleFromTiming_data();
    void iconsAreBuiltInAndTellIdleFromTiming();
    void startsHiddenWithTheIdleIconAndItsTip();
    void windowHasItsCaptionAFixedSizeAndRoomForItsControls();
    void startAndStoppSwitchButtonsAndIcon();
    void linkComingUpStartsTimingOnTheTick();
    void leftClickTogglesTheWindow();
    void rightClickOpensTheMenuAtTheCursor();
    void windowOffersTheIconsMenu_data();
    void windowOffersTheIconsMenu();
    void minimizingHidesTheWindowAndItComesBackNormal();
    void everyWayOfOpeningBringsBackAMinimizedWindow_data();
    void everyWayOfOpeningBringsBackAMinimizedWindow();
    void allFourClocksAdvancePerTickWhileRunning();
    void pJetztKeepsTheLastDurationWhileIdle();
    void clocksAndButtonsAreMadeAtTheFirstShowingWithTheStateThen();
    void hiddenClocksAreWrittenOnlyWhenShownAgain();
    void idleClocksTurnWithTheDayAndTheMonthAndFollowAChangedLog();
    void aThirtyHourMonthShowsItsFullHours();
    void leftOverCheckpointIsInTheLogBeforeTheFirstTick();
    void closingWhileRunningWritesTheEntryAndEndsTheProgram();
    void closingStopsThePeriodBeforeTheDatabaseCloses();
    void beendenClosesEvenWhileHidden();
    void failedStopIsReportedAndTheButtonsReturnToIdle();
    void menuEntriesBringUpTheirWindowsOnce();
    void menuEntryWithoutItsWindowDoesNothing();
    void destroyingTheWindowRemovesTheIcon();
    void panelOffersTheMenuAndTheWindowStandsInWhileNoPanelIsThere();
};

void TestMainForm::iconsAreBuiltInAndTellIdleFromTiming_data()
{
    QTest::addColumn<int>("size");
    // The sizes become separate rows such as "16 px", so a failure names the size at which a
    // picture is missing or two pictures look alike.
    for (const int size : {16, 22, 24, 32}) {
        QTest::addRow("%d px", size) << size;
    }
}

void TestMainForm::iconsAreBuiltInAndTellIdleFromTiming()
{
    QFETCH(int, size);
    const QImage main = resourceImage("MAINICON", size);
    const QImage timing = resourceImage("Z_AKTIV", size);
    const QImage idle = resourceImage("Z_NICHT_AKTIV", size);
    // The size check comes first, because pictures of different sizes would pass the inequality
    // checks below without differing in what they show.
    for (const QImage& image : {main, timing, idle}) {
        QCOMPARE(image.size(), QSize(size, size));
    }
    QVERIFY(timing != idle);
    QVERIFY(main != idle && main != timing);
    // Told apart without colour: the grey levels differ too.
    QVERIFY(timing.convertToFormat(QImage::Format_Grayscale8) !=
            idle.convertToFormat(QImage::Format_Grayscale8));
}

void TestMainForm::startsHiddenWithTheIdleIconAndItsTip()
{
    Fixture f;
    f.create();
    QVERIFY(!f.form->isVisible());
    QVERIFY(f.icon.isShown());
    QVERIFY(f.iconShows("Z_NICHT_AKTIV"));
    QCOMPARE(f.icon.toolTip(), QStringLiteral(" Zorvel "));
    // The window is still hidden here, so this lookup makes the controls as well. The clocks at
    // the end read zero because the new program folder has no log.
    QVERIFY(f.find<QPushButton>("btnStart")->isEnabled());
    QVERIFY(!f.find<QPushButton>("btnStopp")->isEnabled());
    auto* timer = namedChild<QTimer>(f.recorder, "Timer1");
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), Stopwatch::TickMs);
    QCOMPARE(f.clocks(), QStringList(4, QStringLiteral("00:00:00")));
}

void TestMainForm::windowHasItsCaptionAFixedSizeAndRoomForItsControls()
{
    Fixture f;
    f.create();
    QCOMPARE(f.form->windowTitle(), QStringLiteral("zvl - Zorvel"));
    // Equal minimum and maximum sizes are what makes a Qt window fixed in size.
    QCOMPARE(f.form->minimumSize(), f.form->maximumSize());
    for (const char* container : {"Panel1", "GroupBox1", "GroupBox2", "GroupBox3", "Panel3"}) {
        // The lookup has made the controls by now, so their layout can be checked on a hidden
        // window. An empty text means no problem; otherwise the text becomes the failure message.
        const QString problem = layoutProblem(*f.find<QWidget>(container));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    QVERIFY2(layoutProblem(*f.form).isEmpty(), qPrintable(layoutProblem(*f.form)));
    QVERIFY(!(f.form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(f.form->windowFlags() & Qt::WindowMinimizeButtonHint);
}

void TestMainForm::startAndStoppSwitchButtonsAndIcon()
{
    Fixture f;
    f.create();
    auto* start = f.find<QPushButton>("btnStart");
    auto* stopp = f.find<QPushButton>("btnStopp");
    // The two button pointers were fetched while the window was hidden and are used after it is
    // shown, so showing the window must keep the buttons that were made and not build new ones.
    f.form->show();

    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(f.recorder.state().Running);
    QVERIFY(f.iconShows("Z_AKTIV"));
    QVERIFY(!start->isEnabled());
    QVERIFY(stopp->isEnabled());

    // One tick gives the period a length of one second before it is stopped. The stop then writes
    // one entry, counted by its CR LF.
    f.tick();
    QTest::mouseClick(stopp, Qt::LeftButton);
    QVERIFY(!f.recorder.state().Running);
    QVERIFY(f.iconShows("Z_NICHT_AKTIV"));
    QVERIFY(start->isEnabled());
    QVERIFY(!stopp->isEnabled());
    QCOMPARE(f.log().count("\r\n"), 1);
    QVERIFY(f.messages.errors.isEmpty());
}

void TestMainForm::linkComingUpStartsTimingOnTheTick()
{
    Fixture f;
    f.create();
    f.links.next = {true, 1, QStringLiteral("provider"), {}};
    // The tick that sees the link both starts the period and counts its first second, which is why
    // pJetzt reads 00:00:01 and not zero after a single tick.
    f.tick();
    QCOMPARE(f.recorder.state().Comment, QStringLiteral("DFÜ: provider"));
    QVERIFY(f.iconShows("Z_AKTIV"));
    QCOMPARE(f.text("pJetzt"), QStringLiteral("00:00:01"));

    // With a count of 0 links the next tick ends the period: the icon goes back to idle and the
    // entry is in the log, with the link's name in its comment.
    f.links.next = {true, 0, {}, {}};
    f.tick();
    QVERIFY(f.iconShows("Z_NICHT_AKTIV"));
    QVERIFY(f.log().contains("DFÜ: provider"));
}

void TestMainForm::leftClickTogglesTheWindow()
{
    Fixture f;
    f.create();
    emit f.icon.leftClicked(QPoint(10, 10));
    QVERIFY(f.form->isVisible());
    // Activation arrives from the window system some time after show(), so the second click waits
    // for it and meets a window that is really in front, as it would be for a user.
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    emit f.icon.leftClicked(QPoint(10, 10));
    QVERIFY(!f.form->isVisible());
    emit f.icon.leftClicked(QPoint(10, 10));
    QVERIFY(f.form->isVisible());
}

void TestMainForm::rightClickOpensTheMenuAtTheCursor()
{
    Fixture f;
    f.create();
    emit f.icon.rightClicked(QPoint(120, 140));
    // This lookup runs after the click and leaves the form hidden, so the checks below show that
    // the menu opens without the window. Separators are written as "-" to let one list pin texts
    // and order together.
    auto* menu = f.find<QMenu>("PopupMenu1");
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->pos(), QPoint(120, 140));
    QVERIFY(!f.form->isVisible());

    QStringList entries;
    for (const QAction* action : menu->actions()) {
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    QCOMPARE(entries, (QStringList{"&Info...", "&Logdatei-Betrachter", "&Statistik...",
                                   "&MySQL-Eigenschaften", "-", "&Beenden"}));
    menu->hide();
}

void TestMainForm::windowOffersTheIconsMenu_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("over");
    QTest::newRow("right click on the clocks") << "click"
                                               << "pJetzt";
    QTest::newRow("right click on a button") << "click"
                                             << "btnStart";
    // While idle the Stopp button is disabled and takes no mouse input itself; the right click
    // over it must still open the menu.
    QTest::newRow("right click on the disabled Stopp") << "click"
                                                       << "btnStopp";
    QTest::newRow("menu key") << "Menu"
                              << "btnStart";
    QTest::newRow("Shift+F10") << "Shift+F10"
                               << "btnStart";
}

// Where no notification area is, the window is the way to every other window: the icon's menu,
// the same object with the same entries and handlers, opens from within it.
void TestMainForm::windowOffersTheIconsMenu()
{
    QFETCH(QString, way);
    QFETCH(QString, over);
    Fixture f;
    f.create();
    QWidget logView;
    WindowDirectory windows;
    // The directory is given a plain widget under the key "logview"; the test needs to see it
    // become visible, not what a log viewer does.
    windows.add(QStringLiteral("logview"), &logView);
    f.form->setWindows(&windows);
    f.form->bringToFront();
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    auto* menu = f.find<QMenu>("PopupMenu1");
    auto* target = f.find<QWidget>(over.toLatin1().constData());

    if (way == QLatin1String("click")) {
        const QPoint at = target->rect().center();
        // Through the window, as the display delivers it: Qt makes the context menu event there.
        QTest::mouseClick(f.form->windowHandle(), Qt::RightButton, {}, target->mapTo(f.form.get(), at));
        QTRY_VERIFY(menu->isVisible());
        // The menu must open at the clicked point. Both sides are in global coordinates, as the
        // click itself was mapped from the button or label to the form.
        QCOMPARE(menu->pos(), target->mapToGlobal(at));
    } else {
        // A context menu asked for by key goes to the widget with the focus, so the target gets
        // the focus first. The "Menu" row sends that key alone; the other row sends F10 together
        // with Shift.
        target->setFocus();
        QTest::keyClick(f.form->windowHandle(), way == QLatin1String("Menu") ? Qt::Key_Menu : Qt::Key_F10,
                        way == QLatin1String("Menu") ? Qt::NoModifier : Qt::ShiftModifier);
        QTRY_VERIFY(menu->isVisible());
    }
    QCOMPARE(QApplication::activePopupWidget(), menu);
    // The menu's mnemonic, as the keyboard reaches the entry.
    QTest::keyClick(menu, Qt::Key_L);
    QTRY_VERIFY(logView.isVisible());
    QVERIFY(!menu->isVisible());
}

void TestMainForm::minimizingHidesTheWindowAndItComesBackNormal()
{
    Fixture f;
    f.create();
    f.form->bringToFront();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    // What the window manager does when the title bar's button is clicked.
    f.form->setWindowState(f.form->windowState() | Qt::WindowMinimized);
    QVERIFY(!f.form->isVisible());

    emit f.icon.leftClicked(QPoint());
    QVERIFY(f.form->isVisible());
    QVERIFY(!f.form->isMinimized());
}

void TestMainForm::everyWayOfOpeningBringsBackAMinimizedWindow_data()
{
    // The column entry is the object name of the menu action, and name is the key under which the
    // window is found in the directory. The rows tie the two together for the four windows the
    // menu can open.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::newRow("Info") << "Info1"
                          << "info";
    QTest::newRow("Logdatei-Betrachter") << "LogdateiBetrachter1"
                                         << "logview";
    QTest::newRow("Statistik") << "Statistik1"
                               << "statistik";
    QTest::newRow("MySQL-Eigenschaften") << "MySQLPropertiesItem"
                                         << "mysql";
}

// A minimised window still counts as shown: showing it again alone would leave it an icon.
void TestMainForm::everyWayOfOpeningBringsBackAMinimizedWindow()
{
    QFETCH(QString, entry);
    Fixture f;
    f.create();
    QFETCH(QString, name);
    QWidget window;
    WindowDirectory windows;
    windows.add(name, &window);
    f.form->setWindows(&windows);
    auto* action = f.find<QAction>(entry.toLatin1().constData());
    action->trigger();
    // The window must be on screen before it is minimised, otherwise the second trigger would
    // merely repeat a first showing and the case would not be tested.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setWindowState(Qt::WindowMinimized);
    QVERIFY(window.isMinimized());

    action->trigger();
    QVERIFY(window.isVisible());
    QVERIFY(!window.isMinimized());
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

void TestMainForm::allFourClocksAdvancePerTickWhileRunning()
{
    Fixture f;
    const QDate today = f.clock.now().date();
    // 600 s today are 10 minutes; with yesterday's 1200 s the month has 30 minutes; last year's
    // 3600 s bring the total to 01:30:00. This holds as long as the test clock does not start on
    // the first of a month, because yesterday would then belong to another month.
    writeFile(f.dir.logPath(),
              logLine(today, 600) + logLine(today.addDays(-1), 1200) + logLine(today.addYears(-1), 3600));
    f.create();
    f.form->show();
    QCOMPARE(f.clocks(), (QStringList{"00:10:00", "00:30:00", "01:30:00", "00:00:00"}));

    f.form->btnStartClick();
    f.tick();
    QCOMPARE(f.clocks(), (QStringList{"00:10:01", "00:30:01", "01:30:01", "00:00:01"}));
    f.tick();
    QCOMPARE(f.clocks(), (QStringList{"00:10:02", "00:30:02", "01:30:02", "00:00:02"}));
    QVERIFY(f.messages.errors.isEmpty());
}

void TestMainForm::pJetztKeepsTheLastDurationWhileIdle()
{
    Fixture f;
    f.create();
    f.form->show();
    f.form->btnStartClick();
    for (int i = 0; i < 5; ++i) {
        f.tick();
    }
    f.form->btnStoppClick();
    // Two ticks pass after the stop. They must not add to the five seconds already shown, nor set
    // the clock back to zero.
    f.tick();
    f.tick();
    QCOMPARE(f.text("pJetzt"), QStringLiteral("00:00:05"));

    // Showing the window again refreshes the clocks: the period is in the totals, not added twice.
    f.form->hide();
    f.form->show();
    // The log now holds the five seconds and pJetzt still shows them. Adding both up would give
    // 00:00:10 in the first three clocks.
    QCOMPARE(f.clocks(), (QStringList{"00:00:05", "00:00:05", "00:00:05", "00:00:05"}));
}

void TestMainForm::clocksAndButtonsAreMadeAtTheFirstShowingWithTheStateThen()
{
    Fixture f;
    writeFile(f.dir.logPath(), logLine(f.clock.now().date(), 600));
    f.create();
    f.form->btnStartClick();
    for (int i = 0; i < 3; ++i) {
        f.tick();
    }
    // findChild() is called on the form directly, because find() would make the very controls
    // whose absence is checked here. The icon shows the running state without them.
    QVERIFY(f.form->findChild<QLabel*>(QStringLiteral("pTag")) == nullptr);
    QVERIFY(f.form->findChild<QPushButton*>(QStringLiteral("btnStart")) == nullptr);
    QVERIFY(f.iconShows("Z_AKTIV"));

    f.form->show();
    // The logged 600 seconds and the three ticks make 00:10:03. The ticks were counted while no
    // label existed, so the first showing has to take them from the recorder.
    QCOMPARE(f.clocks(), (QStringList{"00:10:03", "00:10:03", "00:10:03", "00:00:03"}));
    QVERIFY(!f.find<QPushButton>("btnStart")->isEnabled());
    QVERIFY(f.find<QPushButton>("btnStopp")->isEnabled());
    QVERIFY(f.messages.errors.isEmpty());
}

void TestMainForm::hiddenClocksAreWrittenOnlyWhenShownAgain()
{
    Fixture f;
    f.create();
    f.form->show();
    f.form->btnStartClick();
    f.tick();
    f.form->hide();
    for (int i = 0; i < 3; ++i) {
        f.tick();
    }
    // written() reads the label as it stands; text() would refresh the hidden window first and
    // hide the effect. The label still holds the one second from before hide(), although three
    // more have passed; showing it again gives 1 + 3 = 4.
    QCOMPARE(f.written("pJetzt"), QStringLiteral("00:00:01"));
    QCOMPARE(f.written("pGesamt"), QStringLiteral("00:00:01"));

    f.form->show();
    QCOMPARE(f.clocks(), QStringList(4, QStringLiteral("00:00:04")));
    f.tick();
    QCOMPARE(f.written("pJetzt"), QStringLiteral("00:00:05"));
}

void TestMainForm::idleClocksTurnWithTheDayAndTheMonthAndFollowAChangedLog()
{
    Fixture f;
    const QDate newYearsEve(2026, 12, 31);
    // Two seconds before midnight: the first tick is still 23:59:59 on 31 December, the second is
    // 00:00:00 on 1 January, and the third is one second into the new day.
    f.clock.setWallClock(QDateTime(newYearsEve, QTime(23, 59, 58)));
    writeFile(f.dir.logPath(), logLine(newYearsEve, 600) + logLine(newYearsEve.addDays(-1), 1200));
    f.create();
    f.form->show();
    f.tick();
    QCOMPARE(f.clocks(), (QStringList{"00:10:00", "00:30:00", "00:30:00", "00:00:00"}));

    f.tick();
    f.tick();
    // Day and month both start from zero on 1 January, while the total keeps its 600 + 1200
    // seconds. No period is running, so the idle ticks alone must bring the change about.
    QCOMPARE(f.clocks(), (QStringList{"00:00:00", "00:00:00", "00:30:00", "00:00:00"}));

    // Another program adds a period of the new day.
    QFile log(f.dir.logPath());
    QVERIFY(log.open(QIODevice::Append));
    // The 45 seconds belong to 1 January and so count for day, month and total. The file is closed
    // before the tick, because buffered data might otherwise not have reached it when the totals
    // look.
    log.write(logLine(newYearsEve.addDays(1), 45));
    log.close();
    f.tick();
    QCOMPARE(f.clocks(), (QStringList{"00:00:45", "00:00:45", "00:30:45", "00:00:00"}));
    QVERIFY(f.messages.errors.isEmpty());
}

void TestMainForm::aThirtyHourMonthShowsItsFullHours()
{
    Fixture f;
    const QDate today = f.clock.now().date();
    // Two periods of 15 hours make 30:00:00; a clock that wrapped at 24 hours would show 06:00:00.
    // Yesterday's period ends at 01:00 today, yet today stays at zero: a period counts whole for
    // the day it starts on. The test clock's date must be the 3rd of a month or later.
    writeFile(f.dir.logPath(), logLine(today.addDays(-2), 15 * 3600) + logLine(today.addDays(-1), 15 * 3600));
    f.create();
    f.form->show();
    QCOMPARE(f.clocks(), (QStringList{"00:00:00", "30:00:00", "30:00:00", "00:00:00"}));
}

void TestMainForm::leftOverCheckpointIsInTheLogBeforeTheFirstTick()
{
    Fixture f;
    const QByteArray left = logLine(f.clock.now().date(), 61);
    // The checkpoint file is put there before create(), as if an earlier run had ended in the
    // middle of a period. Starting must move its line unchanged into the log and remove the file,
    // otherwise the next start would add it again.
    writeFile(f.dir.tmpPath(), left);
    f.create();
    QCOMPARE(f.log(), left);
    QVERIFY(!QFile::exists(f.dir.tmpPath()));
    QVERIFY(f.messages.errors.isEmpty());
}

void TestMainForm::closingWhileRunningWritesTheEntryAndEndsTheProgram()
{
    Fixture f;
    f.create();
    QSignalSpy closed(f.form.get(), &TMainForm::closed);
    f.form->show();
    f.form->btnStartClick();
    for (int i = 0; i < 3; ++i) {
        f.tick();
    }
    // close() returns true when the close was accepted. The running period has to be in the log by
    // then, since nothing after this stops it.
    QVERIFY(f.form->close());
    QCOMPARE(closed.count(), 1);
    const TLogEintrag entry = TLogEintrag::fromLine(QString::fromUtf8(f.log()).trimmed());
    QCOMPARE(entry.Dauer, QStringLiteral("00:00:03"));
    QCOMPARE(entry.Kommentar, QStringLiteral("manuell"));
}

void TestMainForm::closingStopsThePeriodBeforeTheDatabaseCloses()
{
    Fixture f;
    f.create();
    FakeDatabase database;
    // The second argument is the action that closes the database. It writes into the same list as
    // the fake database, so one comparison shows the order: a period sent after the disconnect
    // would come second.
    f.recorder.setDatabase(&database, [&database] { database.calls << QStringLiteral("disconnect_db"); });
    f.form->btnStartClick();
    f.tick();
    f.form->close();
    QCOMPARE(database.calls, (QStringList{"log_period manuell", "disconnect_db"}));
}

void TestMainForm::beendenClosesEvenWhileHidden()
{
    Fixture f;
    f.create();
    QSignalSpy closed(f.form.get(), &TMainForm::closed);
    f.form->btnStartClick();
    f.tick();
    f.find<QAction>("Beenden1")->trigger();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(f.log().count("\r\n"), 1);
}

void TestMainForm::failedStopIsReportedAndTheButtonsReturnToIdle()
{
    Fixture f;
    f.create();
    f.form->btnStartClick();
    f.tick();
    // No log exists yet, so a directory can take its name, and opening that path for appending
    // then fails. This works even for a user whom file permissions would not stop.
    QVERIFY(QDir().mkdir(f.dir.logPath())); // the log cannot be appended to
    f.form->btnStoppClick();
    QCOMPARE(f.messages.errors.size(), 1);
    QVERIFY2(f.messages.errors.first().startsWith(QStringLiteral("Dateizugriff verweigert.\n") +
                                                  f.dir.logPath() +
                                                  QStringLiteral("\nDer Zeitraum bleibt in ")),
             qPrintable(f.messages.errors.first()));
    // The failure concerns the file, not the state: the stop has taken effect, so a new period can
    // be started although the last one did not reach the log.
    QVERIFY(f.find<QPushButton>("btnStart")->isEnabled());
    QVERIFY(!f.find<QPushButton>("btnStopp")->isEnabled());
    QVERIFY(f.iconShows("Z_NICHT_AKTIV"));
}

void TestMainForm::menuEntriesBringUpTheirWindowsOnce()
{
    Fixture f;
    f.create();
    TAboutBox about;
    QWidget logView;
    QWidget settings;
    QWidget statistik;
    WindowDirectory windows;
    windows.add(QStringLiteral("info"), &about);
    windows.add(QStringLiteral("logview"), &logView);
    windows.add(QStringLiteral("mysql"), &settings);
    windows.add(QStringLiteral("statistik"), &statistik);
    f.form->setWindows(&windows);

    // Looks through the application's top-level widgets and not just at the registered box, so
    // that a second box made by the second trigger would be counted too.
    const auto visibleAboutBoxes = [] {
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            count += (qobject_cast<TAboutBox*>(w) != nullptr && w->isVisible()) ? 1 : 0;
        }
        return count;
    };
    f.find<QAction>("Info1")->trigger();
    f.find<QAction>("Info1")->trigger();
    QCOMPARE(visibleAboutBoxes(), 1);
    QVERIFY(!logView.isVisible() && !settings.isVisible() && !statistik.isVisible());

    f.find<QAction>("LogdateiBetrachter1")->trigger();
    QVERIFY(logView.isVisible());
    f.find<QAction>("MySQLPropertiesItem")->trigger();
    QVERIFY(settings.isVisible());
    f.find<QAction>("Statistik1")->trigger();
    QVERIFY(statistik.isVisible());
    QVERIFY(!f.form->isVisible());
}

void TestMainForm::menuEntryWithoutItsWindowDoesNothing()
{
    Fixture f;
    f.create();
    // setWindows() was not called, so the entries have nothing to bring up. Comparing the number
    // of top-level widgets also catches a window made on the spot, visible or not.
    const int before = QApplication::topLevelWidgets().size();
    f.find<QAction>("LogdateiBetrachter1")->trigger();
    f.find<QAction>("MySQLPropertiesItem")->trigger();
    f.find<QAction>("Statistik1")->trigger();
    QCOMPARE(QApplication::topLevelWidgets().size(), before);
    QVERIFY(!f.form->isVisible());
}

void TestMainForm::destroyingTheWindowRemovesTheIcon()
{
    Fixture f;
    f.create();
    // The icon belongs to the Fixture and outlives the form, so it can still be asked. Without
    // this removal it would stay in the notification area with no window behind it.
    f.form.reset();
    QVERIFY(!f.icon.isShown());
}

void TestMainForm::panelOffersTheMenuAndTheWindowStandsInWhileNoPanelIsThere()
{
    PrivateBus bus;
    if (!bus.unavailableReason().isEmpty()) {
        QSKIP(qPrintable(bus.unavailableReason()));
    }
    // Held by pointer because the test takes the panel away and brings it back. The helpers return
    // an empty text on success, so comparing with QString() puts the reason into the failure
    // message.
    auto panel = std::make_unique<StatusNotifierHost>(bus.address(), QStringLiteral("panel"));
    QCOMPARE(panel->start(), QString());
    {
        Fixture f(bus.connect(QStringLiteral("program")));
        QWidget logView;
        WindowDirectory windows;
        windows.add(QStringLiteral("logview"), &logView);
        f.create();
        f.form->setWindows(&windows);
        // The panel answers after the start; the window is not shown while it is asked.
        QTRY_COMPARE(f.icon.area(), NotificationIcon::Area::StatusNotifier);
        QVERIFY(!f.form->isVisible());
        QTRY_COMPARE(panel->items().size(), 1);
        const QString item = panel->items().first();

        QString problem;
        const PanelMenuEntry menu = panel->menu(item, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The panel sees the entry as "_Logdatei-Betrachter": menus sent over D-Bus mark the
        // mnemonic with an underscore where Qt uses an ampersand.
        QCOMPARE(
            panel->clickMenu(item, StatusNotifierHost::find(menu, QStringLiteral("_Logdatei-Betrachter")).id),
            QString());
        QTRY_VERIFY(logView.isVisible());
        QVERIFY(!f.form->isVisible());

        // Destroying the host takes the panel off the bus. The icon learns of it through the event
        // loop, hence the retrying check. The window must then appear by itself, as there is no
        // icon left to open it with.
        panel.reset();
        QTRY_VERIFY(f.form->isVisible());
        QCOMPARE(f.icon.area(), NotificationIcon::Area::None);

        // The window stood in for the icon: it goes back when a panel comes again.
        panel = std::make_unique<StatusNotifierHost>(bus.address(), QStringLiteral("panel"));
        QCOMPARE(panel->start(), QString());
        QTRY_COMPARE(f.icon.area(), NotificationIcon::Area::StatusNotifier);
        QVERIFY(!f.form->isVisible());

        // One the user brought up stays up through the panel's going and coming.
        f.form->bringToFront();
        panel.reset();
        QTRY_COMPARE(f.icon.area(), NotificationIcon::Area::None);
        panel = std::make_unique<StatusNotifierHost>(bus.address(), QStringLiteral("panel"));
        QCOMPARE(panel->start(), QString());
        QTRY_COMPARE(f.icon.area(), NotificationIcon::Area::StatusNotifier);
        QVERIFY(f.form->isVisible());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("program"));
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
