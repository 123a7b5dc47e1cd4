/*
 * Checks the seconds that LogTotals adds up from a semicolon-separated log for today, for the
 * current month and for the whole file, and the errors it shows on the way. A test writes a log
 * into a ProgramDir, sets a TestClock to choose the current day, and lets RecordingMessages
 * collect the error boxes. Expected values are fixed numbers, results of the plain text
 * conversions, or the sums of a second instance that starts without a cache. LogTotals goes on
 * using the clock and messages it was given, so tests change the file or the clock between calls
 * and ask the same instance again.
 */
#include "core/Errors.h"
#include "core/FollowedFile.h"
#include "core/TextCodec.h"
#include "core/log/LogLine.h"
#include "core/log/LogTotals.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

namespace {

const QString Format = QStringLiteral("dd.MM.yyyy");

// Builds one line with its CRLF. Weekday, start and end are fixed and need not fit the rest,
// because the sums here depend on the date and the duration: entry("05.03.2026", "25:00:00") still
// says 10:00 to 11:00.
QByteArray entry(const QByteArray& datum, const QByteArray& dauer, const QByteArray& comment = "manuell")
{
    return "Mo.;" + datum + ";10:00:00;11:00:00;" + dauer + ";" + comment + "\r\n";
}

QByteArray dateBytes(const QDate& date)
{
    return date.toString(Format).toLatin1();
}

// A failing QVERIFY or QCOMPARE in such a helper returns from the helper alone; the calling test
// runs on unless it asks whether it has failed.
void appendFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::Append));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Overwrites bytes in place: same inode, same size.
void patchFile(const QString& path, qint64 at, const QByteArray& bytes)
{
    // ReadWrite keeps the contents; WriteOnly by itself would truncate the file.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(at));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The three sums as plain numbers, to be compared in one go and printed when they differ.
// Initialisers rely on the order today, month, total.
struct Seconds
{
    qint64 today, month, total;
    bool operator==(const Seconds&) const = default;
};

Seconds secondsOf(const LogTotals::Sums& s)
{
    return {toSeconds(s.today), toSeconds(s.month), toSeconds(s.total)};
}

QString describe(const Seconds& s)
{
    return QStringLiteral("today %1 s, month %2 s, total %3 s").arg(s.today).arg(s.month).arg(s.total);
}

// Sets the modification time alone, as `touch -d` does.
void setModified(const QString& path, time_t seconds)
{
    // The first entry is the access time, left as it is by UTIME_OMIT; the second is the
    // modification time.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

namespace QTest {
// QCOMPARE finds this specialisation and prints the sums on a mismatch. QTest frees the text with
// delete[], so it has to come from qstrdup.
template <> char* toString(const Seconds& s)
{
    return qstrdup(describe(s).toUtf8().constData());
}
} // namespace QTest

class TestLogTotals : public QObject
{
    Q_OBJECT

private slots:
    void totalsFollowTheLines_data();
    void totalsFollowTheLines();
    void theThreeOperationsAgreeWithSums();
    void aLogThatIsNoFileIsRefusedNamingIt_data();
    void aLogThatIsNoFileIsRefusedNamingIt();
    void dateTextsAreReadAsTheDateConversionReadsThem_data();
    void dateTextsAreReadAsTheDateConversionReadsThem();
    void badLineIsReportedOncePerInstance();
    void aLineTooLongIsSkippedInItsPiecesAndReportedOnce();
    void aTickInsideTheErrorBoxShowsNoSecondBox();
    void dateTurningOverIsHonouredWithoutAFileChange_data();
    void dateTurningOverIsHonouredWithoutAFileChange();
    void cachedTotalsEqualAFreshReadAfterEveryChange();
    void fastByteReadingAgreesWithThePlainReader_data();
    void fastByteReadingAgreesWithThePlainReader();
};

// Today is 05.03.2026 in the table.
void TestLogTotals::totalsFollowTheLines_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("format");
    QTest::addColumn<qint64>("today");
    QTest::addColumn<qint64>("month");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QStringList>("errors");

    const QStringList none;
    // A missing log is no error: the sums are zero and no box is shown.
    QTest::newRow("no log file") << false << QByteArray() << Format << 0LL << 0LL << 0LL << none;
    QTest::newRow("empty file has no lines") << true << QByteArray() << Format << 0LL << 0LL << 0LL << none;
    // 3600 s and 1815 s make 5415 s, which count for the day, the month and the total alike.
    QTest::newRow("entries of today")
        << true << entry("05.03.2026", "01:00:00") + entry("05.03.2026", "00:30:15") << Format << 5415LL
        << 5415LL << 5415LL << none;
    QTest::newRow("earlier day of this month")
        << true << entry("01.03.2026", "02:00:00") << Format << 0LL << 7200LL << 7200LL << none;
    QTest::newRow("same month a year ago is not this month")
        << true << entry("05.03.2025", "02:00:00") << Format << 0LL << 0LL << 7200LL << none;
    QTest::newRow("other month of this year")
        << true << entry("05.02.2026", "02:00:00") << Format << 0LL << 0LL << 7200LL << none;
    // Today is found by comparing text, the month by converting the date. "5.3.2026" differs from
    // "05.03.2026" but is still a day in March, so its hour is missing from today alone.
    QTest::newRow("one-digit regional form: a date of this month, not today's text")
        << true << entry("5.3.2026", "01:00:00") << Format << 0LL << 3600LL << 3600LL << none;
    // The total needs no date, so the 3600 s stay in it although the date is reported as
    // unreadable.
    QTest::newRow("regional form that is no date: only the month leaves it out")
        << true << entry("3/5/2026", "01:00:00") << Format << 0LL << 0LL << 3600LL
        << QStringList{QStringLiteral("'3/5/2026' ist kein gültiges Datum.")};
    // 75 minutes make the middle line unreadable; it adds nothing, and the lines around it give
    // 3600 + 1 s.
    QTest::newRow("bad line in the middle is skipped")
        << true
        << entry("05.03.2026", "01:00:00") + entry("05.03.2026", "01:75:00") + entry("05.03.2026", "00:00:01")
        << Format << 3601LL << 3601LL << 3601LL
        << QStringList{QStringLiteral("'01:75:00' ist keine gültige Uhrzeit.")};
    // The line ends after its third field, so its duration is read as empty, and that is what the
    // message quotes.
    QTest::newRow("cut-off line without Dauer")
        << true << entry("05.03.2026", "00:00:05") + "Mo.;05.03.2026;10:00:00\r\n"
        << Format << 5LL << 5LL << 5LL << QStringList{QStringLiteral("'' ist keine gültige Uhrzeit.")};
    QTest::newRow("empty and blank lines are no entries")
        << true
        << entry("05.03.2026", "00:00:05") + "\r\n \t\r\n\n" + entry("05.03.2026", "00:00:05") + "\r\n  "
        << Format << 10LL << 10LL << 10LL << none;
    // With this format today's text is "3/5/2026", which gives 7 s. The German date still converts
    // to a day in March, so the month has 5 + 7 = 12 s.
    QTest::newRow("German dates under another regional format: this month, not today's text")
        << true << entry("05.03.2026", "00:00:05") + entry("3/5/2026", "00:00:07")
        << QStringLiteral("M/d/yyyy") << 7LL << 12LL << 12LL << none;
    // The first problem is quoted in full and the other two are only counted. The lines dated x
    // and y have readable durations, hence 2 s in the total.
    QTest::newRow("bad lines share one box")
        << true << entry("05.03.2026", "kaputt") + entry("x", "00:00:01") + entry("y", "00:00:01") << Format
        << 0LL << 0LL << 2LL
        << QStringList{QStringLiteral("'kaputt' ist keine gültige Uhrzeit.\n"
                                      "2 weitere Zeilen der Logdatei konnten nicht gelesen werden.")};
    QTest::newRow("Dauer of 25 hours is not wrapped")
        << true << entry("05.03.2026", "25:00:00") << Format << 90000LL << 90000LL << 90000LL << none;
    QByteArray manyDays;
    // 30 times 86399 s is 2591970 s, far beyond one day, so a sum kept as a time of day would show
    // up here.
    for (int i = 0; i < 30; ++i) {
        manyDays += entry("05.03.2026", "23:59:59");
    }
    QTest::newRow("thirty lines of a day each")
        << true << manyDays << Format << 30 * 86399LL << 30 * 86399LL << 30 * 86399LL << none;
    // Blanks around the duration are ignored and the last line counts without its line end: 7 + 60
    // s.
    QTest::newRow("last line without line end, LF-only and spaced fields")
        << true << QByteArray("Mo.;05.03.2026;1;2; 00:00:07 ;x\nMo.;05.03.2026;1;2;00:01:00;x") << Format
        << 67LL << 67LL << 67LL << none;
    // Everything after the fifth separator belongs to the comment, so the 00:00:09 in there must
    // not be taken for a duration.
    QTest::newRow("semicolons and Windows-1252 in the comment")
        << true << entry("05.03.2026", "00:10:00", "DF\xDC: a;b;00:00:09") << Format << 600LL << 600LL
        << 600LL << none;
    // The first line is valid UTF-8, the other two are not and are read as Windows-1252. Both ways
    // give the same é, so the first two match today's text with 1 + 2 s, and the third, a day
    // earlier, brings the month to 7 s.
    QTest::newRow("non-ASCII date text read as UTF-8 and as Windows-1252")
        << true
        << entry("05.03.2026 \xC3\xA9", "00:00:01") + entry("05.03.2026 \xE9", "00:00:02", "DF\xDC") +
               entry("04.03.2026 \xE9", "00:00:04", "DF\xDC")
        << QStringLiteral("dd.MM.yyyy 'é'") << 3LL << 7LL << 7LL << none;
}

void TestLogTotals::totalsFollowTheLines()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, contents);
    QFETCH(QString, format);
    ProgramDir dir;
    if (exists) {
        writeFile(dir.logPath(), contents);
    }
    TestClock clock(QDateTime(QDate(2026, 3, 5), QTime(12, 0)));
    RecordingMessages messages;
    LogTotals totals(dir.logPath(), clock, messages, format);

    // One call fills all three sums and shows the errors, so the checks below look at the same
    // reading of the file.
    const Seconds got = secondsOf(totals.sums());

    QTEST(got.today, "today");
    QTEST(got.month, "month");
    QTEST(got.total, "total");
    QTEST(messages.errors, "errors");
    QVERIFY(messages.messages.isEmpty());
}

