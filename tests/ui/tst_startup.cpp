#include "tests/support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <memory>

// The built program, started as a user starts it: from a folder of its own, without a desktop.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void secondStartHandsOverAndLeavesTheLogToTheFirst();
    void unknownWindowIsRefusedWithStatusTwo();
};

namespace {

constexpr int WaitMs = 20000;

const QByteArray FirstLeftOver = "Mi.;30.12.2026;20:00:00;20:01:01;00:01:01;manuell\r\n";
const QByteArray SecondLeftOver = "Mi.;30.12.2026;21:00:00;21:01:01;00:01:01;DFÜ: provider\r\n";

std::unique_ptr<QProcess>
startProgram(const ProgramDir& dir, const QStringList& arguments = {},
             QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A bus that is not there: the program must not reach the machine's session bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + dir.path() + QStringLiteral("/no-bus"));
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(dir.path());
    process->setProcessChannelMode(channels);
    process->start(dir.programPath, arguments);
    return process;
}

bool endsNormally(QProcess& process)
{
    return process.waitForFinished(WaitMs) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

void TestStartup::secondStartHandsOverAndLeavesTheLogToTheFirst()
{
    ProgramDir dir;
    QVERIFY(QFile::copy(QStringLiteral(ZVL_BINARY), dir.programPath));
    writeFile(dir.tmpPath(), FirstLeftOver);

    const auto first = startProgram(dir);
    QVERIFY(first->waitForStarted(WaitMs));
    // Start-up moves the left-over period into the log.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(dir.tmpPath()), WaitMs);
    QCOMPARE(readFile(dir.logPath()), FirstLeftOver);

    // A second start hands over and ends; had it started a logger, it would recover this one too.
    writeFile(dir.tmpPath(), SecondLeftOver);
    const auto second = startProgram(dir);
    QVERIFY(endsNormally(*second));
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(readFile(dir.tmpPath()), SecondLeftOver);
    QCOMPARE(readFile(dir.logPath()), FirstLeftOver);

    // Logging out ends the program normally, and frees the log for the next start.
    first->terminate();
    QVERIFY(endsNormally(*first));
    const auto third = startProgram(dir);
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(dir.tmpPath()), WaitMs);
    QCOMPARE(readFile(dir.logPath()), FirstLeftOver + SecondLeftOver);
    third->terminate();
    QVERIFY(endsNormally(*third));
}

// Refused before anything starts: no log, no lock, no second logger.
void TestStartup::unknownWindowIsRefusedWithStatusTwo()
{
    ProgramDir dir;
    QVERIFY(QFile::copy(QStringLiteral(ZVL_BINARY), dir.programPath));
    const auto start = startProgram(dir, {QStringLiteral("--show"), QStringLiteral("hauptfenster")},
                                    QProcess::SeparateChannels);
    QVERIFY(start->waitForFinished(WaitMs));
    QCOMPARE(start->exitStatus(), QProcess::NormalExit);
    QCOMPARE(start->exitCode(), 2);
    // Its line, the last: Qt may say something of its own before.
    QCOMPARE(QString::fromUtf8(start->readAllStandardError()).section(QLatin1Char('\n'), -2),
             QStringLiteral("zvl: Ein Fenster „hauptfenster“ gibt es nicht; möglich sind: main, logview, "
                            "statistik, mysql, info.\n"));
    QVERIFY(!QFile::exists(dir.logPath()));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
