// Files the program cannot write: a read-only log keeps every ended period in the checkpoint for
// the next start, a folder gone read-only leaves the periods on standard error at exit, links
// planted where it writes are refused, and a lock that is another user's does not keep the
// program from timing.
#include "tests/e2e/Command.h"
#include "tests/e2e/DialUpLink.h"
#include "tests/e2e/LogCheck.h"
#include "tests/e2e/ProgramWindows.h"
#include "tests/e2e/Scenario.h"

#include <QCryptographicHash>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ProgramWindows;

namespace {

constexpr int DesktopSlackMs = 1000;

bool waitForBox(const Desktop& desktop, const Program& program)
{
    return waitUntil([&] { return shownWindow(desktop, program.pid(), BoxTitle) != 0; }, 2 * TickMs + 5000);
}

// A period of about `seconds` on a link named `peer`.
bool timePeriod(DialUpLink& link, const Program& program, const QString& peer, int seconds)
{
    if (!link.up(program.pid(), peer)) {
        return false;
    }
    QTest::qWait(seconds * 1000);
    return link.down();
}

// The lines after the program's rescue heading on its standard error.
LoggedLines rescuedLines(const QByteArray& output, const QString& logPath)
{
    const QByteArray heading = "Zorvel: nicht in " + QFile::encodeName(logPath) + " geschrieben:\n";
    const qsizetype at = output.indexOf(heading);
    if (at < 0) {
        return {{}, QStringLiteral("no rescued lines on standard error")};
    }
    QByteArray lines;
    for (const QByteArray& line : output.mid(at + heading.size()).split('\n')) {
        if (!line.endsWith('\r')) {
            break;
        }
        lines += line + '\n';
    }
    return parseLog(lines);
}

void verifyPeriod(const LoggedLine& line, const QString& comment, const DialUpLink& link)
{
    QCOMPARE(line.comment, comment);
    QVERIFY2(qAbs(line.durationSeconds * 1000 - link.upForMs()) <= 1000 + TickMs, line.raw.constData());
}

} // namespace

class tst_e2e_readonly : public QObject
{
    Q_OBJECT

private slots:
    void readOnlyLogKeepsTheEndedPeriodsForTheNextStart();
    void folderGoingReadOnlyLeavesThePeriodOnStandardError();
    void folderGoingReadOnlyAfterACheckpointKeepsTheWholePeriodForTheNextStart();
    void linksPlantedWhereTheProgramWritesAreRefused();
    void lockHeldByAnotherUserDoesNotStopTheTiming();
};

void tst_e2e_readonly::readOnlyLogKeepsTheEndedPeriodsForTheNextStart()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    const QString folder = scenario.programFolder();
    const QByteArray seed = logLine(QDateTime::currentDateTime().addDays(-1), 300, QStringLiteral("manuell"));
    QVERIFY(writeBytes(folder + QStringLiteral("/zvl.log"), seed));
    auto zvl = scenario.program(folder);
    // Only the log is read-only, and only inside the program's namespace.
    const QString log = folder + QStringLiteral("/zvl.log");
    E2E_VERIFY(zvl->startWithIcon(
        QStringLiteral("mount --bind '%1' '%1' && mount -o remount,ro,bind '%1' &&").arg(log)));

    // Longer than a checkpoint: the period, not its checkpoint of a minute, is what is kept.
    DialUpLink first;
    QVERIFY2(first.up(zvl->pid(), QStringLiteral("eins")), qPrintable(first.errorText()));
    QVERIFY2(waitUntil([&] { return QFile::exists(zvl->tmpPath()); }, CheckpointTicks * TickMs + 15000),
             "no checkpoint after 61 seconds online");
    QTest::qWait(5000);
    QVERIFY(first.down());
    QVERIFY2(waitForBox(desktop, *zvl), "no box when the log refuses the line");
    scenario.keepScreenshot(QStringLiteral("readonly-log-box"));
    DialUpLink second;
    QVERIFY2(timePeriod(second, *zvl, QStringLiteral("zwei"), 3), qPrintable(second.errorText()));
    QTest::qWait(2 * TickMs);

    LoggedLines held = readLog(zvl->tmpPath());
    QVERIFY2(held.ok(), qPrintable(held.problem));
    QCOMPARE(held.lines.size(), 2);
    verifyPeriod(held.lines[0], QStringLiteral("DFÜ: eins"), first);
    verifyPeriod(held.lines[1], QStringLiteral("DFÜ: zwei"), second);
    QVERIFY(zvl->terminate());
    QVERIFY2(zvl->exitedCleanly(), zvl->output().constData());
    QCOMPARE(readBytes(log), seed);

    // The next start, with the log writable, moves both into it.
    auto next = scenario.program(folder);
    E2E_VERIFY(next->startWithIcon());
    const LoggedLines logged = waitForLinesAfter(log, seed, 2, 10000);
    QVERIFY2(logged.ok(), qPrintable(logged.problem));
    QCOMPARE(logged.lines.size(), 2);
    QCOMPARE(logged.lines[0].raw, held.lines[0].raw);
    QCOMPARE(logged.lines[1].raw, held.lines[1].raw);
    // The checkpoint goes only after the log took its lines.
    QVERIFY(waitUntil([&] { return !QFile::exists(zvl->tmpPath()); }, 5000));
}