// One line each for today, earlier this month and earlier this year, so each wider sum takes in
// one more: 1, then 1 + 2, then 1 + 2 + 4 hours.
void TestLogTotals::theThreeOperationsAgreeWithSums()
{
    ProgramDir dir;
    writeFile(dir.logPath(), entry("05.03.2026", "01:00:00") + entry("01.03.2026", "02:00:00") +
                                 entry("01.01.2026", "04:00:00"));
    TestClock clock(QDateTime(QDate(2026, 3, 5), QTime(12, 0)));
    RecordingMessages messages;
    LogTotals totals(dir.logPath(), clock, messages, Format);

    QCOMPARE(toSeconds(totals.sum_today()), 3600);
    QCOMPARE(toSeconds(totals.sum_month()), 3 * 3600);
    QCOMPARE(toSeconds(totals.sum_total()), 7 * 3600);
}

void TestLogTotals::aLogThatIsNoFileIsRefusedNamingIt_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO would block the open") << "fifo";
    QTest::newRow("/dev/zero would be read without end") << "zero";
    QTest::newRow("a folder") << "folder";
}

void TestLogTotals::aLogThatIsNoFileIsRefusedNamingIt()
{
    QFETCH(QString, kind);
    ProgramDir dir;
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(dir.logPath()).constData(), 0600), 0);
    } else if (kind == QLatin1String("zero")) {
        // The path itself is a link here, so the refusal has to depend on what the link leads to.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir.logPath()));
    } else {
        QVERIFY(QDir().mkdir(dir.logPath()));
    }
    TestClock clock(QDateTime(QDate(2026, 3, 5), QTime(12, 0)));
    RecordingMessages messages;
    LogTotals totals(dir.logPath(), clock, messages, Format);
    try {
        // Must throw rather than return zeros, which would look like an empty log. The text ends
        // with the path, so the user learns which file is meant.
        totals.sums();
        QFAIL("the totals read a log that is no file");
    } catch (const IoError& e) {
        QCOMPARE(e.text(), QStringLiteral("Dateizugriff verweigert\n") + dir.logPath());
    }
}

