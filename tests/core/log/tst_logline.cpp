/*
 * Checks how a log entry becomes a line of text and is read back, together with the conversions of
 * durations, times, dates and bytes it rests on. Each test takes its cases from the _data slot
 * before it. Durations and dates are turned into text and parsed again with the same format, so
 * writer and reader have to agree; input that cannot be parsed must raise a ConvertError whose
 * German text quotes it. No test touches a file or depends on the regional settings of the
 * machine.
 */
#include "core/Errors.h"
#include "core/TextCodec.h"
#include "core/TextConversions.h"
#include "core/log/LogLine.h"

#include <QTest>

class TestLogLine : public QObject
{
    Q_OBJECT

private slots:
    void entryIsBuiltInTheLineFormat_data();
    void entryIsBuiltInTheLineFormat();
    void readingRuleTakesFieldsFromTheLeft_data();
    void readingRuleTakesFieldsFromTheLeft();
    void durationsKeepTheirFullHours_data();
    void durationsKeepTheirFullHours();
    void timesParseBackOrRaiseTheGermanText_data();
    void timesParseBackOrRaiseTheGermanText();
    void datesFollowTheRegionalFormatWithAFourDigitYear_data();
    void datesFollowTheRegionalFormatWithAFourDigitYear();
    void datesParseBackOrRaiseTheGermanText_data();
    void datesParseBackOrRaiseTheGermanText();
    void linesFromOlderSystemsAreReadAsWindows1252_data();
    void linesFromOlderSystemsAreReadAsWindows1252();
};

namespace {
// Builds a local time from plain numbers, so that the rows below stay short.
DateTime at(int y, int mo, int d, int h, int mi, int s)
{
    return toDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
}
} // namespace

void TestLogLine::entryIsBuiltInTheLineFormat_data()
{
    QTest::addColumn<DateTime>("start");
    QTest::addColumn<DateTime>("stop");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("line");

    // From 20:15:02 to 21:03:40 are 48 * 60 + 38 = 2918 seconds, written as 00:48:38.
    QTest::newRow("a Sunday") << at(2005, 4, 10, 20, 15, 2) << at(2005, 4, 10, 21, 3, 40) << qint64(2918)
                              << "DFÜ: Provider"
                              << "So.;10.04.2005;20:15:02;21:03:40;00:48:38;DFÜ: Provider";
    QTest::newRow("a Saturday, manual")
        << at(2026, 1, 3, 0, 0, 0) << at(2026, 1, 3, 0, 0, 1) << qint64(1) << "manuell"
        << "Sa.;03.01.2026;00:00:00;00:00:01;00:00:01;manuell";
    QTest::newRow("comment with semicolons")
        << at(2026, 12, 30, 8, 0, 0) << at(2026, 12, 30, 9, 0, 0) << qint64(3600) << "DFÜ: a;b;c"
        << "Mi.;30.12.2026;08:00:00;09:00:00;01:00:00;DFÜ: a;b;c";
    // The line has one date, that of the start, and the stop is a bare time. That this entry ran
    // into the next day shows only in 25:00:00; wrapped at a day it would read 01:00:00.
    QTest::newRow("25 hours keep their day")
        << at(2026, 12, 28, 7, 0, 0) << at(2026, 12, 29, 8, 0, 0) << qint64(25 * 3600) << "manuell"
        << "Mo.;28.12.2026;07:00:00;08:00:00;25:00:00;manuell";
}

void TestLogLine::entryIsBuiltInTheLineFormat()
{
    QFETCH(DateTime, start);
    QFETCH(DateTime, stop);
    QFETCH(qint64, seconds);
    QFETCH(QString, comment);
    QFETCH(QString, line);

    const QString format = QStringLiteral("dd.MM.yyyy");
    TLogEintrag entry = makeLogEntry(start, stop, fromSeconds(seconds), comment);
    // makeLogEntry uses the user's format; the fixture pins the German one.
    entry.Datum = dateText(start, format);
    QCOMPARE(entry.toLine(), line);
    // Only the comment is read back here. As it is the last field, its own semicolons need no
    // escaping and "DFÜ: a;b;c" comes back whole.
    QCOMPARE(TLogEintrag::fromLine(line).Kommentar, comment);
}