void tst_e2e_readonly::folderGoingReadOnlyLeavesThePeriodOnStandardError()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    const QString folder = scenario.programFolder();
    auto zvl = scenario.program(folder);
    E2E_VERIFY(zvl->startWithIcon(QStringLiteral("mount --bind '%1' '%1' &&").arg(folder)));

    DialUpLink link;
    QVERIFY2(link.up(zvl->pid(), QStringLiteral("eins")), qPrintable(link.errorText()));
    QTest::qWait(4000);
    const CommandResult readOnly = runCommand(
        QStringLiteral("nsenter"), {QStringLiteral("--target"), QString::number(zvl->pid()),
                                    QStringLiteral("--mount"), QStringLiteral("--"), QStringLiteral("mount"),
                                    QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), folder});
    QVERIFY2(readOnly.ok(), readOnly.err.constData());
    QVERIFY(link.down());
    QVERIFY2(waitForBox(desktop, *zvl), "no box when no file takes the period");
    scenario.keepScreenshot(QStringLiteral("readonly-folder-box"));

    QVERIFY(zvl->terminate());
    QVERIFY(zvl->exitedCleanly());
    const QByteArray output = zvl->output();
    const LoggedLines rescued = rescuedLines(output, folder + QStringLiteral("/zvl.log"));
    QVERIFY2(rescued.ok(), qPrintable(rescued.problem + QLatin1Char('\n') + QString::fromUtf8(output)));
    QCOMPARE(rescued.lines.size(), 1);
    verifyPeriod(rescued.lines[0], QStringLiteral("DFÜ: eins"), link);
    QVERIFY(!QFile::exists(zvl->logPath()));
    QVERIFY(!QFile::exists(zvl->tmpPath()));
}

// The checkpoint of a minute is stale once the folder turns read-only: the whole period waits in
// the rescue file outside it, and the next start logs it in the checkpoint's place.
void tst_e2e_readonly::folderGoingReadOnlyAfterACheckpointKeepsTheWholePeriodForTheNextStart()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const QString folder = scenario.programFolder();
    auto zvl = scenario.program(folder);
    QVERIFY2(zvl->start(QStringLiteral("mount --bind '%1' '%1' &&").arg(folder)), zvl->output().constData());
    QVERIFY2(zvl->waitForIcon(), zvl->output().constData());

    DialUpLink link;
    QVERIFY2(link.up(zvl->pid(), QStringLiteral("eins")), qPrintable(link.errorText()));
    QVERIFY2(waitUntil([&] { return QFile::exists(zvl->tmpPath()); }, CheckpointTicks * TickMs + 15000),
             "no checkpoint after 61 seconds online");
    const CommandResult readOnly = runCommand(
        QStringLiteral("nsenter"), {QStringLiteral("--target"), QString::number(zvl->pid()),
                                    QStringLiteral("--mount"), QStringLiteral("--"), QStringLiteral("mount"),
                                    QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), folder});
    QVERIFY2(readOnly.ok(), readOnly.err.constData());
    QTest::qWait(15000);
    QVERIFY(link.down());
    QTest::qWait(2 * TickMs);
    QVERIFY(zvl->terminate());
    QVERIFY(zvl->exitedCleanly());
    const LoggedLines stale = readLog(zvl->tmpPath());
    QVERIFY2(stale.ok() && stale.lines.size() == 1, qPrintable(stale.problem));
    QVERIFY(!QFile::exists(zvl->logPath()));

    auto next = scenario.program(folder);
    QVERIFY2(next->start(), next->output().constData());
    QVERIFY2(next->waitForIcon(), next->output().constData());
    const LoggedLines logged = waitForLinesAfter(next->logPath(), {}, 1, 10000);
    QVERIFY2(logged.ok(), qPrintable(logged.problem));
    QVERIFY(next->terminate());
    QCOMPARE(readLog(next->logPath()).lines.size(), 1);
    verifyPeriod(logged.lines[0], QStringLiteral("DFÜ: eins"), link);
    QCOMPARE_GT(logged.lines[0].durationSeconds, stale.lines[0].durationSeconds + 10);
    QVERIFY(!QFile::exists(next->tmpPath()));
    QVERIFY(QDir(scenario.workDir() + QStringLiteral("/.local/state/zvl")).isEmpty());
}

