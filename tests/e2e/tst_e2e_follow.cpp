// The log as a user's machine treats it: another program that keeps appending to it while the
// program follows it (measured from the kernel's counts of what the program read), and a memory
// limit below what holding a big log would take.
#include "tests/e2e/Command.h"
#include "tests/e2e/DialUpLink.h"
#include "tests/e2e/LogCheck.h"
#include "tests/e2e/Scenario.h"

#include <QtTest>

#include <unistd.h>

namespace {

// What /proc tells of a process: the bytes it read through read(2) and its CPU time.
struct Usage
{
    qint64 readBytes = 0;
    double cpuSeconds = 0;
};

Usage usageOf(qint64 pid)
{
    Usage usage;
    for (const QByteArray& line : readBytes(QStringLiteral("/proc/%1/io").arg(pid)).split('\n')) {
        if (line.startsWith("rchar:")) {
            usage.readBytes = line.mid(6).trimmed().toLongLong();
        }
    }
    // utime and stime are the 14th and 15th fields, counted after the command's closing parenthesis.
    const QByteArray stat = readBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 12) {
        usage.cpuSeconds =
            double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    return usage;
}

QByteArray seedLog(int lines)
{
    QByteArray log;
    const QDateTime first = QDateTime::currentDateTime().addDays(-lines / 3 - 1);
    for (int i = 0; i < lines; ++i) {
        log += logLine(first.addSecs(qint64(i) * 8 * 3600), 60 + i % 3600, QStringLiteral("DFÜ: Provider"));
    }
    return log;
}

// A volume file of three periods a day, as the program writes it.
QByteArray seedVolume(int lines)
{
    QByteArray volume;
    volume.reserve(qsizetype(lines) * 42);
    const QDate first = QDate::currentDate().addDays(-lines / 3 - 1);
    const char* const starts[] = {";00:15:00;", ";08:15:00;", ";16:15:00;"};
    QByteArray day;
    for (int i = 0; i < lines; ++i) {
        if (i % 3 == 0) {
            day = first.addDays(i / 3).toString(u"dd.MM.yyyy").toLatin1();
        }
        volume += day + starts[i % 3] + QByteArray::number(qint64(i) * 104729 % 900'000'000) + ';' +
                  QByteArray::number(qint64(i) * 7919 % 90'000'000) + "\r\n";
    }
    return volume;
}

} // namespace

class tst_e2e_follow : public QObject
{
    Q_OBJECT

private slots:
    void anAppendingProgramCostsWhatItAppends();
    void aMemoryLimitLeavesThePeriodsLogged();
};

