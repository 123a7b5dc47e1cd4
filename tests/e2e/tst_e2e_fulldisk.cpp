// The program folder on a small filesystem that runs full: the period's line cannot be written,
// the user is told, nothing half is left in the log, and no period is lost once space is back.
#include "tests/e2e/Command.h"
#include "tests/e2e/DialUpLink.h"
#include "tests/e2e/LogCheck.h"
#include "tests/e2e/ProgramWindows.h"
#include "tests/e2e/Scenario.h"

#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace ProgramWindows;

namespace {

constexpr int PageSize = 4096;

// A log whose last page has `room` bytes left: a line appended on a full filesystem then goes in
// partly, and must be taken back.
QByteArray logLeaving(int room)
{
    const int size = 2 * PageSize - room;
    QByteArray log;
    QDateTime start(QDate(2024, 11, 4), QTime(19, 0, 5));
    while (log.size() + 120 < size) {
        log += logLine(start, 1800, QStringLiteral("DFÜ: alt"));
        start = start.addDays(1);
    }
    const QByteArray shortLine = logLine(start, 60, QString());
    const qsizetype pad = size - log.size() - shortLine.size();
    return log + logLine(start, 60, QString(pad, QLatin1Char('x')));
}

// Fills the filesystem holding `path` until a write fails for lack of space.
bool fillUp(const QString& path)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const QByteArray block(PageSize, 'f');
    int error = 0;
    for (int i = 0; i < 1 << 20 && error == 0; ++i) {
        if (::write(fd, block.constData(), size_t(block.size())) < 0) {
            error = errno;
        }
    }
    // Whatever is left below a page goes too.
    while (error == ENOSPC && ::write(fd, "f", 1) == 1) {
    }
    ::close(fd);
    return error == ENOSPC;
}

} // namespace

class tst_e2e_fulldisk : public QObject
{
    Q_OBJECT

private slots:
    void fullDiskIsReportedAndLosesNoPeriod();
};

void tst_e2e_fulldisk::fullDiskIsReportedAndLosesNoPeriod()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    const QString stage = scenario.programFolder(QStringLiteral("stage"), false);
    const QByteArray seed = logLeaving(20);
    QVERIFY(writeBytes(stage + QStringLiteral("/zvl.log"), seed));
    const qint64 binarySize = QFileInfo(qEnvironmentVariable("ZVL_BINARY")).size();
    const qint64 fsSize = (binarySize / PageSize + 64) * PageSize;

    // The program folder is a tmpfs of the namespace: it goes with the program, whatever happens.
    const QString folder = scenario.programFolder(QStringLiteral("prog"), false);
    auto zvl = scenario.program(folder);
    zvl->setPrivateFolder(true);
    const QString setup =
        QStringLiteral("mount -t tmpfs -o size=%1 tmpfs '%2' && cp '%3' '%2/zvl' && cp '%4/zvl.log' '%2/' &&")
            .arg(fsSize)
            .arg(folder, qEnvironmentVariable("ZVL_BINARY"), stage);
    E2E_VERIFY(zvl->startWithIcon(setup));

    DialUpLink link;
    QVERIFY2(link.up(zvl->pid(), QStringLiteral("voll")), qPrintable(link.errorText()));
    QVERIFY2(waitUntil([&] { return QFile::exists(zvl->tmpPath()); }, CheckpointTicks * TickMs + 15000),
             "no checkpoint after 61 seconds online");
    const QByteArray checkpoint = readBytes(zvl->tmpPath());
    QVERIFY(fillUp(zvl->path(QStringLiteral("filler"))));

    QVERIFY(link.down());
    WindowId box = 0;
    QVERIFY2(waitUntil([&] { return (box = shownWindow(desktop, zvl->pid(), BoxTitle)) != 0; }, 5000),
             "no message box when the line cannot be written");
    scenario.keepScreenshot(QStringLiteral("full-disk-box"));
    QVERIFY(zvl->isRunning());
    QCOMPARE(readBytes(zvl->logPath()), seed);
    QCOMPARE(readBytes(zvl->tmpPath()), checkpoint);
    const LoggedLines held = parseLog(checkpoint);
    QVERIFY2(held.ok() && held.lines.size() == 1, qPrintable(held.problem));
    QCOMPARE(held.lines[0].comment, QStringLiteral("DFÜ: voll"));

    QVERIFY(desktop.key(box, QStringLiteral("Return")));
    QVERIFY2(waitUntil([&] { return shownWindow(desktop, zvl->pid(), BoxTitle) == 0; }, 5000),
             "the box does not close with Return");
    QVERIFY(QFile::remove(zvl->path(QStringLiteral("filler"))));

    QVERIFY2(link.up(zvl->pid(), QStringLiteral("frei")), qPrintable(link.errorText()));
    QTest::qWait(3000);
    QVERIFY(link.down());
    const int seeded = parseLog(seed).lines.size();
    LoggedLines log;
    QVERIFY(waitUntil(
        [&] {
            log = readLog(zvl->logPath());
            return !log.ok() || log.lines.size() >= seeded + 2;
        },
        5000));
    QVERIFY2(log.ok(), qPrintable(log.problem));
    QVERIFY(readBytes(zvl->logPath()).startsWith(seed));
    QVERIFY(shownWindow(desktop, zvl->pid(), BoxTitle) == 0);

    // The period that met the full disk went in first, whole, with the next line; once.
    QCOMPARE(log.lines.size(), seeded + 2);
    const LoggedLine& full = log.lines[seeded];
    QCOMPARE(full.comment, QStringLiteral("DFÜ: voll"));
    QCOMPARE(full.start, held.lines[0].start);
    QCOMPARE_GE(full.durationSeconds, held.lines[0].durationSeconds);
    QCOMPARE(log.lines.last().comment, QStringLiteral("DFÜ: frei"));
    // The checkpoint goes only after the log took its lines.
    QVERIFY(waitUntil([&] { return !QFile::exists(zvl->tmpPath()); }, 5000));
}

QTEST_GUILESS_MAIN(tst_e2e_fulldisk)
#include "tst_e2e_fulldisk.moc"