void TestLogTotals::dateTextsAreReadAsTheDateConversionReadsThem_data()
{
    QTest::addColumn<QString>("format");
    for (const char* format :
         {"dd.MM.yyyy", "d.M.yyyy", "M/d/yyyy", "yyyy-MM-dd", "d. M. yyyy", "dd MMM yyyy"}) {
        QTest::newRow(format) << QString::fromLatin1(format);
    }
}

// Every day of a leap year and a bit, written in several regional forms and some impossible ones:
// each day's totals must be what the text comparison and the date conversion make of them.
void TestLogTotals::dateTextsAreReadAsTheDateConversionReadsThem()
{
    QFETCH(QString, format);
    // In the future, so that the cache trusts the file and each day is taken from what it holds.
    int leapYear = QDate::currentDate().year() + 1;
    while (!QDate::isLeapYear(leapYear)) {
        ++leapYear;
    }
    // 366 days and 90 more. January to March thus occur in two years, and a month compared without
    // its year would count too much.
    const QDate first(leapYear, 1, 1), last(leapYear + 1, 3, 31);
    const QString year = QString::number(leapYear), nextYear = QString::number(leapYear + 1);
    // Impossible days, a year 0 and leap days of century years among them.
    QStringList texts{"00.01." + year, "31.04." + year, "29.02." + nextYear, "01.01.0000",
                      "0000-01-01",    "2/30/" + year,  "01.013." + year,    "1.1.0001",
                      "29.02.1900",    "29.02.2000",    "2100-02-29"};
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        for (const char* form :
             {"dd.MM.yyyy", "d.M.yyyy", "M/d/yyyy", "yyyy-MM-dd", "d. M. yyyy", "dd.M.yyyy"}) {
            texts << dateText(d, QString::fromLatin1(form));
        }
        // The text in the tested format is always present, so every day has at least one line for
        // today. It may repeat one of the forms above, which is why lines are counted per text:
        // with "dd.MM.yyyy", 10 October yields the same text four times.
        texts << dateText(d, format);
    }
    QByteArray log;
    QHash<QString, int> lines;
    QHash<int, int> linesOfMonth;
    QSet<QString> noDates;
    for (const QString& text : std::as_const(texts)) {
        // One second per line turns each sum into a number of lines, which can be compared with
        // the counts kept here.
        log += entry(text.toUtf8(), "00:00:01");
        ++lines[text];
        if (const auto date = tryParseDate(text, format)) {
            // Year times 12 plus month gives every month its own key: December 2028 is 24348 and
            // January 2029 is 24349.
            ++linesOfMonth[date->year() * 12 + date->month()];
        } else {
            // A set, because the check at the end expects a repeated unreadable text to be counted
            // once.
            noDates.insert(text);
        }
    }
    ProgramDir dir;
    writeFile(dir.logPath(), log);
    TestClock clock(QDateTime(first, QTime(12, 0)));
    RecordingMessages messages;
    LogTotals totals(dir.logPath(), clock, messages, format);

    for (QDate today = first; today <= last; today = today.addDays(1)) {
        // Only the clock moves; the file stays as written, so the instance must work out today and
        // the month anew for each date.
        clock.setWallClock(QDateTime(today, QTime(12, 0)));
        const Seconds expected{lines.value(dateText(today, format)),
                               linesOfMonth.value(today.year() * 12 + today.month()), texts.size()};
        QCOMPARE(secondsOf(totals.sums()), expected);
    }
    // One box: the first line that does not convert, and how many more.
    QCOMPARE(messages.errors.size(), 1);
    // Which text comes first among the unreadable ones depends on the format, so just the ending
    // with the count is compared.
    QVERIFY2(messages.errors[0].endsWith(
                 QStringLiteral("\n%1 weitere Zeilen der Logdatei konnten nicht gelesen werden.")
                     .arg(noDates.size() - 1)),
             qPrintable(messages.errors[0]));
}

