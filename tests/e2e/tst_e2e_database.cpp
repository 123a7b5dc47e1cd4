// Database logging against a real MariaDB server: periods land in the table and the text log;
// when the server goes away the insert failure is reported, logging switches itself off and
// says so in the settings file, and the program goes on.
#include "tests/e2e/Command.h"
#include "tests/e2e/DialUpLink.h"
#include "tests/e2e/LogCheck.h"
#include "tests/e2e/ProgramWindows.h"
#include "tests/e2e/Scenario.h"

#include <QtTest>

using namespace ProgramWindows;

namespace {

// A private server started by this scenario alone (the script of the database tests).
class OwnServer
{
public:
    OwnServer() : m_script(qEnvironmentVariable("ZVL_DB_SCRIPT")), m_dir(qEnvironmentVariable("E2E_DB_DIR"))
    {}
    ~OwnServer() { stop(); }

    // Empty when it runs; otherwise why not.
    QString start()
    {
        if (m_script.isEmpty() || m_dir.isEmpty()) {
            return QStringLiteral("ZVL_DB_SCRIPT/E2E_DB_DIR not set: run through ctest");
        }
        const CommandResult r =
            runCommand(QStringLiteral("bash"), {m_script, QStringLiteral("start"), m_dir}, 240000);
        for (const QByteArray& line : readBytes(m_dir + QStringLiteral("/server.env")).split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0) {
                m_env[QString::fromUtf8(line.left(eq))] = QString::fromUtf8(line.mid(eq + 1));
            }
        }
        if (!r.ok() || m_env.isEmpty()) {
            return QStringLiteral("the test server script failed: %1")
                .arg(QString::fromLocal8Bit(r.out + r.err));
        }
        return m_env.value(QStringLiteral("ZVL_DB_UNAVAILABLE"));
    }
    void stop()
    {
        if (!m_env.isEmpty()) {
            runCommand(QStringLiteral("bash"), {m_script, QStringLiteral("stop"), m_dir}, 60000);
            m_env.clear();
        }
    }
    QString value(const char* key) const { return m_env.value(QLatin1String(key)); }

    // The rows of the periods table, one "start|end|comment" each, as the server holds them.
    QStringList rows() const
    {
        const CommandResult r =
            runCommand(QStringLiteral("mariadb"),
                       {QStringLiteral("--no-defaults"), QStringLiteral("--protocol=socket"),
                        QStringLiteral("-S"), value("ZVL_DB_SOCKET"), QStringLiteral("-u"),
                        value("ZVL_DB_USER"), QStringLiteral("--password=") + value("ZVL_DB_PASSWORD"),
                        QStringLiteral("--default-character-set=utf8mb4"), QStringLiteral("-N"),
                        QStringLiteral("-B"), value("ZVL_DB_DATABASE"), QStringLiteral("-e"),
                        QStringLiteral("SELECT CONCAT_WS('|', start, end, comment) FROM `%1` ORDER BY start")
                            .arg(value("ZVL_DB_TABLE"))},
                       20000);
        return QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QString m_script;
    QString m_dir;
    QHash<QString, QString> m_env;
};

QByteArray settingsFor(const OwnServer& server)
{
    return QStringLiteral("[zvl]\nmysql_server=localhost\nmysql_login=%1\nmysql_password=%2\nmysql_db=%3\n"
                          "mysql_table=%4\nmysql_use=1\nmysql_textlog=1\n")
        .arg(server.value("ZVL_DB_USER"), server.value("ZVL_DB_PASSWORD"), server.value("ZVL_DB_DATABASE"),
             server.value("ZVL_DB_TABLE"))
        .toUtf8();
}

// One short dial-up period; returns the log once its line is there.
LoggedLines onlineFor(const Program& zvl, const QString& peer, int lines, int timeoutMs = 5000)
{
    DialUpLink link;
    if (!link.up(zvl.pid(), peer)) {
        return {{}, link.errorText()};
    }
    QTest::qWait(2500);
    link.down();
    LoggedLines log;
    waitUntil(
        [&] {
            log = readLog(zvl.logPath());
            return !log.ok() || log.lines.size() >= lines;
        },
        timeoutMs);
    return log;
}

QString tableRow(const LoggedLine& line)
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    return line.start.toString(format) + QLatin1Char('|') + line.stop.toString(format) + QLatin1Char('|') +
           line.comment;
}

} // namespace