// Another user who can write the folder plants links: in the log's place, and under the names the
// temporary files of checkpoint and settings once had.
void tst_e2e_readonly::linksPlantedWhereTheProgramWritesAreRefused()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    const QString folder = scenario.programFolder();
    const QString target = scenario.workDir() + QStringLiteral("/theirs");
    const QByteArray theirs = "their own bytes\n";
    QVERIFY(writeBytes(target, theirs));
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    const QFile::Permissions mode = QFile::permissions(target);
    // A folder others can write, where a link is no one's but whoever planted it.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    for (const char* name : {"zvl.log", "zvl.tmp.new", "zvl.ini.new"}) {
        QVERIFY(QFile::link(target, folder + QLatin1Char('/') + QLatin1String(name)));
    }
    auto zvl = scenario.program(folder);
    E2E_VERIFY(zvl->startWithIcon());

    DialUpLink link;
    QVERIFY2(timePeriod(link, *zvl, QStringLiteral("eins"), 3), qPrintable(link.errorText()));
    QVERIFY2(waitForBox(desktop, *zvl), "no box when the log is a link");
    QVERIFY(zvl->terminate());
    QCOMPARE(readBytes(target), theirs);
    QCOMPARE(QFile::permissions(target), mode);
    // The period waits in a checkpoint of the program's own.
    QVERIFY(!QFileInfo(zvl->tmpPath()).isSymLink());
    const LoggedLines held = readLog(zvl->tmpPath());
    QVERIFY2(held.ok() && held.lines.size() == 1, qPrintable(held.problem));
    verifyPeriod(held.lines[0], QStringLiteral("DFÜ: eins"), link);
}

void tst_e2e_readonly::lockHeldByAnotherUserDoesNotStopTheTiming()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    const QString folder = scenario.programFolder();
    // Where the program looks for its lock: its runtime folder, named after its log.
    const QString runtime = scenario.workDir() + QStringLiteral("/xdg-runtime");
    QDir().mkpath(runtime);
    const QByteArray hash =
        QCryptographicHash::hash((folder + QStringLiteral("/zvl.log")).toUtf8(), QCryptographicHash::Sha256);
    const QByteArray lock = QFile::encodeName(
        runtime + QStringLiteral("/zvl-%1.lock").arg(QString::fromLatin1(hash.toHex().left(16))));
    const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    const auto closeLock = qScopeGuard([fd] { ::close(fd); });
    QCOMPARE(::fchown(fd, 65534, 65534), 0);
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);

    auto zvl = scenario.program(folder);
    E2E_VERIFY(zvl->startWithIcon());
    QVERIFY2(waitForBox(desktop, *zvl), "no box about the lock that cannot be checked");
    DialUpLink link;
    QVERIFY2(timePeriod(link, *zvl, QStringLiteral("eins"), 3), qPrintable(link.errorText()));
    const LoggedLines logged = waitForLinesAfter(zvl->logPath(), {}, 1, 2 * TickMs + DesktopSlackMs);
    QVERIFY2(logged.ok() && logged.lines.size() == 1, qPrintable(logged.problem));
    verifyPeriod(logged.lines[0], QStringLiteral("DFÜ: eins"), link);
    QVERIFY(zvl->terminate());
}

QTEST_GUILESS_MAIN(tst_e2e_readonly)
#include "tst_e2e_readonly.moc"