void TestLogTotals::badLineIsReportedOncePerInstance()
{
    ProgramDir dir;
    const QByteArray good = entry("05.03.2026", "01:00:00");
    const QByteArray bad = "Mo.;05.03.2026;10:00:00;11:00:00;1 Stunde;manuell\r\n";
    writeFile(dir.logPath(), good + bad + good);
    TestClock clock(QDateTime(QDate(2026, 3, 5), QTime(12, 0)));
    RecordingMessages messages;
    LogTotals totals(dir.logPath(), clock, messages, Format);
    const QStringList once{QStringLiteral("'1 Stunde' ist keine gültige Uhrzeit.")};

    // Each call meets the same bad line, yet the box may appear only the first time.
    for (int tick = 0; tick < 3; ++tick) {
        QCOMPARE(toSeconds(totals.sum_total()), 7200);
    }
    QCOMPARE(messages.errors, once);

    appendFile(dir.logPath(), good);
    QCOMPARE(toSeconds(totals.sum_total()), 3 * 3600);
    // The bad line moves from second to third place. It is still not reported again, as its text
    // was already shown by this instance.
    writeFile(dir.logPath(), good + good + bad + good + good); // read again from the start
    QCOMPARE(toSeconds(totals.sum_total()), 4 * 3600);
    QCOMPARE(messages.errors, once);

    // A bad text not seen before does open a second box, while the total stays at 4 hours.
    appendFile(dir.logPath(), "Mo.;05.03.2026;10:00:00;11:00:00;2 Stunden;manuell\r\n");
    QCOMPARE(toSeconds(totals.sum_total()), 4 * 3600);
    QCOMPARE(messages.errors.size(), 2);

    // A new instance remembers nothing of the earlier boxes. It meets both bad lines in one
    // reading and puts them into one message, with the singular wording for a single further line.
    RecordingMessages later;
    LogTotals nextRun(dir.logPath(), clock, later, Format);
    nextRun.sums();
    QCOMPARE(later.errors,
             QStringList{QStringLiteral("'1 Stunde' ist keine gültige Uhrzeit.\n"
                                        "Eine weitere Zeile der Logdatei konnte nicht gelesen werden.")});
}

