/*
 * Checks the text form of ended periods and the file that holds them while they wait for the
 * server. One group turns a period into its line and back and rejects lines that are no period.
 * Another appends, reads and removes periods in a folder made for the test, in that order, because
 * remove takes the line that read handed out. The last compares the German texts built from bad
 * lines and from the number of waiting periods.
 */
#include "core/Errors.h"
#include "core/log/PendingFile.h"
#include "tests/support/TestFiles.h"

#include <QTest>

#include <unistd.h>

namespace {

DateTime at(int year, int month, int day, int h, int m, int s)
{
    return toDateTime(QDateTime(QDate(year, month, day), QTime(h, m, s)));
}

EndedPeriod period(const QString& comment, DateTime start, DateTime stop, std::optional<Volume> volume)
{
    return {comment, start, stop, volume};
}

} // namespace

// addColumn and QFETCH carry the period in a QVariant, which needs this registration. It has to
// stand at global scope, outside the unnamed namespace, and before the first use.
Q_DECLARE_METATYPE(EndedPeriod)

class TestPendingFile : public QObject
{
    Q_OBJECT

private slots:
    // Each row is checked in both directions, so the stop must come back with its date although
    // the line names only the start's date.
    void lineIsTheLogLineAndTheVolume_data()
    {
        QTest::addColumn<EndedPeriod>("period");
        QTest::addColumn<QString>("line");
        QTest::newRow("with volume") << period(QStringLiteral("DFÜ: Netz"), at(2026, 12, 30, 10, 0, 0),
                                               at(2026, 12, 30, 11, 30, 5), Volume{52428800, 3145728})
                                     << QStringLiteral("Mi.;30.12.2026;10:00:00;11:30:05;01:30:05;DFÜ: "
                                                       "Netz;52428800;3145728");
        // A missing volume leaves both byte counts empty but keeps their semicolons, so the last
        // two fields are the counts in this line too.
        QTest::newRow("without volume")
            << period(QStringLiteral("manuell"), at(2026, 12, 30, 10, 0, 0), at(2026, 12, 30, 10, 0, 1), {})
            << QStringLiteral("Mi.;30.12.2026;10:00:00;10:00:01;00:00:01;manuell;;");
        // The comment keeps its own semicolons, so the counts have to be found from the end:
        // "a;b;;c;0;7" gives the comment "a;b;;c" and the counts 0 and 7. The stop time is earlier
        // in the day than the start and must still come back as 1 January 2027.
        QTest::newRow("over midnight, ; in the comment")
            << period(QStringLiteral("a;b;;c"), at(2026, 12, 31, 23, 0, 0), at(2027, 1, 1, 1, 0, 0),
                      Volume{0, 7})
            << QStringLiteral("Do.;31.12.2026;23:00:00;01:00:00;02:00:00;a;b;;c;0;7");
        // The two times of day alone would give one hour. Only the duration tells the day: 12:00
        // plus 25 hours is 13:00 on 2 March.
        QTest::newRow("more than a day")
            << period(QString(), at(2026, 3, 1, 12, 0, 0), at(2026, 3, 2, 13, 0, 0), Volume{1, 2})
            << QStringLiteral("So.;01.03.2026;12:00:00;13:00:00;25:00:00;;1;2");
    }
    void lineIsTheLogLineAndTheVolume()
    {
        QFETCH(EndedPeriod, period);
        QFETCH(QString, line);
        QCOMPARE(pendingLine(period), line);
        const std::optional<EndedPeriod> back = pendingPeriod(line);
        QVERIFY(back);
        QCOMPARE(back->comment, period.comment);
        // Compared in seconds, since the line holds no finer time.
        QCOMPARE(toSeconds(back->start), toSeconds(period.start));
        QCOMPARE(toSeconds(back->stop), toSeconds(period.stop));
        QCOMPARE(back->volume, period.volume);
    }

