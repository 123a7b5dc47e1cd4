// One portable folder two users share (a USB stick, a group folder): while one user's program
// times into it, the other user's program says so and does not time into it, nor take the live
// checkpoint for a crashed one; once the first is killed, the other's next start recovers its
// checkpoint as the one line of the period.
#include "tests/e2e/Command.h"
#include "tests/e2e/DesktopUser.h"
#include "tests/e2e/DialUpLink.h"
#include "tests/e2e/LogCheck.h"
#include "tests/e2e/ProgramWindows.h"
#include "tests/e2e/Scenario.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace ProgramWindows;

namespace {

constexpr uint Root = 0;
constexpr uint Nobody = DesktopUser::Uid;
constexpr int FirstCheckpointMs = CheckpointTicks * TickMs;
constexpr int CheckpointSlackMs = 15000;

// The program in the shared folder as `uid`, with a home of its own for a user other than root.
std::unique_ptr<Program> programOf(const Scenario& scenario, const QString& folder, uint uid)
{
    auto zvl = scenario.program(folder);
    if (uid != Root) {
        zvl->runAs(uid, uid, scenario.workDir() + QStringLiteral("/home-%1").arg(uid));
    }
    return zvl;
}

bool makeHome(const QString& home, uint uid)
{
    return QDir().mkpath(home) && ::chown(QFile::encodeName(home).constData(), uid, uid) == 0 &&
           ::chmod(QFile::encodeName(home).constData(), 0700) == 0;
}

} // namespace

class tst_e2e_sharedfolder : public QObject
{
    Q_OBJECT

private slots:
    void oneProgramTimesIntoASharedFolder_data();
    void oneProgramTimesIntoASharedFolder();
};

void tst_e2e_sharedfolder::oneProgramTimesIntoASharedFolder_data()
{
    QTest::addColumn<uint>("first");
    QTest::addColumn<uint>("second");
    QTest::addColumn<QString>("firstName");
    QTest::newRow("root-first") << Root << Nobody << "root";
    QTest::newRow("nobody-first") << Nobody << Root << "nobody";
}

void tst_e2e_sharedfolder::oneProgramTimesIntoASharedFolder()
{
    QFETCH(uint, first);
    QFETCH(uint, second);
    QFETCH(QString, firstName);
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    const QString folder = scenario.programFolder();
    // Both users reach the folder and may write it.
    QCOMPARE(::chmod(QFile::encodeName(scenario.workDir()).constData(), 0711), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    QVERIFY(makeHome(scenario.workDir() + QStringLiteral("/home-%1").arg(Nobody), Nobody));

    auto timing = programOf(scenario, folder, first);
    QVERIFY2(timing->start(), timing->output().constData());
    QVERIFY2(timing->waitForIcon(), timing->output().constData());
    DialUpLink link;
    QVERIFY2(link.up(timing->pid(), QStringLiteral("geteilt")), qPrintable(link.errorText()));
    QVERIFY2(
        waitUntil([&] { return QFile::exists(timing->tmpPath()); }, FirstCheckpointMs + CheckpointSlackMs),
        "no checkpoint after 61 seconds online");

    // The other user's program: a box, no icon, no line, the checkpoint left alone.
    auto other = programOf(scenario, folder, second);
    QVERIFY2(other->start(), other->output().constData());
    const QByteArray said = "Zorvel läuft bereits mit dieser Logdatei (Benutzer " + firstName.toUtf8() +
                            ").\n" + QFile::encodeName(folder) + "/zvl.log";
    QVERIFY2(waitUntil([&] { return other->output().contains(said); }, 10000), other->output().constData());
    QVERIFY2(waitUntil([&] { return shownWindow(desktop, other->pid(), BoxTitle) != 0; }, 10000),
             "no box about the program that runs");
    scenario.keepScreenshot(QStringLiteral("shared-folder-in-use"));
    QCOMPARE(desktop.trayIconOf(other->pid()), WindowId(0));
    QVERIFY(other->terminate());
    const QByteArray checkpoint = readBytes(timing->tmpPath());
    const LoggedLines held = parseLog(checkpoint);
    QVERIFY2(held.ok() && held.lines.size() == 1, qPrintable(held.problem));
    QCOMPARE(held.lines[0].comment, QStringLiteral("DFÜ: geteilt"));
    QVERIFY2(!QFile::exists(timing->logPath()), "a line in the log while the period runs");

    // Killed after its checkpoint: the other user's next start brings the period back, once.
    timing->kill();
    QVERIFY(link.down());
    auto next = programOf(scenario, folder, second);
    QVERIFY2(next->start(), next->output().constData());
    QVERIFY2(next->waitForIcon(), next->output().constData());
    QVERIFY2(waitUntil([&] { return !QFile::exists(next->tmpPath()); }, 5000), "the checkpoint stays");
    QVERIFY(next->terminate());
    QVERIFY2(next->exitedCleanly(), next->output().constData());
    QCOMPARE(readBytes(next->logPath()), checkpoint);
}

QTEST_GUILESS_MAIN(tst_e2e_sharedfolder)
#include "tst_e2e_sharedfolder.moc"
