// A server that hangs (stopped with SIGSTOP) while the program connects at start and while a
// period ends: the tick goes on meanwhile, the boxes come as they would for a server that is gone,
// and the period is never only in memory, also for a program killed while it waits.
#include "core/log/LogFiles.h"
#include "core/log/PendingFile.h"
#include "core/recording/Stopwatch.h"
#include "db/DatabaseConnection.h"
#include "settings/LiveSettings.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestServer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Compared as the whole message, while InsertFailedStart is just the beginning of one, since the
// details of the error follow it.
const QString ConnectFailed =
    QStringLiteral("Konnte keine Verbindung zum MySQL-Server aufbauen. Deaktiviere MySQL.");
const QString InsertFailedStart =
    QStringLiteral("Beim Zugriff auf die Datenbank ist ein Fehler aufgetreten:");
// Far beyond a timer tick, and well below the waits a blocking call would make (5 s, 10 s).
constexpr qint64 LongestAcceptableGapMs = 3000;

bool runServerScript(const QString& mode, const QString& dir)
{
    QProcess p;
    p.start(QStringLiteral("bash"), {qEnvironmentVariable("ZVL_DB_SCRIPT"), mode, dir});
    return p.waitForFinished(120'000) && p.exitCode() == 0;
}

// The server held with SIGSTOP while this lives; it goes on when this ends, also after a failure.
class Hung
{
public:
    // A missing or unreadable pid file gives 0. The signals are sent for positive numbers alone,
    // because kill() with 0 would stop the test's own process group.
    explicit Hung(const QString& dir)
        : m_pid(readFile(dir + QStringLiteral("/mariadbd.pid")).trimmed().toInt())
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGSTOP);
        }
    }
    // Also runs when a failed check leaves the test early; otherwise the server would stay stopped
    // for the tests after it and for the stop script.
    ~Hung()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGCONT);
        }
    }
    // Tests check this first, since without a process id the server would go on answering and
    // nothing would be proved.
    bool holds() const { return m_pid > 0; }

private:
    pid_t m_pid;
};

// The timer ticks as the main window's does, and the longest time between two of them.
class TickRecorder
{
public:
    explicit TickRecorder(std::function<void()> onTick = {}) : m_onTick(std::move(onTick))
    {
        m_timer.setInterval(Stopwatch::TickMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // restart() returns the time since the last tick and begins the next measurement at
            // once, so whatever onTick blocks for counts towards the following gap.
            m_longestMs = std::max(m_longestMs, m_sinceLast.restart());
            ++m_ticks;
            if (m_onTick) {
                m_onTick();
            }
        });
        // Started before the timer, so the wait for the first tick is measured too.
        m_sinceLast.start();
        m_timer.start();
    }
    // Includes the time since the last tick. Without it, a block after which no tick has come yet
    // would go unnoticed.
    qint64 longestGapMs() const { return std::max(m_longestMs, m_sinceLast.elapsed()); }
    int ticks() const { return m_ticks; }

private:
    std::function<void()> m_onTick;
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longestMs = 0;
    int m_ticks = 0;
};

QByteArray settingsFor(const TestServer& s, bool textLog)
{
    // The six values go in with one arg() call, which replaces all places in one pass. With
    // chained calls a "%5" inside a password would be taken for a place to fill.
    return QStringLiteral("[zvl]\nmysql_server=%1\nmysql_login=%2\nmysql_password=%3\nmysql_db=%4\n"
                          "mysql_table=%5\nmysql_use=1\nmysql_textlog=%6\n")
        .arg(s.host, s.user, s.password, s.database, s.table,
             textLog ? QStringLiteral("1") : QStringLiteral("0"))
        .toUtf8();
}

// The recording side of the program over a real connection.
struct Program
{
    Program(const QString& programPath, bool textLog, const TestServer& server)
        : files(programPath, messages), settings(files.ini_file(), messages),
          database(settings, messages, files.pending_file()), stopwatch(clock, files)
    {
        // The members are built before the body runs, so LiveSettings exists before its file does
        // and has to load the database section afterwards.
        writeFile(files.ini_file(), settingsFor(server, textLog));
        settings.loadDatabase();
        stopwatch.setDatabase(&database);
    }
    void tick(bool online)
    {
        // The clock moves by exactly one tick per call, whatever time really passes, so the length
        // of a period depends on the number of calls alone.
        clock.advanceMs(Stopwatch::TickMs);
        stopwatch.tick({true, online ? 1 : 0, online ? QStringLiteral("Provider") : QString(), {}});
    }