class tst_e2e_database : public QObject
{
    Q_OBJECT

private slots:
    void periodsGoToTheTableUntilTheServerGoes();
};

void tst_e2e_database::periodsGoToTheTableUntilTheServerGoes()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    OwnServer server;
    const QString noServer = server.start();
    if (!noServer.isEmpty()) {
        QSKIP(qPrintable(noServer));
    }
    const QString folder = scenario.programFolder();
    QVERIFY(writeBytes(folder + QStringLiteral("/zvl.ini"), settingsFor(server)));

    // "localhost" means the client library's default socket, here the test server's.
    auto zvl = scenario.program(folder);
    const QString setup = QStringLiteral("mkdir -p /run/mysqld && : >/run/mysqld/mysqld.sock && "
                                         "mount --bind '%1' /run/mysqld/mysqld.sock &&")
                              .arg(server.value("ZVL_DB_SOCKET"));
    QVERIFY2(zvl->start(setup), zvl->output().constData());
    QVERIFY2(zvl->waitForIcon(), zvl->output().constData());
    QTest::qWait(2 * TickMs);
    QVERIFY2(desktop.shownWindowsOf(zvl->pid()).isEmpty(), "a box at start-up: no connection to the server?");

    LoggedLines log = onlineFor(*zvl, QStringLiteral("mit-datenbank"), 1);
    QVERIFY2(log.ok() && log.lines.size() == 1, qPrintable(log.problem));
    QCOMPARE(log.lines[0].comment, QStringLiteral("DFÜ: mit-datenbank"));
    // The text line is written before the server is asked, so the row may follow it.
    QTRY_COMPARE(server.rows(), QStringList{tableRow(log.lines[0])});
    QVERIFY(desktop.shownWindowsOf(zvl->pid()).isEmpty());

    server.stop();
    DialUpLink link;
    QVERIFY2(link.up(zvl->pid(), QStringLiteral("ohne-server")), qPrintable(link.errorText()));
    QTest::qWait(2500);
    QVERIFY(link.down());
    WindowId box = 0;
    // The insert fails at once on a closed connection; the client's timeouts bound any other wait.
    QVERIFY2(waitUntil([&] { return (box = shownWindow(desktop, zvl->pid(), BoxTitle)) != 0; }, 30000),
             "no insert failure message");
    scenario.keepScreenshot(QStringLiteral("6-insert-failure-box"));
    QVERIFY(desktop.key(box, QStringLiteral("Return")));
    QVERIFY(waitUntil([&] { return shownWindow(desktop, zvl->pid(), BoxTitle) == 0; }, 5000));

    QVERIFY2(waitUntil([&] { return readBytes(zvl->iniPath()).contains("mysql_use=0"); }, 5000),
             readBytes(zvl->iniPath()).constData());
    QCOMPARE(QFile::permissions(zvl->iniPath()) & 0x0077, QFileDevice::Permissions());
    // Still ticked: "Trotzdem zusätzlich in die Textdatei loggen" puts the failed period there.
    log = readLog(zvl->logPath());
    QVERIFY2(log.ok() && log.lines.size() == 2, qPrintable(log.problem));
    QCOMPARE(log.lines[1].comment, QStringLiteral("DFÜ: ohne-server"));

    // The program goes on, now with the text log alone.
    QVERIFY(zvl->isRunning());
    log = onlineFor(*zvl, QStringLiteral("danach"), 3);
    QVERIFY2(log.ok() && log.lines.size() == 3, qPrintable(log.problem));
    QCOMPARE(log.lines[2].comment, QStringLiteral("DFÜ: danach"));
    QVERIFY(desktop.shownWindowsOf(zvl->pid()).isEmpty());
    QVERIFY(zvl->terminate());
    QVERIFY2(zvl->exitedCleanly(), zvl->output().constData());
}

QTEST_GUILESS_MAIN(tst_e2e_database)
#include "tst_e2e_database.moc"
