/*
 * Saves and loads DatabaseSettings through an ini file in a fresh program folder per test, and
 * checks both directions: the values that come back and the exact text, permissions and foreign
 * lines in the file. Most tests start from sample(), whose values are hard to store. Files from
 * elsewhere are written by hand and then loaded, to cover defaults, number parsing and an older
 * encoding. The last test makes save fail and checks the error as well as what is left on disk.
 */
#include "core/Errors.h"
#include "settings/DatabaseSection.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// The mask removes the file type and leaves the permission bits with setuid, setgid and sticky. A
// file that cannot be examined gives 0, which no test expects.
mode_t fileMode(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Blank lines are dropped, but the others are kept untrimmed, so that spaces at the end of a value
// still count in comparisons. The bytes are read as UTF-8, the encoding a saved file is expected
// to have.
QStringList nonEmptyLines(const QByteArray& bytes)
{
    QStringList lines;
    for (const QByteArray& line : bytes.split('\n')) {
        if (!line.trimmed().isEmpty()) {
            lines << QString::fromUtf8(line);
        }
    }
    return lines;
}

// The texts hold characters that an ini file or SQL could trip over: equals sign, semicolon, hash,
// quotes, a backtick and an umlaut. The two switches are the opposite of what a missing file
// gives, so falling back to the defaults would be noticed. The host name stays empty, so its key
// is not written.
DatabaseSettings sample()
{
    DatabaseSettings s;
    s.server = QStringLiteral("db.example.org");
    s.login = QStringLiteral("jörg");
    s.password = QStringLiteral("ge heim=;#\"x'");
    s.database = QStringLiteral("zeiten");
    s.table = QStringLiteral("per`ioden");
    s.use = true;
    s.textLog = false;
    return s;
}

} // namespace

class TestDatabaseSection : public QObject
{
    Q_OBJECT

private slots:
    void missingFileGivesLoggingOffAndTextLogOn()
    {
        ProgramDir dir;
        const DatabaseSettings s = DatabaseSection::load(dir.iniPath());
        QVERIFY(!s.use);
        QVERIFY(s.textLog);
        QVERIFY(s.server.isEmpty() && s.login.isEmpty() && s.password.isEmpty());
        QVERIFY(s.database.isEmpty() && s.table.isEmpty());
    }

    void savedTextsLoadBackAsEntered()
    {
        ProgramDir dir;
        DatabaseSection::save(dir.iniPath(), sample());
        const DatabaseSettings s = DatabaseSection::load(dir.iniPath());
        QCOMPARE(s.server, sample().server);
        QCOMPARE(s.login, sample().login);
        QCOMPARE(s.password, sample().password);
        QCOMPARE(s.database, sample().database);
        QCOMPARE(s.table, sample().table);
        QCOMPARE(s.use, true);
        QCOMPARE(s.textLog, false);
    }

