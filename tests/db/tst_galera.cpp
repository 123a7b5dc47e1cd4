/*
 * Plays two complete programs against a Galera cluster started by a script, then kills the node
 * the first one writes to. The periods written through nodes 1 and 2 are read back through node 3,
 * which shows that they were replicated. After the kill, the first program's next period must wait
 * in its pending file until the user chooses another server, and then reach the cluster exactly
 * once. At the end AllPcsReader adds up both PCs over node 3. The steps build on each other, so
 * they form one test.
 */
#include "core/log/PendingFile.h"
#include "db/AllPcsReader.h"
#include "tests/support/SettingsProgram.h"
#include "tests/support/TestServer.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

// The first argument is the mode: start, stop or kill. A script that is still running after 240
// seconds counts as failed, as does an exit code other than 0.
bool runClusterScript(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral("bash"), QStringList{qEnvironmentVariable("ZVL_GALERA_SCRIPT")} + arguments);
    return p.waitForFinished(240'000) && p.exitCode() == 0;
}

// The nodes differ in their loopback address alone; login, password, database and table are
// shared.
TestServer node(const TestServer& cluster, int n)
{
    TestServer s = cluster;
    s.host = QStringLiteral("127.0.0.%1").arg(n);
    return s;
}

} // namespace

// Two PCs on a three-node Galera cluster of the test's own, each writing to a node of its own, read
// through the third; then the first one's node dies under it.
class TestGalera : public QObject
{
    Q_OBJECT

private:
    TestServer m_cluster;
    QString m_dir;

    // Must run before FormCreate() or loadDatabase(), which take the values from this file. The
    // name in pc is what later appears in the host column and tells the two programs' rows apart.
    void writeSettings(const SettingsProgram& p, int nodeNumber, const QString& pc)
    {
        writeFile(p.dir.iniPath(),
                  "[zvl]\n" + iniLine("mysql_server", node(m_cluster, nodeNumber).host) +
                      iniLine("mysql_login", m_cluster.user) + iniLine("mysql_password", m_cluster.password) +
                      iniLine("mysql_db", m_cluster.database) + iniLine("mysql_table", m_cluster.table) +
                      iniLine("mysql_hostname", pc) + iniLine("mysql_use", QStringLiteral("1")) +
                      iniLine("mysql_textlog", QStringLiteral("1")));
    }

    // Through node 3, after it has applied everything the cluster committed before the query.
    QList<QStringList> rowsThroughNode3(const QString& sql)
    {
        // The setting below holds for one session, so the query has to go over the same
        // connection. Without it node 3 could answer before it has applied a row just committed on
        // another node, and the comparison would fail now and then.
        ServerQuery q(node(m_cluster, 3));
        if (!q.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1")).isEmpty()) {
            qWarning("%s", qPrintable(q.error()));
        }
        // An error is printed as a warning and not checked here; the caller's comparison then
        // fails on the rows, with the reason in the output above it.
        const QList<QStringList> rows = q.rows(sql);
        if (!q.error().isEmpty()) {
            qWarning("%s", qPrintable(q.error()));
        }
        return rows;
    }

private slots:
    void initTestCase()
    {
        m_dir = qEnvironmentVariable("ZVL_GALERA_DIR");
        if (m_dir.isEmpty() || qEnvironmentVariableIsEmpty("ZVL_GALERA_SCRIPT")) {
            QSKIP("ZVL_GALERA_DIR and ZVL_GALERA_SCRIPT are set by CTest");
        }
        QVERIFY(runClusterScript({QStringLiteral("start"), m_dir}));
        // The start script has to run first and the variable has to be set before
        // fromEnvironment(), so that m_cluster describes this cluster and not a server named by an
        // earlier value.
        qputenv("ZVL_DB_ENV", (m_dir + QStringLiteral("/server.env")).toUtf8());
        m_cluster = TestServer::fromEnvironment();
        if (!m_cluster.unavailable.isEmpty()) {
            QSKIP(qPrintable(QStringLiteral("no Galera cluster: ") + m_cluster.unavailable));
        }
    }

    void cleanupTestCase()
    {
        // Without a directory no cluster was started, so there is none to stop.
        if (!m_dir.isEmpty()) {
            runClusterScript({QStringLiteral("stop"), m_dir});
        }
    }