    // Members are constructed in this order and destroyed in reverse. Each of the later ones takes
    // references to earlier ones, so the order must stay: stopwatch uses clock and files, database
    // uses settings and messages.
    RecordingMessages messages;
    TestClock clock;
    LogFiles files;
    LiveSettings settings;
    DatabaseConnection database;
    Stopwatch stopwatch;
};

// The program that is killed: connects, counts three seconds online, waits for a line on its
// standard input (the server is then stopped), ends the period, says so, and waits.
int killedProgram(const QString& programPath, bool textLog)
{
    // The child inherits the ZVL_DB_ENV that initTestCase() set in the parent, and so finds the
    // same server.
    const TestServer server = TestServer::fromEnvironment();
    Program p(programPath, textLog, server);
    p.database.connect_db();
    if (!p.database.waitForAnswers(DatabaseConnection::LongestWaitMs) || !p.database.isConnected()) {
        return 2;
    }
    for (int i = 0; i < 4; ++i) {
        p.tick(true);
    }
    // endl also flushes; the parent reads this through a pipe and would otherwise wait for a word
    // still in the buffer.
    std::cout << "online" << std::endl;
    std::string go;
    // Blocks until the parent has stopped the server, so the connection is made while it answers
    // and the insert is sent when it no longer does.
    std::getline(std::cin, go);
    p.tick(false);
    std::cout << "asked" << std::endl;
    // The event loop keeps the process alive with its insert outstanding until the parent kills
    // it.
    return QCoreApplication::exec();
}

int logLinesWith(const QString& path, const QString& comment)
{
    int n = 0;
    for (const QByteArray& line : readFile(path).split('\n')) {
        n += QString::fromUtf8(line).contains(comment) ? 1 : 0;
    }
    return n;
}

} // namespace

class TestHungServer : public QObject
{
    Q_OBJECT

private:
    TestServer m_server;
    QString m_dir;

private slots:
    void initTestCase()
    {
        m_dir = qEnvironmentVariable("ZVL_DB_HUNG_DIR");
        if (m_dir.isEmpty() || qEnvironmentVariableIsEmpty("ZVL_DB_SCRIPT")) {
            QSKIP("ZVL_DB_HUNG_DIR and ZVL_DB_SCRIPT are set by CTest");
        }
        QVERIFY(runServerScript(QStringLiteral("start"), m_dir));
        qputenv("ZVL_DB_ENV", (m_dir + QStringLiteral("/server.env")).toLocal8Bit());
        m_server = TestServer::fromEnvironment();
    }

