/*
 * Runs the whole program against a MySQL server that this test starts for itself, and checks what
 * becomes of periods waiting in the pending file. A typical test makes an empty table, fills the
 * pending file, writes the settings and calls FormCreate, which sets the connect going; after
 * answered() it compares the table, the file and the messages. The server's data in m_server and
 * the script directory in m_dir are set by initTestCase and shared by the tests. The last test
 * stops that server and brings it back, so its place in the order matters.
 */
#include "core/log/PendingFile.h"
#include "db/PeriodWriter.h"
#include "tests/support/SettingsProgram.h"
#include "tests/support/TestServer.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>

namespace {

// A bash that cannot be started, a run longer than two minutes and an exit code other than 0 all
// give false. After a timeout the QProcess destructor kills the script.
bool runServerScript(const QString& mode, const QString& dir)
{
    QProcess p;
    p.start(QStringLiteral("bash"), {qEnvironmentVariable("ZVL_DB_SCRIPT"), mode, dir});
    return p.waitForFinished(120'000) && p.exitCode() == 0;
}

DateTime at(int day, int h)
{
    return toDateTime(QDateTime(QDate(2026, 11, day), QTime(h, 0, 0)));
}

// Day 1 gives 8:00 to 9:00 on 1 November 2026 with 1001 received and 2001 sent. Different days
// keep the starts apart, which the table's unique key on host and start needs.
EndedPeriod period(const QString& comment, int day)
{
    return {comment, at(day, 8), at(day, 9), Volume{1000 + day, 2000 + day}};
}

const QString Pc = QStringLiteral("Testrechner");

} // namespace

// The periods the server missed, over a server of the test's own: it is stopped and started again
// while the program runs, which the other database tests must not see.
class TestPendingPeriods : public QObject
{
    Q_OBJECT

private:
    TestServer m_server;
    QString m_dir;

    // The tests call this before FormCreate, so that the program finds the server and its host
    // name set when it starts.
    void writeSettings(const SettingsProgram& p, bool use)
    {
        writeFile(p.dir.iniPath(),
                  "[zvl]\n" + iniLine("mysql_server", m_server.host) + iniLine("mysql_login", m_server.user) +
                      iniLine("mysql_password", m_server.password) + iniLine("mysql_db", m_server.database) +
                      iniLine("mysql_table", "pcs") + iniLine("mysql_hostname", Pc) +
                      iniLine("mysql_use", use ? QStringLiteral("1") : QStringLiteral("0")) +
                      iniLine("mysql_textlog", QStringLiteral("1")));
    }