// Another program appends a huge line in pieces while the totals are looked at.
void TestLogTotals::aLineTooLongIsSkippedInItsPiecesAndReportedOnce()
{
    ProgramDir dir;
    const QByteArray good = entry("05.03.2026", "01:00:00");
    writeFile(dir.logPath(), good + good);
    TestClock clock(QDateTime(QDate(2026, 3, 5), QTime(12, 0)));
    RecordingMessages messages;
    LogTotals totals(dir.logPath(), clock, messages, Format);
    QCOMPARE(toSeconds(totals.sum_total()), 7200);
    // The comment alone is three times the longest line allowed, while date and duration sit in
    // the first piece. The line could therefore be counted long before its length is known.
    const QByteArray huge = entry("05.03.2026", "02:00:00", QByteArray(3 * FollowedFile::MaxLine, 'x'));
    // Half the limit per piece: after the first and the second the line is not yet over it and its
    // 2 hours count, 4 in all. The third piece brings it to one and a half times the limit, and
    // the total falls back to 2 hours.
    for (qsizetype at = 0; at < huge.size(); at += FollowedFile::MaxLine / 2) {
        appendFile(dir.logPath(), huge.mid(at, FollowedFile::MaxLine / 2));
        clock.advanceSecond();
        // A last line without its end counts, until it is too long for any line.
        const bool tooLong = at + FollowedFile::MaxLine / 2 > FollowedFile::MaxLine;
        QCOMPARE(toSeconds(totals.sum_total()), tooLong ? 7200 : 4 * 3600);
    }
    appendFile(dir.logPath(), good);
    QCOMPARE(toSeconds(totals.sum_total()), 3 * 3600);
    QCOMPARE(messages.errors, QStringList{"Zeile 3 der Logdatei ist zu lang und wird übergangen."});
}