    void theTickGoesOnWhileTheServerHangsAtStart()
    {
        ZVL_REQUIRE_SERVER(m_server);
        ProgramDir dir;
        Program p(dir.programPath, true, m_server);
        // Stopped before connect_db(), so that the connecting itself hangs. Being declared after
        // p, it is destroyed before p, and the server runs again when the connection is taken
        // down.
        const Hung hung(m_dir);
        QVERIFY(hung.holds());
        const TickRecorder ticks;
        p.database.connect_db();
        QTRY_COMPARE_WITH_TIMEOUT(p.messages.messages, QStringList{ConnectFailed}, 30'000);
        // Switched off both in memory and, as the next line checks, in the ini file, so the next
        // start will not try the server again.
        QVERIFY(!p.settings.database().use);
        QVERIFY(!DatabaseSection::load(dir.iniPath()).use);
        qInfo("connect to a hung server: %d ticks, longest gap between two %lld ms", ticks.ticks(),
              ticks.longestGapMs());
        QVERIFY2(ticks.longestGapMs() < LongestAcceptableGapMs,
                 qPrintable(QString::number(ticks.longestGapMs())));
    }

    void theTickGoesOnWhileTheServerHangsAtAPeriodsEnd_data()
    {
        QTest::addColumn<bool>("textLog");
        QTest::newRow("text log too") << true;
        QTest::newRow("database only") << false;
    }

    void theTickGoesOnWhileTheServerHangsAtAPeriodsEnd()
    {
        ZVL_REQUIRE_SERVER(m_server);
        QFETCH(bool, textLog);
        ProgramDir dir;
        Program p(dir.programPath, textLog, m_server);
        p.database.connect_db();
        QVERIFY(p.database.waitForAnswers(DatabaseConnection::LongestWaitMs));
        QVERIFY(p.database.isConnected());

        std::optional<Hung> hung;
        int tick = 0;
        QByteArray logWhileWaiting;
        QByteArray checkpointWhileWaiting;
        // The recorder is declared last because its callback holds references to the variables
        // above. Ticks 1 to 4 are online and the server is stopped just before the fourth is
        // handled. Tick 5 is offline, which ends the period and sends the insert to a server that
        // hangs.
        const TickRecorder ticks([&] {
            ++tick;
            if (tick == 4) {
                // emplace() builds the object in place. Assigning a temporary would run its
                // destructor, which lets the server go on at once.
                hung.emplace(m_dir);
            }
            p.tick(tick < 5);
            // Read in the same callback that ended the period, before the event loop can bring the
            // failure, so this is what a crash at that moment would leave on disk.
            if (tick == 5) {
                logWhileWaiting = readFile(dir.logPath());
                checkpointWhileWaiting = readFile(dir.tmpPath());
            }
        });
        QTRY_COMPARE_WITH_TIMEOUT(p.messages.messages.size(), 1, 40'000);
        hung.reset();
        QVERIFY(p.messages.messages.constFirst().startsWith(InsertFailedStart));
        QVERIFY(!p.settings.database().use);
        // While the server was asked, the period was on disk: as its line, or as the checkpoint.
        QCOMPARE(logLinesWith(dir.logPath(), QStringLiteral("DFÜ: Provider")), 1);
        // With the text log the line is in the log at once. Without it the checkpoint holds the
        // same text, and the log gets the line after the insert has failed.
        QCOMPARE(QString::fromUtf8(textLog ? logWhileWaiting : checkpointWhileWaiting).trimmed(),
                 QString::fromUtf8(readFile(dir.logPath())).trimmed());
        QVERIFY(!QFile::exists(dir.tmpPath()));
        // And it waits for the server.
        const PendingFile::Contents pending = PendingFile(p.files.pending_file()).read();
        QCOMPARE(pending.periods.size(), 1);
        QCOMPARE(pending.periods[0].period.comment, QStringLiteral("DFÜ: Provider"));
        qInfo("insert into a hung server: %d ticks, longest gap between two %lld ms", ticks.ticks(),
              ticks.longestGapMs());
        QVERIFY2(ticks.longestGapMs() < LongestAcceptableGapMs,
                 qPrintable(QString::number(ticks.longestGapMs())));
    }

    void aProgramKilledWhileAnInsertHangsFindsThePeriodAtItsNextStart_data()
    {
        QTest::addColumn<bool>("textLog");
        QTest::newRow("text log too") << true;
        QTest::newRow("database only") << false;
    }

    void aProgramKilledWhileAnInsertHangsFindsThePeriodAtItsNextStart()
    {
        ZVL_REQUIRE_SERVER(m_server);
        QFETCH(bool, textLog);
        ProgramDir dir;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Starts this same executable again; main() sees the first argument and runs
        // killedProgram() instead of the tests.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--killed-program"), dir.programPath,
                     textLog ? QStringLiteral("1") : QStringLiteral("0")});
        QVERIFY(child.waitForStarted());
        QByteArray said;
        const auto says = [&](const char* word) {
            // Reading empties the channel, so the output is collected in said. A child that has
            // ended also gives true, which stops the wait early; the check of its state after each
            // wait then tells the two cases apart.
            said += child.readAllStandardOutput();
            return said.contains(word) || child.state() == QProcess::NotRunning;
        };
        QTRY_VERIFY_WITH_TIMEOUT(says("online"), 30'000);
        QCOMPARE(child.state(), QProcess::Running);
        {
            const Hung hung(m_dir);
            QVERIFY(hung.holds());
            child.write("go\n");
            QTRY_VERIFY_WITH_TIMEOUT(says("asked"), 10'000);
            QCOMPARE(child.state(), QProcess::Running);
            // The insert is with the server, which does not answer.
            QTest::qWait(300);
            // Ends the child without any cleanup, so what the next start finds is what was already
            // on disk.
            child.kill();
            QVERIFY(child.waitForFinished());
        }

        RecordingMessages messages;
        LogFiles next(dir.programPath, messages);
        // Does what a next start does with a checkpoint left behind. Whether the line was already
        // in the log or comes from the checkpoint, it must be there exactly once afterwards.
        if (next.hasCheckpoint()) {
            next.recover_checkpoint();
        }
        QCOMPARE(logLinesWith(dir.logPath(), QStringLiteral("DFÜ: Provider")), 1);
        QVERIFY(!QFile::exists(dir.tmpPath()));
    }

    void cleanupTestCase()
    {
        if (!m_dir.isEmpty()) {
            runServerScript(QStringLiteral("stop"), m_dir);
        }
    }
};

// A main of its own, because the executable also serves as the program to be killed. That case is
// decided before any test object exists, or the child would run the tests itself.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--killed-program") == 0) {
        return killedProgram(QString::fromLocal8Bit(argv[2]), qstrcmp(argv[3], "1") == 0);
    }
    TestHungServer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hungserver.moc"
