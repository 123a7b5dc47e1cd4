// Database logging against a real MariaDB server: periods land in the table and the text log;
// when the server goes away the insert failure is reported, logging switches itself off and
// says so in the settings file, and the program goes on. An answer that comes while the next
// period runs is about the period it was asked for: that one's bytes go with its line.
#include "tests/e2e/Command.h"
#include "tests/e2e/DialUpLink.h"
#include "tests/e2e/LogCheck.h"
#include "tests/e2e/OwnServer.h"
#include "tests/e2e/ProgramWindows.h"
#include "tests/e2e/Scenario.h"

#include <QtTest>

#include <csignal>

using namespace ProgramWindows;

namespace {

QByteArray settingsFor(const OwnServer& server, bool textLog = true)
{
    return QStringLiteral("[zvl]\nmysql_server=localhost\nmysql_login=%1\nmysql_password=%2\nmysql_db=%3\n"
                          "mysql_table=%4\nmysql_use=1\nmysql_textlog=%5\n")
        .arg(server.value("ZVL_DB_USER"), server.value("ZVL_DB_PASSWORD"), server.value("ZVL_DB_DATABASE"),
             server.value("ZVL_DB_TABLE"), textLog ? QStringLiteral("1") : QStringLiteral("0"))
        .toUtf8();
}

// "localhost" means the client library's default socket, here the test server's.
QString serverSocketSetup(const OwnServer& server)
{
    return QStringLiteral("mkdir -p /run/mysqld && : >/run/mysqld/mysqld.sock && "
                          "mount --bind '%1' /run/mysqld/mysqld.sock &&")
        .arg(server.value("ZVL_DB_SOCKET"));
}

// The volume line that pairs with a log line.
QByteArray volumeLineOf(const LoggedLine& line, qint64 received)
{
    const QList<QByteArray> fields = line.raw.split(';');
    return fields[1] + ';' + fields[2] + ';' + QByteArray::number(received) + ";0\r\n";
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
    void lateAnswerIsAboutThePeriodItWasAskedFor();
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

    auto zvl = scenario.program(folder);
    E2E_VERIFY(zvl->startWithIcon(serverSocketSetup(server)));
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
    scenario.keepScreenshot(QStringLiteral("insert-failure-box"));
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

// The text log off: the first period's insert hangs on a server held with SIGSTOP, the second
// period begins and moves bytes, then the server is killed and the insert fails. The first
// period goes to the text log with its own bytes, and the running one keeps counting its own.
void tst_e2e_database::lateAnswerIsAboutThePeriodItWasAskedFor()
{
    constexpr qint64 First = 400'000;
    constexpr qint64 Second = 70'000;
    constexpr qint64 SecondLater = 30'000;
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    OwnServer server;
    const QString noServer = server.start();
    if (!noServer.isEmpty()) {
        QSKIP(qPrintable(noServer));
    }
    const QString folder = scenario.programFolder();
    QVERIFY(writeBytes(folder + QStringLiteral("/zvl.ini"), settingsFor(server, false)));
    auto zvl = scenario.program(folder);
    E2E_VERIFY(zvl->startWithIcon(serverSocketSetup(server)));
    QTest::qWait(2 * TickMs);
    QVERIFY2(desktop.shownWindowsOf(zvl->pid()).isEmpty(), "a box at start-up: no connection to the server?");

    DialUpLink first;
    QVERIFY2(first.up(zvl->pid(), QStringLiteral("erste")), qPrintable(first.errorText()));
    QTest::qWait(3 * TickMs);
    QVERIFY2(first.receive(First), qPrintable(first.errorText()));
    QTest::qWait(2 * TickMs);
    QVERIFY(server.signal(SIGSTOP));
    QVERIFY(first.down());
    // The insert hangs within the client's read timeout; the period waits in the checkpoint.
    QVERIFY2(waitUntil([&] { return readBytes(zvl->tmpPath()).contains("DFÜ: erste"); }, 5000),
             "the period waiting for the server is not in the checkpoint");

    DialUpLink second;
    QVERIFY2(second.up(zvl->pid(), QStringLiteral("zweite")), qPrintable(second.errorText()));
    QTest::qWait(2 * TickMs);
    QVERIFY2(second.receive(Second), qPrintable(second.errorText()));
    QTest::qWait(2 * TickMs);
    QVERIFY(server.signal(SIGKILL));

    WindowId box = 0;
    QVERIFY2(waitUntil([&] { return (box = shownWindow(desktop, zvl->pid(), BoxTitle)) != 0; }, 15000),
             "no insert failure message");
    QVERIFY(desktop.key(box, QStringLiteral("Return")));
    QVERIFY(waitUntil([&] { return shownWindow(desktop, zvl->pid(), BoxTitle) == 0; }, 5000));
    LoggedLines log = waitForLinesAfter(zvl->logPath(), {}, 1, 5000);
    QVERIFY2(log.ok() && log.lines.size() == 1, qPrintable(log.problem));
    QCOMPARE(log.lines[0].comment, QStringLiteral("DFÜ: erste"));
    const QString volPath = zvl->path(QStringLiteral("zvl.vol"));
    QCOMPARE(readBytes(volPath), volumeLineOf(log.lines[0], First));

    // The running period has kept what it counted before the answer, and counts on.
    QVERIFY2(second.receive(SecondLater), qPrintable(second.errorText()));
    QTest::qWait(2 * TickMs);
    QVERIFY(second.down());
    log = waitForLinesAfter(zvl->logPath(), {}, 2, 10000);
    QVERIFY2(log.ok() && log.lines.size() == 2, qPrintable(log.problem));
    QCOMPARE(log.lines[1].comment, QStringLiteral("DFÜ: zweite"));
    QVERIFY(waitUntil([&] { return readBytes(volPath).count('\n') >= 2; }, 5000));
    QCOMPARE(readBytes(volPath),
             volumeLineOf(log.lines[0], First) + volumeLineOf(log.lines[1], Second + SecondLater));
    QVERIFY(zvl->terminate());
    QVERIFY2(zvl->exitedCleanly(), zvl->output().constData());
}

QTEST_GUILESS_MAIN(tst_e2e_database)
#include "tst_e2e_database.moc"
