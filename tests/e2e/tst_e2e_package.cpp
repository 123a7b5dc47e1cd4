// The program as the package installs it: unpacked from the .deb, put at its installed place
// only inside the scenario's mount namespace, and run by a user who is not root.
#include "tests/e2e/Command.h"
#include "tests/e2e/DialUpLink.h"
#include "tests/e2e/LogCheck.h"
#include "tests/e2e/ProgramWindows.h"
#include "tests/e2e/Scenario.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace ProgramWindows;

namespace {

// nobody:nogroup, a user without any rights of its own.
constexpr uint User = 65534;
constexpr uint Group = 65534;

struct Owned
{
    uint uid = 0;
    mode_t mode = 0;
    bool operator==(const Owned&) const = default;
};

Owned ownerAndMode(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return {uint(-1), 0};
    }
    return {st.st_uid, mode_t(st.st_mode & 07777)};
}

uint uidOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Uid:")) {
                return line.mid(4).simplified().split(' ').value(0).toUInt();
            }
        }
    }
    return uint(-1);
}

} // namespace

class tst_e2e_package : public QObject
{
    Q_OBJECT

private slots:
    void installedProgramKeepsItsFilesInTheUsersHome();
};

void tst_e2e_package::installedProgramKeepsItsFilesInTheUsersHome()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    const QString package = qEnvironmentVariable("ZVL_PACKAGE");
    QVERIFY2(QFile::exists(package), qPrintable(QStringLiteral("no package at ") + package));
    const QString root = scenario.workDir() + QStringLiteral("/root");
    const CommandResult unpack =
        runCommand(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), package, root}, 60000);
    QVERIFY2(unpack.ok(), unpack.err.constData());
    const QString installed = QStringLiteral("/usr/bin");
    QVERIFY2(!QFile::exists(installed + QStringLiteral("/zvl")), "zvl is installed on this machine");

    // The user passes through the work folder into a home of its own.
    QVERIFY(::chmod(QFile::encodeName(scenario.workDir()).constData(), 0711) == 0);
    const QString home = scenario.workDir() + QStringLiteral("/home");
    QVERIFY(QDir().mkpath(home));
    QVERIFY(::chown(QFile::encodeName(home).constData(), User, Group) == 0);
    QVERIFY(::chmod(QFile::encodeName(home).constData(), 0700) == 0);
    const QString overlay =
        QStringLiteral("mount -t overlay overlay -o lowerdir=%1/usr/bin:%2 %2").arg(root, installed);

    auto first = scenario.program(installed);
    first->runAs(User, Group, home);
    QVERIFY2(first->start(overlay), first->output().constData());
    QVERIFY2(first->waitForIcon(), first->output().constData());
    QCOMPARE(uidOf(first->pid()), User);
    QVERIFY2(desktop.shownWindowsOf(first->pid()).isEmpty(), "a window (an error box?) is shown at start-up");
    const QString data = home + QStringLiteral("/.local/share/zvl");
    QCOMPARE(ownerAndMode(data), (Owned{User, 0700}));
    QCOMPARE(ownerAndMode(home + QStringLiteral("/.config/zvl")), (Owned{User, 0700}));

    DialUpLink link;
    QVERIFY2(link.up(first->pid(), QStringLiteral("heim")), qPrintable(link.errorText()));
    QTest::qWait(3000);
    QVERIFY(link.down());
    LoggedLines log;
    waitUntil(
        [&] {
            log = readLog(data + QStringLiteral("/zvl.log"));
            return !log.ok() || !log.lines.isEmpty();
        },
        3 * TickMs + 1000);
    QVERIFY2(log.ok(), qPrintable(log.problem));
    QCOMPARE(log.lines.size(), 1);
    QCOMPARE(log.lines[0].comment, QStringLiteral("DFÜ: heim"));
    QVERIFY(!QFile::exists(data + QStringLiteral("/zvl.tmp")));
    // Nothing beside the program, where the package put it or where it ran.
    QCOMPARE(QDir(root + installed).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("zvl")});
    QVERIFY(!QFile::exists(QStringLiteral("/proc/%1/root%2/zvl.log").arg(first->pid()).arg(installed)));
    QVERIFY2(desktop.shownWindowsOf(first->pid()).isEmpty(), "a window (an error box?) came up");

    // The same user starting it again reaches the running one.
    auto second = scenario.program(installed);
    second->runAs(User, Group, home);
    const QString handOver = secondStartHandsOver(desktop, *second, *first);
    QVERIFY2(handOver.isEmpty(), qPrintable(handOver));
    QCOMPARE(desktop.trayIconWindows().size(), 1);

    QVERIFY(first->terminate());
    QVERIFY2(first->exitedCleanly(), first->output().constData());
    QCOMPARE(readLog(data + QStringLiteral("/zvl.log")).lines.size(), 1);
}

QTEST_GUILESS_MAIN(tst_e2e_package)
#include "tst_e2e_package.moc"
