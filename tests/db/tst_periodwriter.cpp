/*
 * Checks PeriodWriter and the functions that build its SQL text. The text functions are compared
 * with fixed strings and need no server; the other tests mostly connect a writer to the server in
 * m_server, insert, and look at the outcome through ServerQuery, a connection separate from the
 * writer's. m_server is filled once in initTestCase, and a test that uses it calls
 * ZVL_REQUIRE_SERVER before the first connect. Two failures need a peer of their own: a socket
 * that stays silent, and a second server that is stopped between two inserts.
 */
#include "db/PeriodWriter.h"
#include "tests/support/TestServer.h"

#include <QProcess>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

DateTime at(int year, int month, int day, int h, int m, int s)
{
    return toDateTime(QDateTime(QDate(year, month, day), QTime(h, m, s)));
}

// Expected rows and WHERE clauses are built with this, so those tests lean on the format that the
// first test pins to fixed strings. The text is digits and punctuation, for which Latin-1 is
// enough.
QString sqlText(DateTime moment)
{
    return QString::fromLatin1(sqlDateTimeText(moment));
}

// A TCP port that accepts connections (the kernel does) but never says a word.
class SilentListener
{
public:
    // The port is left at 0, so the kernel picks a free one and getsockname writes it back into
    // addr. The steps are chained: if one fails, the later ones are not tried and m_port stays 0,
    // which the test checks before it connects. Nothing calls accept; the kernel completes the
    // handshake for connections in the backlog.
    SilentListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::listen(m_fd, 4) == 0 && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
            m_port = ntohs(addr.sin_port);
        }
    }
    ~SilentListener() { ::close(m_fd); }
    unsigned port() const { return m_port; }

private:
    int m_fd = -1;
    unsigned m_port = 0;
};

// waitForFinished gives false for a bash that did not start as well as for one still running after
// two minutes, so true means that the script ended and reported success.
bool runServerScript(const QString& mode, const QString& dir)
{
    QProcess p;
    p.start(QStringLiteral("bash"), {qEnvironmentVariable("ZVL_DB_SCRIPT"), mode, dir});
    return p.waitForFinished(120'000) && p.exitCode() == 0;
}

} // namespace

class TestPeriodWriter : public QObject
{
    Q_OBJECT

private:
    TestServer m_server;

    // Password and database are parameters so that a test can get one of them wrong while the rest
    // stays right. The port is left to the default of connect.
    DbResult connectWriter(PeriodWriter& w, const QString& password, const QString& database)
    {
        return w.connect(m_server.host, m_server.user, password, database);
    }

private slots:
    void initTestCase() { m_server = TestServer::fromEnvironment(); }

    // A DateTime counts in days, so 0.999 / SecondsPerDay adds 0.999 seconds. The last row is
    // therefore 20:15:02.999 and has to be rounded to 20:15:03; cutting off the fraction would
    // give 20:15:02.
    void dateTimeTextHasTwoDigitFieldsAnd24Hours_data()
    {
        QTest::addColumn<DateTime>("moment");
        QTest::addColumn<QString>("text");
        QTest::newRow("evening") << at(2005, 4, 10, 20, 15, 2) << QStringLiteral("2005-04-10 20:15:02");
        QTest::newRow("midnight") << at(2026, 1, 1, 0, 0, 0) << QStringLiteral("2026-01-01 00:00:00");
        QTest::newRow("last second of the year")
            << at(1999, 12, 31, 23, 59, 59) << QStringLiteral("1999-12-31 23:59:59");
        // Sums of seconds land a hair off the whole second; they must not lose it.
        QTest::newRow("a hair below the next second")
            << at(2005, 4, 10, 20, 15, 2) + 0.999 / SecondsPerDay << QStringLiteral("2005-04-10 20:15:03");
    }
    void dateTimeTextHasTwoDigitFieldsAnd24Hours()
    {
        QFETCH(DateTime, moment);
        QFETCH(QString, text);
        QCOMPARE(sqlText(moment), text);
    }