    // A text is put in quotes when it starts or ends with white space, or is itself enclosed in
    // quotes; loading takes one outer pair off again. So "geheim" with its own quotes is stored
    // with two on each side and comes back with one.
    void textsWithSpacesOrQuotesAtTheirEndsSurviveASave_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("line");
        QTest::newRow("leading space") << " geheim"
                                       << "mysql_password=\" geheim\"";
        QTest::newRow("trailing spaces") << "geheim  "
                                         << "mysql_password=\"geheim  \"";
        QTest::newRow("a tab at each end") << "\tgeheim\t"
                                           << "mysql_password=\"\tgeheim\t\"";
        QTest::newRow("in quotes") << "\"geheim\""
                                   << "mysql_password=\"\"geheim\"\"";
        // With a quote at one end only there is no outer pair that loading could take for its own,
        // so the text is stored as it is.
        QTest::newRow("a quote at one end only") << "\"geheim"
                                                 << "mysql_password=\"geheim";
        QTest::newRow("only spaces") << "   "
                                     << "mysql_password=\"   \"";
        QTest::newRow("spaces inside only") << "ge heim"
                                            << "mysql_password=ge heim";
    }

    void textsWithSpacesOrQuotesAtTheirEndsSurviveASave()
    {
        QFETCH(QString, password);
        ProgramDir dir;
        DatabaseSettings settings = sample();
        settings.password = password;
        DatabaseSection::save(dir.iniPath(), settings);
        QCOMPARE(DatabaseSection::load(dir.iniPath()).password, password);
        // Still a plain line a person can read and edit.
        QFETCH(QString, line);
        const QStringList lines = nonEmptyLines(readFile(dir.iniPath()));
        // Compares whole lines, so a lost trailing space or a missing quote fails here even if
        // loading would make up for it.
        QVERIFY2(lines.contains(line), qPrintable(lines.join(u'|')));
    }

    void newFileHoldsTheSevenKeysAsPlainKeyValueLines()
    {
        ProgramDir dir;
        DatabaseSection::save(dir.iniPath(), sample());
        const QStringList expected = {
            QStringLiteral("[zvl]"),
            QStringLiteral("mysql_server=db.example.org"),
            QStringLiteral("mysql_login=jörg"),
            QStringLiteral("mysql_password=ge heim=;#\"x'"),
            QStringLiteral("mysql_db=zeiten"),
            QStringLiteral("mysql_table=per`ioden"),
            QStringLiteral("mysql_use=1"),
            QStringLiteral("mysql_textlog=0"),
        };
        // Compared as a list, so the order of the keys counts too, and any further key would fail
        // the test.
        QCOMPARE(nonEmptyLines(readFile(dir.iniPath())), expected);
    }

    // Set, it is saved and read back; cleared again, the key leaves the file.
    void hostnameIsWrittenOnlyWhileSet()
    {
        ProgramDir dir;
        DatabaseSettings s = sample();
        s.hostname = QStringLiteral("Kinderzimmer-PC");
        DatabaseSection::save(dir.iniPath(), s);
        QVERIFY(nonEmptyLines(readFile(dir.iniPath()))
                    .contains(QStringLiteral("mysql_hostname=Kinderzimmer-PC")));
        QCOMPARE(DatabaseSection::load(dir.iniPath()), s);
        s.hostname.clear();
        DatabaseSection::save(dir.iniPath(), s);
        // Looks for the key and not the value, so a line left behind with an empty value would
        // fail as well.
        QVERIFY(!readFile(dir.iniPath()).contains("mysql_hostname"));
        QCOMPARE(DatabaseSection::load(dir.iniPath()), s);
    }

    // The same text goes to both switches, whose defaults differ: off for `use`, on for `textLog`.
    // A value that is read makes them equal, as -1 gives true and true; one that is not, such as
    // "ja", leaves false and true.
    void booleansReadAsIntegers_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("use");
        QTest::addColumn<bool>("textLog");
        QTest::newRow("1") << QByteArray("1") << true << true;
        QTest::newRow("0") << QByteArray("0") << false << false;
        QTest::newRow("2 is true") << QByteArray("2") << true << true;
        QTest::newRow("-1 is true") << QByteArray("-1") << true << true;
        QTest::newRow("empty keeps the default") << QByteArray("") << false << true;
        QTest::newRow("no number keeps the default") << QByteArray("ja") << false << true;
    }
    void booleansReadAsIntegers()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, use);
        QFETCH(bool, textLog);
        ProgramDir dir;
        writeFile(dir.iniPath(), "[zvl]\nmysql_use=" + value + "\nmysql_textlog=" + value + "\n");
        const DatabaseSettings s = DatabaseSection::load(dir.iniPath());
        QCOMPARE(s.use, use);
        QCOMPARE(s.textLog, textLog);
    }

    void fileFromAnOlderSystemIsReadInWindows1252()
    {
        ProgramDir dir;
        // The bytes DC and F6 are Ü and ö in Windows-1252, and neither is valid UTF-8 where it
        // stands. A hex escape in C++ swallows every hex digit after it, so the character that
        // follows must not be one of 0-9 or a-f. The values must also come back without the
        // carriage return.
        writeFile(dir.iniPath(), "[zvl]\r\nmysql_server=DF\xDC-Server\r\nmysql_login=J\xF6rg\r\n");
        const DatabaseSettings s = DatabaseSection::load(dir.iniPath());
        QCOMPARE(s.server, QStringLiteral("DFÜ-Server"));
        QCOMPARE(s.login, QStringLiteral("Jörg"));
    }

    void savingKeepsWhatAPersonWroteByHand()
    {
        ProgramDir dir;
        writeFile(dir.iniPath(), "; von Hand\n[andere]\nfarbe=blau\n[zvl]\nmysql_server=alt\nnotiz=bleibt\n");
        DatabaseSection::save(dir.iniPath(), sample());
        const QStringList lines = nonEmptyLines(readFile(dir.iniPath()));
        QVERIFY2(lines.contains(QStringLiteral("; von Hand")), qPrintable(lines.join('|')));
        QVERIFY(lines.contains(QStringLiteral("[andere]")));
        QVERIFY(lines.contains(QStringLiteral("farbe=blau")));
        QVERIFY(lines.contains(QStringLiteral("notiz=bleibt")));
        QVERIFY(lines.contains(QStringLiteral("mysql_server=db.example.org")));
        QVERIFY(!lines.contains(QStringLiteral("mysql_server=alt")));
        // The keys go into the section that is already there; a second [zvl] header would split
        // the settings in two.
        QCOMPARE(lines.count(QStringLiteral("[zvl]")), 1);
    }

    void savedFileIsOwnerOnly_data()
    {
        QTest::addColumn<bool>("existsBefore");
        QTest::newRow("new file") << false;
        QTest::newRow("file that was readable by all") << true;
    }
    void savedFileIsOwnerOnly()
    {
        QFETCH(bool, existsBefore);
        ProgramDir dir;
        if (existsBefore) {
            writeFile(dir.iniPath(), "[zvl]\nmysql_password=alt\n");
            // Set explicitly, because the mode of a newly written file depends on the umask of
            // whoever runs the test.
            QVERIFY(::chmod(QFile::encodeName(dir.iniPath()).constData(), 0644) == 0);
        }
        DatabaseSection::save(dir.iniPath(), sample());
        QCOMPARE(fileMode(dir.iniPath()), mode_t(0600));
    }

    void failedSaveNamesThePathAndKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("folderExists");
        QTest::newRow("folder missing") << false;
        QTest::newRow("a link in its place") << true;
    }
    void failedSaveNamesThePathAndKeepsTheOldFile()
    {
        QFETCH(bool, folderExists);
        ProgramDir dir;
        // Without the folder, the path points into "fehlt", which nothing creates, so no file can
        // be opened there.
        const QString path = folderExists ? dir.iniPath() : dir.file(QStringLiteral("fehlt/zvl.ini"));
        const QByteArray old = "[zvl]\nmysql_server=alt\n";
        const QString theirs = dir.file(QStringLiteral("theirs"));
        if (folderExists) {
            // Root may write anywhere; a link planted in the file's place, in a folder others can
            // write, stops it all the same.
            QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
            writeFile(theirs, old);
            // An unusual mode on purpose: neither a freshly created file nor one tightened to 0600
            // would have it, so any change by save is noticed below.
            QCOMPARE(::chmod(QFile::encodeName(theirs).constData(), 0604), 0);
            QVERIFY(QFile::link(theirs, path));
        }
        try {
            DatabaseSection::save(path, sample());
            // QFAIL records the failure and returns from the function; it throws nothing, so the
            // handler below sees only what save itself throws.
            QFAIL("save did not fail");
        } catch (const ZvlError& e) {
            QCOMPARE(e.text(), QStringLiteral("In %1 kann nicht geschrieben werden").arg(path));
        }
        if (folderExists) {
            QCOMPARE(readFile(theirs), old);
            // The link's target must be untouched in content and in mode: save may neither write
            // through the link nor change permissions through it.
            struct stat st = {};
            QCOMPARE(::stat(QFile::encodeName(theirs).constData(), &st), 0);
            QCOMPARE(st.st_mode & 07777, mode_t(0604));
        }
    }
};

QTEST_GUILESS_MAIN(TestDatabaseSection)
#include "tst_databasesection.moc"
