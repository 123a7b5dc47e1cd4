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

// The package unpacked into the scenario's folder, and a home of its own for the user.
struct Installed
{
    static inline const QString BinDir = QStringLiteral("/usr/bin");

    explicit Installed(const Scenario& scenario)
        : root(scenario.workDir() + QStringLiteral("/root")),
          home(scenario.workDir() + QStringLiteral("/home")),
          overlay(QStringLiteral("mount -t overlay overlay -o lowerdir=%1%2:%2 %2").arg(root, BinDir))
    {
        const QString package = qEnvironmentVariable("ZVL_PACKAGE");
        if (!QFile::exists(package)) {
            problem = QStringLiteral("no package at ") + package;
            return;
        }
        const CommandResult unpack =
            runCommand(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), package, root}, 60000);
        if (!unpack.ok()) {
            problem = QString::fromLocal8Bit(unpack.err);
        } else if (QFile::exists(BinDir + QStringLiteral("/zvl"))) {
            problem = QStringLiteral("zvl is installed on this machine");
        } else if (
            // The user passes through the work folder into a home of its own.
            ::chmod(QFile::encodeName(scenario.workDir()).constData(), 0711) != 0 || !QDir().mkpath(home) ||
            ::chown(QFile::encodeName(home).constData(), User, Group) != 0 ||
            ::chmod(QFile::encodeName(home).constData(), 0700) != 0) {
            problem = QStringLiteral("cannot make a home for uid %1").arg(User);
        }
    }

    // The program at its installed place, for the user.
    std::unique_ptr<Program> program(const Scenario& scenario) const
    {
        auto p = scenario.program(BinDir);
        p->runAs(User, Group, home);
        return p;
    }

    QString root;
    QString home;
    // Puts the package's program at its installed place, inside the program's mount namespace.
    QString overlay;
    QString problem;
};

} // namespace

class tst_e2e_package : public QObject
{
    Q_OBJECT

private slots:
    void installedProgramKeepsItsFilesInTheUsersHome();
    void dataFolderThatCannotBeMadeIsReportedAtStartUp();
};

void tst_e2e_package::installedProgramKeepsItsFilesInTheUsersHome()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    const Installed package(scenario);
    QVERIFY2(package.problem.isEmpty(), qPrintable(package.problem));
    const QString& home = package.home;

    auto first = package.program(scenario);
    E2E_VERIFY(first->startWithIcon(package.overlay));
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
    QCOMPARE(QDir(package.root + Installed::BinDir).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("zvl")});
    QVERIFY(
        !QFile::exists(QStringLiteral("/proc/%1/root%2/zvl.log").arg(first->pid()).arg(Installed::BinDir)));
    QVERIFY2(desktop.shownWindowsOf(first->pid()).isEmpty(), "a window (an error box?) came up");

    // The same user starting it again reaches the running one.
    auto second = package.program(scenario);
    const QString handOver = secondStartHandsOver(desktop, *second, *first);
    QVERIFY2(handOver.isEmpty(), qPrintable(handOver));
    QCOMPARE(desktop.trayIconWindows().size(), 1);

    QVERIFY(first->terminate());
    QVERIFY2(first->exitedCleanly(), first->output().constData());
    QCOMPARE(readLog(data + QStringLiteral("/zvl.log")).lines.size(), 1);
}

void tst_e2e_package::dataFolderThatCannotBeMadeIsReportedAtStartUp()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    const Installed package(scenario);
    QVERIFY2(package.problem.isEmpty(), qPrintable(package.problem));
    const QString inTheWay = package.home + QStringLiteral("/.local");
    QVERIFY(writeBytes(inTheWay, "a file where the data folder belongs"));
    QVERIFY(::chown(QFile::encodeName(inTheWay).constData(), User, Group) == 0);

    auto zvl = package.program(scenario);
    QVERIFY2(zvl->start(package.overlay), zvl->output().constData());
    WindowId box = 0;
    QVERIFY2(waitUntil([&] { return (box = shownWindow(desktop, zvl->pid(), BoxTitle)) != 0; }, 20000),
             "no error box for a data folder that cannot be made");
    scenario.keepScreenshot(QStringLiteral("data-folder-box"));
    QVERIFY(desktop.key(box, QStringLiteral("Return")));
    // The log that cannot be read in that folder is said as well; each box closes with Return.
    for (int more = 0; more < 3; ++more) {
        WindowId next = 0;
        if (!waitUntil([&] { return (next = shownWindow(desktop, zvl->pid(), BoxTitle)) != 0; }, 3000)) {
            break;
        }
        QVERIFY2(next != box, "the box does not close with Return");
        box = next;
        QVERIFY(desktop.key(box, QStringLiteral("Return")));
    }
    QVERIFY2(waitUntil([&] { return shownWindow(desktop, zvl->pid(), BoxTitle) == 0; }, 5000),
             "the boxes do not close with Return");
    // The program goes on.
    QVERIFY2(zvl->waitForIcon(), zvl->output().constData());
    QVERIFY(zvl->terminate());
    QVERIFY2(zvl->exitedCleanly(), zvl->output().constData());
}

QTEST_GUILESS_MAIN(tst_e2e_package)
#include "tst_e2e_package.moc"