    // Inside a quoted identifier two backticks stand for one. The second name has three: each is
    // doubled, and the closing quote follows the last pair, which makes the three in a row before
    // SET. The DROP TABLE thus stays part of the name.
    void statementNamesTheTableAsOneIdentifier_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("statement");
        QTest::newRow("plain") << QStringLiteral("perioden")
                               << QByteArray("INSERT INTO `perioden` SET start='2005-04-10 20:15:02', "
                                             "end='2005-04-10 21:00:00', comment='DF\\'x'");
        QTest::newRow("backticks doubled")
            << QStringLiteral("a`b`; DROP TABLE x; `")
            << QByteArray("INSERT INTO `a``b``; DROP TABLE x; ``` SET start='2005-04-10 20:15:02', "
                          "end='2005-04-10 21:00:00', comment='DF\\'x'");
    }
    void statementNamesTheTableAsOneIdentifier()
    {
        QFETCH(QString, table);
        QFETCH(QByteArray, statement);
        // The comment is handed over already escaped: the C++ literal holds DF\'x, and that is
        // what appears in the statement. insertStatement adds the quotes around it but does not
        // escape again.
        QCOMPARE(insertStatement(table, "2005-04-10 20:15:02", "2005-04-10 21:00:00", "DF\\'x"), statement);
    }

    // Each expected text begins with a comma, because it continues the list of assignments after
    // the comment. A table without the extra columns must therefore give an empty text.
    void extraAssignmentsNameOnlyTheColumnsThere_data()
    {
        QTest::addColumn<bool>("host");
        QTest::addColumn<bool>("bytes");
        QTest::addColumn<bool>("volume");
        QTest::addColumn<QByteArray>("assignments");
        QTest::newRow("designed table") << false << false << true << QByteArray();
        QTest::newRow("all three") << true << true << true
                                   << QByteArray(", host='PC\\'1', received=52428800, sent=3145728");
        QTest::newRow("host only") << true << false << true << QByteArray(", host='PC\\'1'");
        QTest::newRow("bytes only") << false << true << true
                                    << QByteArray(", received=52428800, sent=3145728");
        QTest::newRow("no volume leaves the bytes to the table")
            << true << true << false << QByteArray(", host='PC\\'1'");
    }
    void extraAssignmentsNameOnlyTheColumnsThere()
    {
        QFETCH(bool, host);
        QFETCH(bool, bytes);
        QFETCH(bool, volume);
        QFETCH(QByteArray, assignments);
        // One flag stands for both byte columns here, so received and sent are tested as present
        // or missing together.
        const ExtraColumns columns{host, bytes, bytes};
        const std::optional<Volume> v =
            volume ? std::optional<Volume>(Volume{52428800, 3145728}) : std::nullopt;
        // Without a volume the two byte columns are left out even though the table has them.
        // Writing 0 instead would turn an unknown volume into a measured one.
        QCOMPARE(extraAssignments(columns, "PC\\'1", v), assignments);
    }

    // Each table made here with the columns given; the rows read back hold what the period carried.
    void extraColumnsGetTheHostAndTheVolume_data()
    {
        // "columns" is appended to the three designed ones and so starts with its own comma.
        // "select" and "row" belong together: the values in "row" are in the order of the names in
        // "select".
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("select");
        QTest::addColumn<bool>("volume");
        QTest::addColumn<QStringList>("row");
        // The quote and the umlaut make the host name go through escaping and character encoding
        // just as the comment does.
        const QString pc = QStringLiteral("Büro'PC");
        QTest::newRow("designed three")
            << QString() << QStringLiteral("comment") << true << QStringList{QStringLiteral("DFÜ: Netz")};
        // 5000000000 lies above 4294967295, the largest unsigned 32-bit number, so a counter cut
        // to 32 bits on its way would show.
        QTest::newRow("recommended table")
            << QStringLiteral(", host VARCHAR(64), received BIGINT, sent BIGINT, INDEX (start), "
                              "UNIQUE KEY (host, start)")
            << QStringLiteral("comment, host, received, sent") << true
            << QStringList{QStringLiteral("DFÜ: Netz"), pc, QStringLiteral("5000000000"),
                           QStringLiteral("3145728")};
        QTest::newRow("no volume: bytes stay NULL")
            << QStringLiteral(", host VARCHAR(64), received BIGINT, sent BIGINT")
            << QStringLiteral("host, received, sent") << false
            << QStringList{pc, QStringLiteral("NULL"), QStringLiteral("NULL")};
        // The column is found although its name is in capitals. "other" stays NULL, which shows
        // that a column the writer does not know is left alone.
        QTest::newRow("upper-case host column only")
            << QStringLiteral(", HOST VARCHAR(64), other INT") << QStringLiteral("HOST, other") << true
            << QStringList{pc, QStringLiteral("NULL")};
        QTest::newRow("bytes only") << QStringLiteral(", received BIGINT, sent BIGINT")
                                    << QStringLiteral("received, sent") << true
                                    << QStringList{QStringLiteral("5000000000"), QStringLiteral("3145728")};
    }
    void extraColumnsGetTheHostAndTheVolume()
    {
        QFETCH(QString, columns);
        QFETCH(QString, select);
        QFETCH(bool, volume);
        QFETCH(QStringList, row);
        ZVL_REQUIRE_SERVER(m_server);
        ServerQuery q(m_server);
        QCOMPARE(q.exec(QStringLiteral("DROP TABLE IF EXISTS mehrere")), QString());
        QCOMPARE(q.exec(QStringLiteral("CREATE TABLE mehrere (start DATETIME, end DATETIME, comment TEXT%1)")
                            .arg(columns)),
                 QString());
        // The volume starts out absent and is set below just for the rows that ask for it, so "no
        // volume" really is an empty optional and not two zeros.
        EndedPeriod period{QStringLiteral("DFÜ: Netz"), at(2026, 12, 30, 10, 0, 0),
                           at(2026, 12, 30, 11, 0, 0), std::nullopt};
        if (volume) {
            period.volume = Volume{5'000'000'000, 3'145'728};
        }
        PeriodWriter w;
        QVERIFY(connectWriter(w, m_server.password, m_server.database).ok());
        const DbResult r = w.insert(QStringLiteral("mehrere"), period, QStringLiteral("Büro'PC"));
        QVERIFY2(r.ok(), qPrintable(r.serverError));
        // The table was made new for this row, so a report that the period was already there would
        // be wrong.
        QVERIFY(!r.alreadyStored);
        const auto rows = q.rows(QStringLiteral("SELECT start, end, %1 FROM mehrere").arg(select));
        QCOMPARE(rows.size(), 1);
        // Start and end are selected in front of the columns under test, so their texts are put in
        // front of the expected row.
        QCOMPARE(rows[0], QStringList({sqlText(period.start), sqlText(period.stop)}) + row);
    }

    // Looked up once per connection: a column added while it is open is filled from the next one on.
    void columnsAreLookedUpOncePerConnection()
    {
        ZVL_REQUIRE_SERVER(m_server);
        ServerQuery q(m_server);
        QCOMPARE(q.exec(QStringLiteral("DROP TABLE IF EXISTS einmal")), QString());
        QCOMPARE(q.exec(QStringLiteral("CREATE TABLE einmal (start DATETIME, end DATETIME, comment TEXT)")),
                 QString());
        PeriodWriter w;
        QVERIFY(connectWriter(w, m_server.password, m_server.database).ok());
        const EndedPeriod first{QStringLiteral("a"), at(2026, 1, 1, 8, 0, 0), at(2026, 1, 1, 9, 0, 0), {}};
        QVERIFY(w.insert(QStringLiteral("einmal"), first, QStringLiteral("pc1")).ok());
        // Added through the other connection, while the writer stays connected and has already
        // looked at the table.
        QCOMPARE(q.exec(QStringLiteral("ALTER TABLE einmal ADD COLUMN host VARCHAR(64)")), QString());
        const EndedPeriod second{QStringLiteral("b"), at(2026, 1, 2, 8, 0, 0), at(2026, 1, 2, 9, 0, 0), {}};
        // The column exists by now, but the writer still goes by its first look: the insert
        // succeeds and host stays NULL.
        QVERIFY(w.insert(QStringLiteral("einmal"), second, QStringLiteral("pc1")).ok());
        // Connecting again with the same writer drops what it knew of the table, so the third
        // insert fills host with pc1.
        QVERIFY(connectWriter(w, m_server.password, m_server.database).ok());
        const EndedPeriod third{QStringLiteral("c"), at(2026, 1, 3, 8, 0, 0), at(2026, 1, 3, 9, 0, 0), {}};
        QVERIFY(w.insert(QStringLiteral("einmal"), third, QStringLiteral("pc1")).ok());
        QCOMPARE(q.rows(QStringLiteral("SELECT comment, host FROM einmal ORDER BY start")),
                 (QList<QStringList>{{"a", "NULL"}, {"b", "NULL"}, {"c", "pc1"}}));
    }

    // A period sent again after the server stored it, but before its answer came: no second row.
    void rowTheUniqueKeyHoldsCountsAsStored()
    {
        ZVL_REQUIRE_SERVER(m_server);
        ServerQuery q(m_server);
        QCOMPARE(q.exec(QStringLiteral("DROP TABLE IF EXISTS doppelt")), QString());
        QCOMPARE(q.exec(QStringLiteral("CREATE TABLE doppelt (start DATETIME, end DATETIME, comment TEXT, "
                                       "host VARCHAR(64), UNIQUE KEY (host, start))")),
                 QString());
        PeriodWriter w;
        QVERIFY(connectWriter(w, m_server.password, m_server.database).ok());
        const EndedPeriod period{QStringLiteral("x"), at(2026, 2, 1, 8, 0, 0), at(2026, 2, 1, 9, 0, 0), {}};
        QVERIFY(w.insert(QStringLiteral("doppelt"), period, QStringLiteral("pc1")).ok());
        // Same host and same start as the row just stored. The unique key refuses it, and the
        // writer has to turn that refusal into ok() with alreadyStored set.
        const DbResult again = w.insert(QStringLiteral("doppelt"), period, QStringLiteral("pc1"));
        QVERIFY2(again.ok(), qPrintable(again.serverError));
        QVERIFY(again.alreadyStored);
        // Another host makes another key, so this is a new row and not a duplicate. The query
        // below proves that it was stored, which ok() alone would not.
        QVERIFY(w.insert(QStringLiteral("doppelt"), period, QStringLiteral("pc2")).ok());
        QCOMPARE(q.rows(QStringLiteral("SELECT host FROM doppelt ORDER BY host")),
                 (QList<QStringList>{{"pc1"}, {"pc2"}}));
    }

    // The writer has to notice for itself that it is not connected. disconnect must also be
    // harmless on a writer that never had a connection.
    void insertWithoutConnectionDoesNotCallTheLibrary()
    {
        PeriodWriter w;
        const DbResult r = w.insert(QStringLiteral("perioden"), QStringLiteral("manuell"), 1, 2);
        QCOMPARE(r.failure, DbFailure::NotConnected);
        w.disconnect();
        QVERIFY(!w.isConnected());
    }

    // The comments are picked for what breaks a quoted SQL string. The one with the path ends in a
    // backslash, which would take away the meaning of the closing quote if it went in unescaped.
    void insertedPeriodReadsBackUnchanged_data()
    {
        QTest::addColumn<bool>("backtickTable");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<int>("day"); // keeps the rows of this test apart from every other
        QTest::newRow("plain") << false << QStringLiteral("manuell") << 1;
        QTest::newRow("single quote") << false << QStringLiteral("DFÜ: O'Net") << 2;
        QTest::newRow("backslash") << false << QStringLiteral("DFÜ: C:\\Netz\\") << 3;
        QTest::newRow("quote, semicolon, umlaut") << false << QStringLiteral("\"; und \\\" Ärger ß") << 4;
        QTest::newRow("empty") << false << QString() << 5;
        QTest::newRow("table name with a backtick") << true << QStringLiteral("DFÜ: T-Online") << 6;
    }
    void insertedPeriodReadsBackUnchanged()
    {
        QFETCH(bool, backtickTable);
        QFETCH(QString, comment);
        QFETCH(int, day);
        ZVL_REQUIRE_SERVER(m_server);
        const QString table = backtickTable ? m_server.backtickTable : m_server.table;
        const DateTime start = at(2005, 4, day, 20, 15, 2);
        const DateTime stop = at(2005, 4, day, 21, 0, 59);
        ServerQuery q(m_server);
        QVERIFY2(q.error().isEmpty(), qPrintable(q.error()));
        // The two-argument form of arg fills both places in one pass, so a percent sign in the
        // table name could not be taken for a place to fill.
        const QString where = QStringLiteral(" FROM %1 WHERE start = '%2'")
                                  .arg(QString::fromUtf8(quotedIdentifier(table)), sqlText(start));
        // This table is not made anew, so a row left by an earlier run has to go first; otherwise
        // the count of 1 below would fail.
        QCOMPARE(q.exec(QStringLiteral("DELETE") + where), QString());

        PeriodWriter w;
        QVERIFY(connectWriter(w, m_server.password, m_server.database).ok());
        const DbResult r = w.insert(table, comment, start, stop);
        QVERIFY2(r.ok(), qPrintable(r.serverError));
        const auto rows = q.rows(QStringLiteral("SELECT start, end, comment") + where);
        QVERIFY2(q.error().isEmpty(), qPrintable(q.error()));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0], QStringList({sqlText(start), sqlText(stop), comment}));
    }

    // Connecting has two steps, the login and the choice of the database, and the failure names
    // the one that went wrong. The second and third row use the right password, so they get past
    // the first step.
    void connectFailureSaysWhichStepFailed_data()
    {
        QTest::addColumn<bool>("rightPassword");
        QTest::addColumn<QString>("database");
        QTest::addColumn<DbFailure>("failure");
        QTest::newRow("wrong password") << false << QString() << DbFailure::Connect;
        QTest::newRow("unknown database")
            << true << QStringLiteral("gibtsnicht") << DbFailure::SelectDatabase;
        QTest::newRow("empty database name") << true << QStringLiteral("") << DbFailure::SelectDatabase;
    }
    void connectFailureSaysWhichStepFailed()
    {
        QFETCH(bool, rightPassword);
        QFETCH(QString, database);
        QFETCH(DbFailure, failure);
        ZVL_REQUIRE_SERVER(m_server);
        // A null QString means "use the right database", while QStringLiteral("") is empty but not
        // null and is passed on as an empty name. Testing with isEmpty would turn the third row
        // into a successful connect.
        const QString db = database.isNull() ? m_server.database : database;
        PeriodWriter w;
        const DbResult r = connectWriter(w, rightPassword ? m_server.password : QStringLiteral("falsch"), db);
        QCOMPARE(r.failure, failure);
        // This holds for a failed choice of the database too, where the login had already worked:
        // no half-open writer is left, and a later insert says NotConnected.
        QVERIFY(!w.isConnected());
        QCOMPARE(w.insert(m_server.table, QStringLiteral("x"), 1, 2).failure, DbFailure::NotConnected);
    }

    void failedInsertCarriesTheServersText_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("missing table") << QStringLiteral("gibtsnicht");
        QTest::newRow("empty table name") << QString();
    }
    void failedInsertCarriesTheServersText()
    {
        QFETCH(QString, table);
        ZVL_REQUIRE_SERVER(m_server);
        PeriodWriter w;
        QVERIFY(connectWriter(w, m_server.password, m_server.database).ok());
        const DbResult r =
            w.insert(table, QStringLiteral("manuell"), at(2005, 5, 1, 8, 0, 0), at(2005, 5, 1, 9, 0, 0));
        QCOMPARE(r.failure, DbFailure::Insert);

        ServerQuery q(m_server);
        // The same statement is run on the other connection and its error taken as the expected
        // text, so no wording of a server is fixed here. The times are those passed to the writer
        // above; they must match if the two statements are to be the same.
        const QString expected = q.exec(QString::fromUtf8(
            insertStatement(table, "2005-05-01 08:00:00", "2005-05-01 09:00:00", "manuell")));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(r.serverError, expected);
    }

    void disconnectClosesTheServerConnectionOnce()
    {
        ZVL_REQUIRE_SERVER(m_server);
        ServerQuery q(m_server);
        unsigned long id = 0;
        {
            PeriodWriter w;
            QVERIFY(connectWriter(w, m_server.password, m_server.database).ok());
            // Read before disconnect, because the id is 0 afterwards. It is the server's number
            // for the connection, by which the second connection can look it up.
            id = w.connectionId();
            QVERIFY(id != 0);
            QVERIFY(q.hasConnection(id));
            w.disconnect();
            QVERIFY(!w.isConnected());
            QCOMPARE(w.connectionId(), 0ul);
            // The server may notice the closing a little later than the writer, so the check is
            // repeated until it holds or its time runs out.
            QTRY_VERIFY(!q.hasConnection(id));
            w.disconnect();
        } // the destructor must not close it a second time
        QVERIFY(q.error().isEmpty());
    }

    // There is no disconnect between the two connects: the second one has to close the old
    // connection itself, or the server would keep it open. The different id proves that a new one
    // was made.
    void connectingAgainClosesThePreviousConnection()
    {
        ZVL_REQUIRE_SERVER(m_server);
        ServerQuery q(m_server);
        PeriodWriter w;
        QVERIFY(connectWriter(w, m_server.password, m_server.database).ok());
        const unsigned long first = w.connectionId();
        QVERIFY(connectWriter(w, m_server.password, m_server.database).ok());
        QVERIFY(w.connectionId() != first);
        QTRY_VERIFY(!q.hasConnection(first));
    }

    // Without bounded waits this would block until the test runner gives up.
    void serverThatNeverAnswersFailsTheConnect()
    {
        // In the MySQL protocol the server speaks first. The TCP connect succeeds here, so the
        // writer is left waiting for a greeting that never comes.
        SilentListener silent;
        QVERIFY(silent.port() != 0);
        PeriodWriter w;
        // The host is given as a number because MySQL clients on Unix take the name localhost to
        // mean the local socket file, which would bypass this port.
        const DbResult r = w.connect(QStringLiteral("127.0.0.1"), QStringLiteral("zvl"), QStringLiteral("x"),
                                     QStringLiteral("zvltest"), silent.port());
        QCOMPARE(r.failure, DbFailure::Connect);
        QVERIFY(!w.isConnected());
    }

    // A server of its own, so that stopping it does not disturb the tests running beside this one.
    void insertAfterTheServerStoppedFailsCleanly()
    {
        ZVL_REQUIRE_SERVER(m_server);
        const QString dir = qEnvironmentVariable("ZVL_DB_SECOND_DIR");
        if (dir.isEmpty() || qEnvironmentVariableIsEmpty("ZVL_DB_SCRIPT")) {
            QSKIP("ZVL_DB_SECOND_DIR and ZVL_DB_SCRIPT are set by CTest");
        }
        QVERIFY(runServerScript(QStringLiteral("start"), dir));
        const TestServer second = TestServer::fromFile(dir + QStringLiteral("/server.env"));
        if (!second.unavailable.isEmpty()) {
            QSKIP(qPrintable(QStringLiteral("no second test server: ") + second.unavailable));
        }
        PeriodWriter w;
        QVERIFY(w.connect(second.host, second.user, second.password, second.database, second.port).ok());
        // Shows that the connection and the table work, so the failure of the next insert can be
        // put down to the stop.
        QVERIFY(
            w.insert(second.table, QStringLiteral("vorher"), at(2005, 6, 1, 8, 0, 0), at(2005, 6, 1, 9, 0, 0))
                .ok());

        QVERIFY(runServerScript(QStringLiteral("stop"), dir));
        const DbResult r = w.insert(second.table, QStringLiteral("nachher"), at(2005, 6, 2, 8, 0, 0),
                                    at(2005, 6, 2, 9, 0, 0));
        // The writer has not been told that the server is gone. It still tries the insert and
        // reports Insert, not NotConnected, with an error text.
        QCOMPARE(r.failure, DbFailure::Insert);
        QVERIFY(!r.serverError.isEmpty());
        // Closing has to work on a connection whose other end no longer exists.
        w.disconnect();
        QVERIFY(!w.isConnected());
    }
};

// No window is used here, so a QCoreApplication is enough and the test runs without a display. The
// moc file is included at the end because its code needs the complete class.
QTEST_GUILESS_MAIN(TestPeriodWriter)
#include "tst_periodwriter.moc"