void TestLogTotals::aTickInsideTheErrorBoxShowsNoSecondBox()
{
    ProgramDir dir;
    writeFile(dir.logPath(),
              entry("05.03.2026", "01:00:00") + entry("05.03.2026", "kaputt") + entry("x", "00:00:01"));
    TestClock clock(QDateTime(QDate(2026, 3, 5), QTime(12, 0)));
    RecordingMessages messages;
    LogTotals totals(dir.logPath(), clock, messages, Format);
    QList<Seconds> insideBox;
    // Runs while the error box is open, like a timer firing in a nested event loop, and so calls
    // sums() again from inside the outer sums().
    messages.whileOpen = [&] { insideBox << secondsOf(totals.sums()); };

    const Seconds outside = secondsOf(totals.sums());

    QCOMPARE(messages.errors.size(), 1);
    // Had the inner call opened a box of its own, this callback would have run again and left more
    // than one entry.
    QCOMPARE(insideBox.size(), 1);
    for (const Seconds& s : std::as_const(insideBox)) {
        QCOMPARE(s, outside);
    }
    // The unreadable duration adds nothing; the line dated x adds its one second to the total
    // only.
    QCOMPARE(outside, (Seconds{3600, 3600, 3601}));
}

void TestLogTotals::dateTurningOverIsHonouredWithoutAFileChange_data()
{
    QTest::addColumn<QDate>("day");
    // A clock ahead of the file's timestamps lets the cache trust the file, so no read hides a
    // missed turn of the date.
    const int year = QDate::currentDate().year() + 1;
    // The first row stays within its month, the second changes the month, and the third changes
    // the year as well.
    QTest::newRow("midnight") << QDate(year, 3, 10);
    QTest::newRow("end of a month") << QDate(year, 4, 30);
    QTest::newRow("end of the year") << QDate(year, 12, 31);
}

void TestLogTotals::dateTurningOverIsHonouredWithoutAFileChange()
{
    QFETCH(QDate, day);
    const QDate next = day.addDays(1);
    const bool sameMonth = next.month() == day.month();
    ProgramDir dir;
    // The next day's line is in the file from the start, so the sums can change without a write.
    // The line of a year ago falls in the same month of another year and may count in the total
    // only.
    writeFile(dir.logPath(), entry(dateBytes(day), "01:00:00") + entry(dateBytes(next), "02:00:00") +
                                 entry(dateBytes(day.addYears(-1)), "04:00:00"));
    TestClock clock(QDateTime(day, QTime(23, 59, 59)));
    RecordingMessages messages;
    LogTotals totals(dir.logPath(), clock, messages, Format);

    // One second before midnight, today has 1 hour. The month has 1 + 2 hours if the next day
    // belongs to it, otherwise 1.
    QCOMPARE(secondsOf(totals.sums()), (Seconds{3600, sameMonth ? 3 * 3600 : 3600, 7 * 3600}));
    clock.advanceSecond();
    // Today now means the 2-hour line. In a new month that line is also all the month has; the
    // total of 7 hours does not move.
    QCOMPARE(secondsOf(totals.sums()), (Seconds{7200, sameMonth ? 3 * 3600 : 7200, 7 * 3600}));
    QVERIFY(messages.errors.isEmpty());
}