void TestLogLine::readingRuleTakesFieldsFromTheLeft_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("a full line") << "So.;10.04.2005;20:15:02;21:03:40;00:48:38;DFÜ: Provider"
                                 << QStringList{"So.",      "10.04.2005", "20:15:02",
                                                "21:03:40", "00:48:38",   "DFÜ: Provider"};
    QTest::newRow("the comment keeps further semicolons")
        << "Mo.;d;s;e;00:00:01;x;y;;z" << QStringList{"Mo.", "d", "s", "e", "00:00:01", "x;y;;z"};
    QTest::newRow("an empty line") << "" << QStringList{"", "", "", "", "", ""};
    // A field is filled only when a semicolon follows it. Two are found here, so day and date are
    // set, and "20:15", with none behind it, goes to the comment while the fields between stay
    // empty.
    QTest::newRow("a cut-off line leaves the rest as comment")
        << "Mo.;10.04.2005;20:15" << QStringList{"Mo.", "10.04.2005", "", "", "", "20:15"};
    // Five semicolons separate six fields, so this gives the same result as the empty line.
    QTest::newRow("empty fields") << ";;;;;" << QStringList{"", "", "", "", "", ""};
}

void TestLogLine::readingRuleTakesFieldsFromTheLeft()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);

    const TLogEintrag e = TLogEintrag::fromLine(line);
    QCOMPARE((QStringList{e.Tag, e.Datum, e.Startzeit, e.Stoppzeit, e.Dauer, e.Kommentar}), fields);
}

void TestLogLine::durationsKeepTheirFullHours_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << qint64(0) << "00:00:00";
    QTest::newRow("one second") << qint64(1) << "00:00:01";
    QTest::newRow("just under a day") << qint64(86399) << "23:59:59";
    // Hours do not roll over into days: 86400 seconds are 24:00:00, not 00:00:00. They have at
    // least two digits and grow as needed, up to 10000 in the last row.
    QTest::newRow("a day") << qint64(86400) << "24:00:00";
    QTest::newRow("30 hours") << qint64(30 * 3600) << "30:00:00";
    QTest::newRow("a long month") << qint64(123 * 3600 + 4 * 60 + 5) << "123:04:05";
    QTest::newRow("single-digit fields") << qint64(5 * 3600 + 6 * 60 + 7) << "05:06:07";
    QTest::newRow("a year and more") << qint64(10000 * 3600 + 59) << "10000:00:59";
}

void TestLogLine::durationsKeepTheirFullHours()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);

    QCOMPARE(durationText(fromSeconds(seconds)), text);
    // Parsing the text again has to give the exact number of seconds, so no rounding may creep in
    // on the way through fromSeconds() and durationText().
    QCOMPARE(parseSeconds(text), seconds);
}

void TestLogLine::timesParseBackOrRaiseTheGermanText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("seconds"); // -1: not a time

    // 20 * 3600 + 15 * 60 + 2 = 72902.
    QTest::newRow("plain") << "20:15:02" << qint64(72902);
    QTest::newRow("one-digit hour") << "1:00:00" << qint64(3600);
    // Hours have no upper limit, since the same parser reads durations; minutes and seconds stop
    // at 59, as the rows with 60 and 61 show.
    QTest::newRow("hours past a day") << "25:00:00" << qint64(90000);
    QTest::newRow("empty") << "" << qint64(-1);
    QTest::newRow("minutes out of range") << "00:60:00" << qint64(-1);
    QTest::newRow("seconds out of range") << "00:00:61" << qint64(-1);
    QTest::newRow("missing seconds") << "00:48" << qint64(-1);
    QTest::newRow("letters") << "ab:cd:ef" << qint64(-1);
    QTest::newRow("a date") << "10.04.2005" << qint64(-1);
    QTest::newRow("negative") << "-1:00:00" << qint64(-1);
}

