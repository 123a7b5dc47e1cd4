/*
 * Checks that windows come up by name, from both ends: WindowDirectory itself, with plain widgets
 * in place of the program's windows, and the parsing of --show that supplies the name. Each test
 * runs once for every row its _data partner adds. The directory tests build a fresh set of hidden
 * widgets per row, so nothing shown by one row is counted in the next.
 */
#include "ui/ShowOption.h"
#include "ui/WindowDirectory.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTest>
#include <QWidget>

#include <map>
#include <memory>

// The windows a later start, the command line or the desktop entry's actions bring up by name.
class TestWindowDirectory : public QObject
{
    Q_OBJECT

private slots:
    void eachNameBringsUpItsWindowNormalAndActive_data();
    void eachNameBringsUpItsWindowNormalAndActive();
    void nameNotKnownOrNotAddedShowsNothing_data();
    void nameNotKnownOrNotAddedShowsNothing();
    void commandLineNamesTheWindow_data();
    void commandLineNamesTheWindow();
};

namespace {

// One hidden plain widget for each name in WindowDirectory::names(), all of them added to the
// directory, so the tests follow that list when it changes.
struct Windows
{
    Windows()
    {
        for (const QString& name : WindowDirectory::names()) {
            auto& window = byName[name];
            window = std::make_unique<QWidget>();
            window->setObjectName(name);
            directory.add(name, window.get());
        }
    }
    int shownCount() const
    {
        int shown = 0;
        for (const auto& window : byName) {
            shown += window.second->isVisible() ? 1 : 0;
        }
        return shown;
    }

    // Owns the widgets; the directory only holds functions with bare pointers to them.
    std::map<QString, std::unique_ptr<QWidget>> byName;
    WindowDirectory directory;
};

} // namespace

void TestWindowDirectory::eachNameBringsUpItsWindowNormalAndActive_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("window");
    for (const QString& name : WindowDirectory::names()) {
        QTest::newRow(qPrintable(name)) << name << name;
    }
    // An empty name falls back to the first of names(), so here the window expected differs from
    // the name asked for.
    QTest::newRow("no name: the main window") << QString() << "main";
}

void TestWindowDirectory::eachNameBringsUpItsWindowNormalAndActive()
{
    QFETCH(QString, name);
    QFETCH(QString, window);
    Windows w;
    QWidget* wanted = w.byName.at(window).get();
    QVERIFY(w.directory.show(name));
    QVERIFY(QTest::qWaitForWindowActive(wanted));
    // Exactly one visible window means that the others stayed hidden.
    QCOMPARE(w.shownCount(), 1);

    // Minimised by the window manager, and asked for again.
    wanted->setWindowState(Qt::WindowMinimized);
    QVERIFY(wanted->isMinimized());
    QVERIFY(w.directory.show(name));
    // isVisible() is true for a minimised window too, so the state needs a check of its own.
    QVERIFY(!wanted->isMinimized());
    QVERIFY(wanted->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(wanted));
}

void TestWindowDirectory::nameNotKnownOrNotAddedShowsNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a name not known") << "hauptfenster";
    // Names are compared exactly: case is not folded here, nor is the line feed of the next row
    // trimmed.
    QTest::newRow("a known name in capitals") << "Statistik";
    QTest::newRow("a name with a line feed") << "info\n";
}

void TestWindowDirectory::nameNotKnownOrNotAddedShowsNothing()
{
    QFETCH(QString, name);
    Windows w;
    QVERIFY(!w.directory.show(name));
    QCOMPARE(w.shownCount(), 0);

    // This name is a known one, but nothing was added under it.
    WindowDirectory empty;
    QVERIFY(!empty.show(QStringLiteral("info")));
    // A name the directory does not know is not taken at all.
    QWidget stray;
    empty.add(name, &stray);
    QVERIFY(!empty.show(name));
    QVERIFY(!stray.isVisible());
}

void TestWindowDirectory::commandLineNamesTheWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("error");
    QTest::newRow("no argument") << QStringList{} << QString() << QString();
    QTest::newRow("--show statistik") << QStringList{"--show", "statistik"} << "statistik" << QString();
    QTest::newRow("--show=logview") << QStringList{"--show=logview"} << "logview" << QString();
    QTest::newRow("an unknown window")
        << QStringList{"--show", "fenster"} << QString()
        << QStringLiteral("zvl: Ein Fenster „fenster“ gibt es nicht; möglich sind: main, logview, statistik, "
                          "mysql, info.");
}

void TestWindowDirectory::commandLineNamesTheWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, window);
    QFETCH(QString, error);
    QCommandLineParser parser;
    addShowOption(parser);
    // parse() reports a bad line by returning false, where process() would end the test program;
    // the first entry is taken as the program's name and skipped.
    QVERIFY2(parser.parse(QStringList{"zvl"} + arguments), qPrintable(parser.errorText()));
    const ShowRequest request = showRequest(parser);
    // No window and an empty name look the same here; the next check tells them apart.
    QCOMPARE(request.window.value_or(QString()), window);
    QCOMPARE(request.window.has_value(), !window.isEmpty());
    QCOMPARE(request.error, error);
    QVERIFY(parser.helpText().contains(QLatin1String("--show <FENSTER>")));
}

QTEST_MAIN(TestWindowDirectory)
#include "tst_windowdirectory.moc"