// The real clock, so that the cache is as wary of just-written files as in the program: a change
// within the same timestamp tick as the previous read cannot be told by its stamp.
void TestLogTotals::cachedTotalsEqualAFreshReadAfterEveryChange()
{
    ProgramDir dir;
    const QString log = dir.logPath();
    TestClock clock(QDateTime::currentDateTime());
    // Both dates come from the clock that LogTotals is given, not from a second look at the system
    // time, so they fit its idea of today.
    const QByteArray today = dateBytes(clock.now().date());
    const QByteArray earlier = dateBytes(clock.now().date().addDays(-1));
    const QByteArray first = entry(today, "01:00:00");
    // Long enough that its first and its last bytes are checked apart.
    QByteArray filler;
    // About 10 kB, at 51 bytes a line.
    for (int i = 0; i < 200; ++i) {
        filler += entry(earlier, "00:01:00");
    }
    RecordingMessages messages;
    // Kept through all the steps, so whatever it remembers from one state of the file meets the
    // next state.
    LogTotals cached(log, clock, messages, Format);

    // The order matters, as each step builds on the file the one before left, and the patched
    // positions hold only for that state. Partial lines come in two steps because the unfinished
    // line already counts and must not count twice once it is complete.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"first lines", [&] { writeFile(log, first + filler + entry(today, "00:00:03")); }},
        {"append a line", [&] { appendFile(log, entry(earlier, "00:10:00")); }},
        {"append a partial line",
         [&] { appendFile(log, "Di.;" + today + ";12:00:00;13:00:00;00:20:00;man"); }},
        {"complete it", [&] { appendFile(log, "uell\r\n"); }},
        {"append a line up to its CR", [&] { appendFile(log, entry(today, "00:00:30").chopped(1)); }},
        {"then its LF", [&] { appendFile(log, "\n"); }},
        {"edit a byte inside, same size", [&] { patchFile(log, first.indexOf("01:00:00"), "3"); }},
        {"edit the last line and append",
         [&] {
             // From the end: 2 bytes of line end, 7 of "manuell" and 1 separator, so the eleventh
             // byte from the end is the last digit of the duration.
             patchFile(log, QFileInfo(log).size() - 11, "9"); // 00:00:30 -> 00:00:39
             appendFile(log, entry(today, "00:00:01"));
         }},
        {"edit the first line and append",
         [&] {
             patchFile(log, first.indexOf("01:00:00") + 1, "2"); // 31:00:00 -> 32:00:00
             appendFile(log, entry(today, "00:00:02"));
         }},
        {"touch", [&] { setModified(log, 978'307'200); }},
        {"truncate", [&] { QVERIFY(QFile::resize(log, first.size())); }},
        {"replace by another file",
         [&] {
             // Written beside the log and renamed over it, so the path leads to another file at
             // once, with no moment at which the log is missing or half written.
             writeFile(log + ".new", entry(today, "05:00:00") + entry(earlier, "06:00:00"));
             QVERIFY(::rename(QFile::encodeName(log + ".new"), QFile::encodeName(log)) == 0);
         }},
        {"delete", [&] { QVERIFY(QFile::remove(log)); }},
        {"an empty file", [&] { writeFile(log, {}); }},
        {"append to the empty file", [&] { appendFile(log, entry(today, "00:00:04")); }},
    };
    for (const auto& [name, change] : steps) {
        change();
        // The checks inside a step return from the helper or the lambda only. Without this
        // question the loop would compare sums of a file that was not changed as meant, and the
        // failure would not name the step.
        if (QTest::currentTestFailed()) {
            QFAIL(name);
        }
        RecordingMessages freshMessages;
        // Made anew for each step, so it has nothing cached and must read the whole file. Its own
        // messages keep its boxes out of the other instance's list.
        LogTotals fresh(log, clock, freshMessages, Format);
        const Seconds got = secondsOf(cached.sums());
        const Seconds expected = secondsOf(fresh.sums());
        QVERIFY2(got == expected,
                 qPrintable(QStringLiteral("after \"%1\": %2, a fresh read %3")
                                .arg(QLatin1String(name), describe(got), describe(expected))));
    }
}