    // The recommended table, empty; `refused` is a comment the server refuses to store.
    void makeTable(const QString& refused = QString())
    {
        // Dropping the table takes its trigger along, so a refusal set up for one test does not
        // reach the next.
        ServerQuery q(m_server);
        QCOMPARE(q.exec(QStringLiteral("DROP TABLE IF EXISTS pcs")), QString());
        QCOMPARE(q.exec(QStringLiteral("CREATE TABLE pcs (id INT AUTO_INCREMENT PRIMARY KEY, start DATETIME, "
                                       "end DATETIME, comment TEXT, "
                                       "host VARCHAR(64), received BIGINT, sent BIGINT, INDEX (start), "
                                       "UNIQUE KEY (host, start))")),
                 QString());
        if (!refused.isEmpty()) {
            // The comment goes between single quotes as it stands, so it must not contain one
            // itself.
            QCOMPARE(
                q.exec(QStringLiteral("CREATE TRIGGER pcs_refuse BEFORE INSERT ON pcs FOR EACH ROW IF "
                                      "NEW.comment = '%1' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                      "'abgelehnt'; END IF")
                           .arg(refused)),
                QString());
        }
    }

    QList<QStringList> rows()
    {
        ServerQuery q(m_server);
        // In the order they arrived.
        return q.rows(QStringLiteral("SELECT comment, host, received, sent FROM pcs ORDER BY id"));
    }

    // Reads the volume without asking, so the period must have one. Rows without a volume are
    // spelled out in the tests, with the text NULL.
    static QStringList row(const EndedPeriod& p)
    {
        return {p.comment, Pc, QString::number(p.volume->received), QString::number(p.volume->sent)};
    }

private slots:
    void initTestCase()
    {
        m_dir = qEnvironmentVariable("ZVL_DB_PENDING_DIR");
        // A QSKIP in initTestCase skips the tests of the whole class.
        if (m_dir.isEmpty() || qEnvironmentVariableIsEmpty("ZVL_DB_SCRIPT")) {
            QSKIP("ZVL_DB_PENDING_DIR and ZVL_DB_SCRIPT are set by CTest");
        }
        // The order counts: the server is started, ZVL_DB_ENV is pointed at the file in its
        // directory, and then fromEnvironment is called.
        QVERIFY(runServerScript(QStringLiteral("start"), m_dir));
        qputenv("ZVL_DB_ENV", (m_dir + QStringLiteral("/server.env")).toUtf8());
        m_server = TestServer::fromEnvironment();
    }

    void cleanupTestCase()
    {
        if (!m_dir.isEmpty()) {
            runServerScript(QStringLiteral("stop"), m_dir);
        }
    }

    void periodsWaitingAreSentFirstAtTheStart()
    {
        ZVL_REQUIRE_SERVER(m_server);
        makeTable();
        SettingsProgram p;
        const PendingFile pending(p.files.pending_file());
        const EndedPeriod older = period(QStringLiteral("älter"), 1);
        // The semicolon also separates the fields of a line in the file, so this comment has to
        // survive writing and reading in one piece.
        const EndedPeriod newer = period(QStringLiteral("neuer; mit Semikolon"), 2);
        pending.append(older);
        pending.append(newer);
        writeSettings(p, true);
        p.window.FormCreate();
        // Ended while the connect is still on its way: it goes after the ones that waited.
        p.dialUpPeriod(QStringLiteral("Netz"), 2);
        QVERIFY(p.answered());
        QVERIFY(p.database.isConnected());
        // The extra parentheses keep the macro from splitting the list at the commas between the
        // braces.
        QCOMPARE(rows(), (QList<QStringList>{row(older), row(newer), {"DFÜ: Netz", Pc, "NULL", "NULL"}}));
        QVERIFY(!QFile::exists(pending.path()));
        QVERIFY(p.messages.messages.isEmpty() && p.messages.errors.isEmpty());
    }

    // The server stores the first and refuses the second: the second stays, logging goes off.
    void refusedPendingPeriodStaysWithTheOnesAfterIt()
    {
        ZVL_REQUIRE_SERVER(m_server);
        makeTable(QStringLiteral("zwei"));
        SettingsProgram p;
        const PendingFile pending(p.files.pending_file());
        const EndedPeriod one = period(QStringLiteral("eins"), 3);
        pending.append(one);
        pending.append(period(QStringLiteral("zwei"), 4));
        pending.append(period(QStringLiteral("drei"), 5));
        // Taken before the program starts, because it changes the file. The 2 skips the carriage
        // return and line feed after the first period, which leaves the bytes of the other two
        // lines.
        const QByteArray lastTwo = readFile(pending.path()).mid(pendingLine(one).toUtf8().size() + 2);
        writeSettings(p, true);
        p.window.FormCreate();
        QVERIFY(p.answered());
        // The trigger would let "drei" through, but nothing is sent past the refused period, so
        // the waiting ones keep their order.
        QCOMPARE(rows(), QList<QStringList>{row(one)});
        QCOMPARE(readFile(pending.path()), lastTwo);
        QCOMPARE(p.messages.messages,
                 QStringList{QStringLiteral("Beim Zugriff auf die Datenbank ist ein Fehler aufgetreten:\r\n"
                                            "abgelehnt\r\nDeaktiviere MySQL")});
        QVERIFY(!p.database.useDatabase());
        QVERIFY(p.window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))
                    ->toPlainText()
                    .endsWith(QStringLiteral("2 Zeiträume warten auf den Server.")));
    }

    // Stored once before, its answer lost: the unique key keeps the second copy out, and it counts.
    void periodTheServerHasCountsAsStored()
    {
        ZVL_REQUIRE_SERVER(m_server);
        makeTable();
        const EndedPeriod known = period(QStringLiteral("schon da"), 6);
        {
            // Stores the period under the host name the program will use. The key of Testrechner
            // and 6 November 2026, 8:00 is then taken, and the program's own insert runs into it.
            PeriodWriter w;
            QVERIFY(
                w.connect(m_server.host, m_server.user, m_server.password, m_server.database, m_server.port)
                    .ok());
            QVERIFY(w.insert(QStringLiteral("pcs"), known, Pc).ok());
        }
        SettingsProgram p;
        const PendingFile pending(p.files.pending_file());
        pending.append(known);
        writeSettings(p, true);
        p.window.FormCreate();
        QVERIFY(p.answered());
        QCOMPARE(rows(), QList<QStringList>{row(known)});
        QVERIFY(!QFile::exists(pending.path()));
        QVERIFY(p.messages.messages.isEmpty());
        QVERIFY(p.database.useDatabase());
    }