    void linesThatAreNoPeriod_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("a log line without volume")
            << QStringLiteral("Mi.;30.12.2026;10:00:00;10:00:01;00:00:01;x");
        // The counts come in pairs: both or neither, one alone is refused.
        QTest::newRow("one byte count") << QStringLiteral("Mi.;30.12.2026;10:00:00;10:00:01;00:00:01;x;;5");
        QTest::newRow("negative bytes") << QStringLiteral("Mi.;30.12.2026;10:00:00;10:00:01;00:00:01;x;-1;5");
        QTest::newRow("no date") << QStringLiteral("Mi.;gestern;10:00:00;10:00:01;00:00:01;x;1;5");
        QTest::newRow("no duration") << QStringLiteral("Mi.;30.12.2026;10:00:00;10:00:01;lang;x;1;5");
        // A time of day ends at 23:59:59, while a duration may pass 24 hours.
        QTest::newRow("hour 24 as start")
            << QStringLiteral("Mi.;30.12.2026;24:00:00;10:00:01;00:00:01;x;1;5");
        QTest::newRow("text") << QStringLiteral("kaputt");
    }
    void linesThatAreNoPeriod()
    {
        QFETCH(QString, line);
        QVERIFY(!pendingPeriod(line));
    }

    // Junk stays as it is, to the byte, while the periods around it leave; the file goes with the last.
    void removingAPeriodKeepsEveryOtherByte()
    {
        ProgramDir dir;
        const PendingFile file(dir.file(QStringLiteral("zvl.pending")));
        const EndedPeriod first =
            period(QStringLiteral("eins"), at(2026, 1, 1, 8, 0, 0), at(2026, 1, 1, 9, 0, 0), {});
        const EndedPeriod second =
            period(QStringLiteral("zwei"), at(2026, 1, 2, 8, 0, 0), at(2026, 1, 2, 9, 0, 0), Volume{10, 20});
        // The byte E4 before a CR is not valid UTF-8, so a rewrite that decoded and encoded the
        // text would change it. The other junk line ends in a bare LF, which has to survive as
        // well.
        const QByteArray junk1 = "kaputt \xe4\r\n";
        const QByteArray junk2 = "noch;was\n";
        writeFile(file.path(), junk1);
        file.append(first);
        const QByteArray afterFirst = readFile(file.path());
        writeFile(file.path(), afterFirst + junk2);
        file.append(second);

        const PendingFile::Contents contents = file.read();
        QCOMPARE(contents.periods.size(), 2);
        QCOMPARE(contents.periods[0].period.comment, QStringLiteral("eins"));
        QCOMPARE(contents.periods[1].period.volume, std::optional<Volume>(Volume{10, 20}));
        // Junk is handed out without its line end, be it CR LF or LF.
        QCOMPARE(contents.junk, (QList<QByteArray>{"kaputt \xe4", "noch;was"}));

        file.remove(contents.periods[0].line);
        QCOMPARE(readFile(file.path()), junk1 + junk2 + pendingLine(second).toUtf8() + "\r\n");
        file.remove(contents.periods[1].line);
        QCOMPARE(readFile(file.path()), junk1 + junk2);
        // With the period as its only line the file is deleted, not left empty, and reading the
        // absent file gives no periods instead of an error.
        writeFile(file.path(), pendingLine(first).toUtf8() + "\r\n");
        file.remove(file.read().periods[0].line);
        QVERIFY(!QFile::exists(file.path()));
        QCOMPARE(file.read().periods.size(), 0);
    }

    // In a folder others can write, as one shared by two users: the link could be anyone's.
    void linkInThePendingFilesPlaceIsRefused()
    {
        ProgramDir dir;
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner | QFileDevice::WriteOther |
                                                      QFileDevice::ReadOther | QFileDevice::ExeOther));
        const QString target = dir.file(QStringLiteral("anderswo"));
        // The target starts empty, so a single byte appended through the link would show in the
        // last comparison.
        writeFile(target, "");
        const PendingFile file(dir.file(QStringLiteral("zvl.pending")));
        QVERIFY(::symlink(QFile::encodeName(target).constData(),
                          QFile::encodeName(file.path()).constData()) == 0);
        QVERIFY_THROWS_EXCEPTION(IoError, file.append(period(QStringLiteral("x"), 1, 2, {})));
        QVERIFY_THROWS_EXCEPTION(IoError, file.read());
        QCOMPARE(readFile(target), QByteArray());
    }

    void boxQuotesTheFirstBadLineAndCountsTheRest()
    {
        QCOMPARE(
            badPendingLinesText(QStringLiteral("/p/zvl.pending"), {"kaputt"}),
            QStringLiteral("In /p/zvl.pending ist keine gültige Zeile: 'kaputt'. Sie bleibt in der Datei "
                           "und wird nicht gesendet."));
        // The count leaves out the quoted line, so three bad lines give "2 weitere", and the
        // sentence turns to the plural.
        QCOMPARE(
            badPendingLinesText(QStringLiteral("/p/zvl.pending"), {"a", "b", "c"}),
            QStringLiteral("In /p/zvl.pending ist keine gültige Zeile: 'a' (und 2 weitere). Sie bleiben in "
                           "der Datei und werden nicht gesendet."));
        QCOMPARE(pendingCountText(3), QStringLiteral("3 Zeiträume warten auf den Server."));
        QCOMPARE(pendingCountText(1), QStringLiteral("1 Zeitraum wartet auf den Server."));
    }
};

QTEST_GUILESS_MAIN(TestPendingFile)
#include "tst_pendingfile.moc"