// The totals read the log's bytes on a fast path of their own (64-byte blocks, ASCII durations);
// every text here must come out as the plain reader takes it: TLogEintrag::fromLine on the
// decoded line, then the two conversions.
void TestLogTotals::fastByteReadingAgreesWithThePlainReader_data()
{
    QTest::addColumn<QByteArray>("line");
    const auto row = [](const char* name, const QByteArray& line) { QTest::newRow(name) << line; };
    // A line of the day the test uses as today, without a line end. A readable duration therefore
    // shows in all three sums.
    const auto withDauer = [](const QByteArray& dauer) {
        return "Do.;05.03.2026;10:00:00;11:00:00;" + dauer + ";x";
    };
    const auto withDatum = [](const QByteArray& datum) {
        return "Do.;" + datum + ";10:00:00;11:00:00;01:00:00;x";
    };

    row("as written", withDauer("01:00:00"));
    row("one hour digit", withDauer("1:00:00"));
    // 123 h, 4 min and 5 s are 443045 s; the hours are not bound to two digits.
    row("many hour digits", withDauer("123:04:05"));
    row("nine hour digits", withDauer("999999999:59:59"));
    row("ten hour digits", withDauer("1000000000:00:00"));
    row("blanks around", withDauer(" 01:00:00 "));
    row("tab and CR around", withDauer("\t00:00:01\r"));
    row("no-break space after (UTF-8)", withDauer("01:00:00\xc2\xa0"));
    row("no-break space after (Windows-1252)", withDauer("01:00:00\xa0"));
    row("minutes out of range", withDauer("01:60:00"));
    row("seconds out of range", withDauer("00:00:61"));
    row("one-digit minutes", withDauer("1:2:03"));
    row("no hours", withDauer(":00:00"));
    row("letters", withDauer("ab:cd:ef"));
    row("sign", withDauer("-01:00:00"));
    row("full-width digits", withDauer("\xef\xbc\x91:00:00"));
    row("empty Dauer", withDauer(""));
    row("semicolons in the comment", withDauer("00:10:00") + ";a;b;c");
    row("no comment, no fifth separator", "Do.;05.03.2026;10:00:00;11:00:00;01:00:00");
    row("cut after Startzeit", "Do.;05.03.2026;10:00:00");
    row("only separators", ";;;;;");
    row("one-digit day and month", withDatum("5.3.2026"));
    row("earlier this month", withDatum("01.03.2026"));
    row("a year ago", withDatum("05.03.2025"));
    row("blank after the date", withDatum("05.03.2026 "));
    row("no-break space after the date (Windows-1252)", withDatum("05.03.2026\xa0"));
    // Has a readable duration of 3600 s but no valid date, so it counts in the total and must
    // raise an error.
    row("no date", withDatum("3/5/2026"));
    row("umlaut in the comment (Windows-1252)", withDauer("00:00:07") + " DF\xdc");
    // 143 bytes, so the line is certain to cross a 64-byte boundary wherever it starts.
    row("longer than a block", withDauer("00:00:09") + QByteArray(100, 'k'));
}

void TestLogTotals::fastByteReadingAgreesWithThePlainReader()
{
    QFETCH(QByteArray, line);
    const QDate today(2026, 3, 5);
    // Decodes and splits the line the slow way. The expected sums rest on this result, so a rule
    // changed in the plain reader is expected of the fast path as well.
    const TLogEintrag plain = TLogEintrag::fromLine(decodeLine(line));
    const auto seconds = tryParseSeconds(plain.Dauer);
    const auto date = tryParseDate(plain.Datum, Format);
    // An unreadable duration counts as zero in all three sums.
    const qint64 counted = seconds.value_or(0);
    const Seconds expected{
        plain.Datum == dateText(today, Format) ? counted : 0,
        date && date->year() == today.year() && date->month() == today.month() ? counted : 0, counted};

    // In a block, on the short path at the end of a read, and as a last line without its line end.
    const QByteArray padding = entry("01.01.2000", "00:00:00").repeated(3);
    for (const QByteArray& log : {line + "\r\n" + padding, padding + line + "\r\n", padding + line}) {
        ProgramDir dir;
        writeFile(dir.logPath(), log);
        TestClock clock(QDateTime(today, QTime(12, 0)));
        RecordingMessages messages;
        LogTotals totals(dir.logPath(), clock, messages, Format);
        QCOMPARE(secondsOf(totals.sums()), expected);
        // An error must appear exactly when the duration or the date does not convert, so the fast
        // path may neither swallow a bad line nor complain about a good one.
        QCOMPARE(messages.errors.isEmpty(), seconds.has_value() && date.has_value());
    }
}

// Sets up a QCoreApplication without a GUI, so the tests run where there is no display.
QTEST_GUILESS_MAIN(TestLogTotals)
#include "tst_logtotals.moc"