    // Lines that are no period are said once, stay to the byte, and hold up none of the good ones.
    void junkLinesAreReportedOnceAndKept()
    {
        ZVL_REQUIRE_SERVER(m_server);
        makeTable();
        SettingsProgram p;
        const PendingFile pending(p.files.pending_file());
        // A lone byte fc is not valid UTF-8, so rewriting the line by way of decoded text would
        // change it.
        const QByteArray junk = "Mi.;kaputt\xfc;\r\n";
        const QByteArray tail = "\x01\x02 ohne Zeilenende";
        writeFile(pending.path(), junk);
        const EndedPeriod good = period(QStringLiteral("gut"), 7);
        pending.append(good);
        // The file now holds a junk line, a good period and a tail without a line end. readFile
        // has returned before writeFile is called, so the old content is not lost.
        writeFile(pending.path(), readFile(pending.path()) + tail);
        writeSettings(p, true);
        p.window.FormCreate();
        QVERIFY(p.answered());
        QCOMPARE(rows(), QList<QStringList>{row(good)});
        QCOMPARE(readFile(pending.path()), junk + tail);
        QCOMPARE(p.messages.messages.size(), 1);
        // The first bad line is quoted, its lone byte shown as ü; the tail is the one further
        // line.
        QVERIFY2(
            p.messages.messages[0].startsWith(QStringLiteral("In %1 ist keine gültige Zeile: 'Mi.;kaputtü;' "
                                                             "(und 1 weitere).")
                                                  .arg(pending.path())),
            qPrintable(p.messages.messages[0]));

        // OK is pressed with the junk still in the file: no second message, and file and table
        // stay as they were.
        p.window.show();
        p.click("btnOK");
        QVERIFY(p.answered());
        QCOMPARE(p.messages.messages.size(), 1);
        QCOMPARE(readFile(pending.path()), junk + tail);
        QCOMPARE(rows().size(), 1);
    }

    // Last: the server goes away under the running program, and comes back.
    void periodTheStoppedServerMissedIsStoredAfterOk()
    {
        ZVL_REQUIRE_SERVER(m_server);
        makeTable();
        SettingsProgram p;
        writeSettings(p, true);
        p.window.FormCreate();
        QVERIFY(p.answered());
        QVERIFY(p.database.isConnected());

        QVERIFY(runServerScript(QStringLiteral("stop"), m_dir));
        p.dialUpPeriod(QStringLiteral("Netz"), 3);
        QVERIFY(p.answered());
        QCOMPARE(p.messages.messages.size(), 1);
        QVERIFY2(p.messages.messages[0].startsWith(
                     QStringLiteral("Beim Zugriff auf die Datenbank ist ein Fehler aufgetreten:\r\n")),
                 qPrintable(p.messages.messages[0]));
        QVERIFY(!p.database.useDatabase());
        const PendingFile::Contents waiting = PendingFile(p.files.pending_file()).read();
        QCOMPARE(waiting.periods.size(), 1);
        QCOMPARE(waiting.periods[0].period.comment, QStringLiteral("DFÜ: Netz"));
        // The 3 passed to dialUpPeriod is the length in seconds: 20:15:02 plus 3 gives 20:15:05
        // and a duration of 00:00:03. The period has no volume, and the line ends in two empty
        // fields.
        QCOMPARE(QString::fromUtf8(waiting.periods[0].line),
                 QStringLiteral("Mi.;30.12.2026;20:15:02;20:15:05;00:00:03;DFÜ: Netz;;"));

        // Nothing is tried again on its own while logging is off.
        QVERIFY(runServerScript(QStringLiteral("resume"), m_dir));
        // The table made at the beginning must have outlived the stop, as nothing creates it
        // again. Two periods have ended by now, and neither may be in it yet.
        p.dialUpPeriod(QStringLiteral("Netz"), 2);
        QVERIFY(p.answered());
        QCOMPARE(rows().size(), 0);

        p.window.show();
        // The failure switched logging off, so the box has to be ticked again before OK.
        p.box("checkMySQL")->setChecked(true);
        p.click("btnOK");
        QVERIFY(p.answered());
        QCOMPARE(rows(), (QList<QStringList>{{QStringLiteral("DFÜ: Netz"), Pc, "NULL", "NULL"}}));
        QVERIFY(!QFile::exists(p.files.pending_file()));
        QCOMPARE(p.messages.messages.size(), 1);
        QVERIFY(p.database.isConnected());
    }
};

// The window needs a QApplication, which QTEST_MAIN creates when widgets are in use.
QTEST_MAIN(TestPendingPeriods)
#include "tst_pendingperiods.moc"