    void twoPcsOnTwoNodesAndTheFirstNodeDies()
    {
        SettingsProgram first;
        // Starts at 21:00, so its row can be told from the first program's, whose clock stands at
        // 20:15.
        SettingsProgram second(QDateTime(QDate(2026, 12, 30), QTime(21, 0, 0)));
        writeSettings(first, 1, QStringLiteral("pc1"));
        writeSettings(second, 2, QStringLiteral("pc2"));
        first.window.FormCreate();
        second.window.FormCreate();
        QVERIFY(first.answered() && second.answered());
        QVERIFY(first.database.isConnected() && second.database.isConnected());

        first.dialUpPeriod(QStringLiteral("Netz"), 3);
        second.dialUpPeriod(QStringLiteral("Netz"), 5);
        QVERIFY(first.answered() && second.answered());
        // ORDER BY fixes the order, which SQL otherwise leaves open. The periods last 3 and 5
        // seconds, as dialled above.
        QCOMPARE(rowsThroughNode3(
                     QStringLiteral("SELECT host, start, end FROM %1 ORDER BY host").arg(m_cluster.table)),
                 (QList<QStringList>{{"pc1", "2026-12-30 20:15:02", "2026-12-30 20:15:05"},
                                     {"pc2", "2026-12-30 21:00:00", "2026-12-30 21:00:05"}}));
        QCOMPARE(
            rowsThroughNode3(QStringLiteral("SELECT host, COUNT(*), SUM(TIMESTAMPDIFF(SECOND, start, end)) "
                                            "FROM %1 GROUP BY host ORDER BY host")
                                 .arg(m_cluster.table)),
            (QList<QStringList>{{"pc1", "1", "3"}, {"pc2", "1", "5"}}));

        // Two of three nodes remain, which is a majority, so the cluster goes on accepting writes
        // through nodes 2 and 3.
        QVERIFY(runClusterScript({QStringLiteral("kill"), m_dir, QStringLiteral("1")}));
        first.clock.advanceSecond();
        first.dialUpPeriod(QStringLiteral("Netz"), 7);
        QVERIFY(first.answered());
        QCOMPARE(first.messages.messages.size(), 1);
        QVERIFY2(first.messages.messages[0].startsWith(
                     QStringLiteral("Beim Zugriff auf die Datenbank ist ein Fehler aufgetreten:\r\n")),
                 qPrintable(first.messages.messages[0]));
        // The failed insert switches the database off in the first program, and the seven-second
        // period is kept in the pending file.
        QVERIFY(!first.database.useDatabase());
        QCOMPARE(PendingFile(first.files.pending_file()).read().periods.size(), 1);

        // The user points the first PC at node 2 and presses OK.
        first.window.show();
        // The failure had cleared this setting, so a new server address alone would not bring the
        // connection back.
        first.box("checkMySQL")->setChecked(true);
        first.edit("editServer")->setText(node(m_cluster, 2).host);
        first.click("btnOK");
        QVERIFY(first.answered());
        QVERIFY(first.database.isConnected());
        // The file disappears once its period has been handed to the new server. The rows below
        // prove that it arrived: pc1 has two periods with 3 + 7 = 10 seconds.
        QVERIFY(!QFile::exists(first.files.pending_file()));
        QCOMPARE(first.messages.messages.size(), 1);
        QCOMPARE(
            rowsThroughNode3(QStringLiteral("SELECT host, COUNT(*), SUM(TIMESTAMPDIFF(SECOND, start, end)) "
                                            "FROM %1 GROUP BY host ORDER BY host")
                                 .arg(m_cluster.table)),
            (QList<QStringList>{{"pc1", "2", "10"}, {"pc2", "1", "5"}}));
        QVERIFY(second.messages.messages.isEmpty());

        // "Alle PCs" through node 3, as a third PC would read it.
        SettingsProgram third;
        writeSettings(third, 3, QStringLiteral("pc3"));
        // This program's window is never created and it dials nothing, so pc3 adds no row of its
        // own.
        third.settings.loadDatabase();
        AllPcsReader reader(third.settings);
        // Every call makes a new spy and asks anew. Without an answer it returns an empty list,
        // which simply compares unequal.
        const auto figures = [&reader] {
            QSignalSpy loaded(&reader, &AllPcsReader::loaded);
            reader.load(QDate(2026, 12, 30));
            reader.waitForAnswers(20'000);
            if (loaded.isEmpty()) {
                return QList<qint64>();
            }
            const auto f = loaded[0][0].value<AllPcsFigures>();
            return QList<qint64>{f.total(QStringLiteral("pc1"), 2026, 12).seconds,
                                 f.total(QStringLiteral("pc2"), 2026, 12).seconds,
                                 f.total(std::nullopt, 2026, 12).seconds};
        };
        // QTRY_COMPARE repeats the question until the figures match or its time is up, as node 3
        // may apply pc1's last row a little later. 15 is the sum of both PCs.
        QTRY_COMPARE(figures(), (QList<qint64>{10, 5, 15}));
    }
};

QTEST_MAIN(TestGalera)
#include "tst_galera.moc"