// Another program appends a line every two seconds for a minute: each look finds the log changed
// within the last two seconds, which must cost re-reading its recent tail, never the whole log.
void tst_e2e_follow::anAppendingProgramCostsWhatItAppends()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const QString folder = scenario.programFolder();
    const QByteArray seed = seedLog(300'000);
    QVERIFY(writeBytes(folder + QStringLiteral("/zvl.log"), seed));
    auto zvl = scenario.program(folder);
    QVERIFY2(zvl->start(), zvl->output().constData());
    QVERIFY2(zvl->waitForIcon(), zvl->output().constData());
    QTest::qWait(3 * TickMs);

    const Usage started = usageOf(zvl->pid());
    QTest::qWait(20'000);
    const Usage quiet = usageOf(zvl->pid());

    qint64 appended = 0;
    for (int i = 0; i < 30; ++i) {
        const QByteArray line = logLine(QDateTime::currentDateTime(), 1, QStringLiteral("anderes Programm"));
        QFile log(zvl->logPath());
        QVERIFY(log.open(QIODevice::Append));
        QCOMPARE(log.write(line), line.size());
        log.close();
        appended += line.size();
        QTest::qWait(2000);
    }
    const Usage busy = usageOf(zvl->pid());
    QVERIFY2(zvl->isRunning(), zvl->output().constData());

    const qint64 readQuiet = quiet.readBytes - started.readBytes;
    const qint64 readBusy = busy.readBytes - quiet.readBytes;
    qInfo("log %lld bytes; read before the quiet 20 s %lld bytes, in them %lld, in the 60 s of appends "
          "(%lld bytes appended) %lld",
          qint64(seed.size()), started.readBytes, readQuiet, appended, readBusy);
    const double quietCpu = quiet.cpuSeconds - started.cpuSeconds,
                 busyCpu = busy.cpuSeconds - quiet.cpuSeconds;
    qInfo("CPU: %.3f s in the quiet 20 s (%.3f %% of a core), %.3f s in the 60 s of appends (%.3f %%); "
          "the kernel counts in steps of %.3f s",
          quietCpu, 100 * quietCpu / 20, busyCpu, 100 * busyCpu / 60, 1.0 / double(sysconf(_SC_CLK_TCK)));
    // One whole read at the start; then what a quiet log costs a minute (the link counters, the
    // settings), and for each append the line and the 4 KiB windows on either side of a read, a
    // few times over. A whole read again would be the log's size each time.
    QVERIFY2(started.readBytes < 2 * seed.size(), "the log was read more than once at the start");
    const qint64 quietPerMinute = 3 * readQuiet;
    QVERIFY2(readBusy <= quietPerMinute + 30 * 4 * (2 * 4096 + 200) + 4 * appended,
             qPrintable(QStringLiteral("%1 bytes read while %2 were appended").arg(readBusy).arg(appended)));
    QVERIFY2(zvl->terminate(), "no end on SIGTERM");
}

// Under an address-space limit below what holding a 2M-line log and volume file whole takes, both
// are read in bounded memory: the program neither aborts nor stands still, a period is logged, and a
// SIGTERM during the next one logs that one too.
void tst_e2e_follow::aMemoryLimitLeavesThePeriodsLogged()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const QString folder = scenario.programFolder();
    const QByteArray seed = seedLog(2'000'000);
    QVERIFY(writeBytes(folder + QStringLiteral("/zvl.log"), seed));
    QVERIFY(writeBytes(folder + QStringLiteral("/zvl.vol"), seedVolume(2'000'000)));
    auto zvl = scenario.program(folder);
    QVERIFY2(zvl->start(QStringLiteral("prlimit --pid $$ --as=400000000")), zvl->output().constData());
    QVERIFY2(zvl->waitForIcon(), zvl->output().constData());

    DialUpLink link;
    QVERIFY2(link.up(zvl->pid(), QStringLiteral("Begrenzt")), qPrintable(link.errorText()));
    QTest::qWait(5 * TickMs);
    QVERIFY(link.down());
    LoggedLines log = waitForLinesAfter(zvl->logPath(), seed, 1, 4 * TickMs);
    QVERIFY2(log.ok(), qPrintable(log.problem + QString::fromLocal8Bit(zvl->output())));
    QCOMPARE(log.lines.size(), 1);
    QCOMPARE(log.lines.first().comment, QStringLiteral("DFÜ: Begrenzt"));

    QVERIFY2(link.up(zvl->pid(), QStringLiteral("Begrenzt")), qPrintable(link.errorText()));
    QTest::qWait(3 * TickMs);
    QElapsedTimer ending;
    ending.start();
    QVERIFY2(zvl->terminate(), "no end on SIGTERM under the memory limit");
    qInfo("SIGTERM to exit under the memory limit: %lld ms", ending.elapsed());
    QVERIFY2(zvl->exitedCleanly(), zvl->output().constData());
    log = linesAfter(zvl->logPath(), seed);
    QVERIFY2(log.ok(), qPrintable(log.problem));
    QCOMPARE(log.lines.size(), 2);
    QVERIFY2(!zvl->output().contains("bad_alloc"), zvl->output().constData());
}

QTEST_GUILESS_MAIN(tst_e2e_follow)
#include "tst_e2e_follow.moc"