void TestLogLine::timesParseBackOrRaiseTheGermanText()
{
    QFETCH(QString, text);
    QFETCH(qint64, seconds);

    // Zero would count as a valid time; only the -1 rows go on to the part that expects an
    // exception.
    if (seconds >= 0) {
        QCOMPARE(parseSeconds(text), seconds);
        return;
    }
    try {
        parseSeconds(text);
        QFAIL("no conversion error");
    } catch (const ConvertError& e) {
        QCOMPARE(e.text(), QStringLiteral("'%1' ist keine gültige Uhrzeit").arg(text));
    }
}

void TestLogLine::datesFollowTheRegionalFormatWithAFourDigitYear_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");

    QTest::newRow("German") << "de_DE"
                            << "10.04.2005";
    // April 10 keeps day and month apart: swapped, it would read 10/4/2005. The month has no
    // leading zero here, while the German form pads it.
    QTest::newRow("US") << "en_US"
                        << "4/10/2005";
    QTest::newRow("Swedish") << "sv_SE"
                             << "2005-04-10";
    QTest::newRow("C locale gets the German form") << "C"
                                                   << "10.04.2005";
}

void TestLogLine::datesFollowTheRegionalFormatWithAFourDigitYear()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);

    // The format is derived from a named locale, not the one of the machine, so the result is the
    // same everywhere. The same format then serves for writing and parsing.
    const QString format = dateFormatFor(QLocale(locale));
    const QDate date(2005, 4, 10);
    QCOMPARE(dateText(date, format), text);
    QCOMPARE(parseDate(text, format), date);
}

void TestLogLine::datesParseBackOrRaiseTheGermanText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date"); // invalid: not a date

    QTest::newRow("written form") << "10.04.2005" << QDate(2005, 4, 10);
    // Parsing is looser than writing: one digit is accepted although the format says dd and MM.
    QTest::newRow("typed with one digit") << "1.4.2005" << QDate(2005, 4, 1);
    QTest::newRow("leap day") << "29.02.2024" << QDate(2024, 2, 29);
    QTest::newRow("no leap day") << "29.02.2025" << QDate();
    // Refused instead of guessing a century, which is why written dates carry four digits of the
    // year.
    QTest::newRow("two-digit year") << "10.04.05" << QDate();
    QTest::newRow("another region's form") << "4/10/2005" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestLogLine::datesParseBackOrRaiseTheGermanText()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);

    const QString format = QStringLiteral("dd.MM.yyyy");
    // A default QDate is invalid and marks the rows that have to raise the error.
    if (date.isValid()) {
        QCOMPARE(parseDate(text, format), date);
        return;
    }
    try {
        parseDate(text, format);
        QFAIL("no conversion error");
    } catch (const ConvertError& e) {
        QCOMPARE(e.text(), QStringLiteral("'%1' ist kein gültiges Datum").arg(text));
    }
}

void TestLogLine::linesFromOlderSystemsAreReadAsWindows1252_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("UTF-8") << QByteArray("DF\xc3\x9c: Provider") << "DFÜ: Provider";
    // The byte dc opens a two-byte sequence in UTF-8, but a colon follows, so the line is not
    // valid UTF-8 and is read as Windows-1252.
    QTest::newRow("Windows-1252") << QByteArray("DF\xdc: Provider") << "DFÜ: Provider";
    // 80 cannot start a character in UTF-8, so this line falls back too. A hex escape takes in
    // every hex digit after it; the space and the x end these in time, but a letter from a to f
    // would not.
    QTest::newRow("Windows-1252 euro and quotes") << QByteArray("\x80 \x84x\x93") << "€ „x“";
    QTest::newRow("ASCII") << QByteArray("manuell") << "manuell";
}

void TestLogLine::linesFromOlderSystemsAreReadAsWindows1252()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    QCOMPARE(decodeLine(bytes), text);
}

QTEST_GUILESS_MAIN(TestLogLine)
#include "tst_logline.moc"
