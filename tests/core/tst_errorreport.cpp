/*
 * Checks how a program error thrown inside runReported reaches the user: it is caught and handed
 * to the display as one error text, with a full stop added where the last character of the first
 * line sorts after the dot. A recording display keeps that text, so the tests compare it exactly.
 * An exception of another kind has to pass through.
 */
#include "core/ErrorReport.h"
#include "tests/support/RecordingMessages.h"

#include <QTest>

class TestErrorReport : public QObject
{
    Q_OBJECT

private slots:
    void fullStopIsAppendedAfterCharactersAboveTheDot_data();
    void fullStopIsAppendedAfterCharactersAboveTheDot();
    void onlyProgramErrorsAreCaught();
};

void TestErrorReport::fullStopIsAppendedAfterCharactersAboveTheDot_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("a letter") << "Datei nicht gefunden"
                              << "Datei nicht gefunden.";
    QTest::newRow("a digit") << "E/A-Fehler 5"
                             << "E/A-Fehler 5.";
    QTest::newRow("a conversion error") << "'x' ist kein gültiges Datum"
                                        << "'x' ist kein gültiges Datum.";
    // The apostrophe, 0x27, sorts before the dot, 0x2E, so nothing is added; the exclamation mark,
    // 0x21, stays bare for the same reason.
    QTest::newRow("an apostrophe before the dot") << "x'"
                                                  << "x'";
    QTest::newRow("a full stop") << "Fertig."
                                 << "Fertig.";
    QTest::newRow("an exclamation mark") << "Halt!"
                                         << "Halt!";
    QTest::newRow("a question mark sorts after the dot") << "Wie?"
                                                         << "Wie?.";
    QTest::newRow("a slash sorts after the dot") << "/tmp/"
                                                 << "/tmp/.";
    QTest::newRow("an umlaut") << "Zu groß"
                               << "Zu groß.";
    // There is no last character to compare, so no dot is added, yet the error is still shown.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("the file's path on a second line") << "Dateizugriff verweigert\n/home/a/zvl.log"
                                                      << "Dateizugriff verweigert.\n/home/a/zvl.log";
}

void TestErrorReport::fullStopIsAppendedAfterCharactersAboveTheDot()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);

    RecordingMessages display;
    runReported(display, [&] { throw ZvlError(text); });
    QCOMPARE(display.errors, QStringList{shown});
}

void TestErrorReport::onlyProgramErrorsAreCaught()
{
    RecordingMessages display;
    // A std::logic_error has to leave runReported unchanged, without a message first.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, runReported(display, [] { throw std::logic_error("bug"); }));
    QVERIFY(display.errors.isEmpty());
}

QTEST_GUILESS_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
