/*
 * Runs a copy of the built binary as a child process in a scratch folder and checks its exit code,
 * stdout and stderr. Before each test init() lays out program, log, volume file and settings
 * afresh; run() then starts the program in the environment that environment() builds, with a fixed
 * clock and, unless a test gives a bus address, no session bus to reach. So the commands answer
 * from the files by default. The later tests put a status object or a whole second instance on a
 * private bus and check when that one is asked instead. Expected figures come from the fixture
 * constants, so a change to one of them shifts sums, percentages and costs throughout.
 */
#include "core/status/StatusState.h"
#include "platform/status/StatusBusObject.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TestFiles.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <csignal>

namespace {

// The Debian-style path for x86_64. Tests whose figures depend on today's date start with
// REQUIRE_FAKETIME and are skipped where this file is missing.
const QString FakeTimeLibrary = QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1");

// With today fixed at 30.12.2026 this gives 3600 s today, 3600 + 1800 = 5400 s in December and
// 12600 s in total. The comment "=1+1" is there for the CSV report, which must not hand it on as a
// formula.
const QByteArray Log = "Mi.;30.12.2026;10:00:00;11:00:00;1:00:00;DFÜ: Telekom LTE\r\n"
                       "Di.;29.12.2026;10:00:00;10:30:00;0:30:00;=1+1\r\n"
                       "Mo.;30.11.2026;10:00:00;12:00:00;2:00:00;Büro\r\n";
// Belongs to the period of the same date and start time in the log: bytes received, then bytes
// sent. Together they are 55574528 bytes, shown as 55,6 MB. The other periods have no volume line.
const QByteArray Vol = "30.12.2026;10:00:00;52428800;3145728\r\n";
// Chosen so that the 5400 s of December are 75 % of the 7200 s allowed: past the warning share of
// 50 %, but not used up.
const QByteArray Ini =
    "[statistik]\nstat_allowance=2:00\nstat_warn_percent=50\nstat_volume_mb=100\nstat_price_cent=1.9\n";

// The fixture's periods as the log above holds them, with one more from before the 15th.
struct LoggedPeriod
{
    QDate date;
    qint64 seconds;
    QString comment;
    // Received and sent bytes together, unlike the separate fields of the program's JSON; the test
    // adds those two before it compares.
    qint64 received = 0;
};
// Inside the calendar month but before a billing period that begins on the 15th, so it tells the
// two kinds of period apart: 6600 s in December against 5400 s from the 15th.
const QByteArray EarlyLine = "Do.;10.12.2026;09:00:00;09:20:00;0:20:00;Büro\r\n";
// Must be kept in step by hand with Log, Vol and EarlyLine, since the expected sums are worked out
// from this list and not from the files.
const QList<LoggedPeriod> Logged{
    {QDate(2026, 12, 30), 3600, QStringLiteral("DFÜ: Telekom LTE"), 52428800 + 3145728},
    {QDate(2026, 12, 29), 1800, QStringLiteral("=1+1")},
    {QDate(2026, 11, 30), 7200, QStringLiteral("Büro")},
    {QDate(2026, 12, 10), 1200, QStringLiteral("Büro")}};

// Claims the period of 30.12. alone. Its time is 3600 of 5400 s, 66 %, and its volume 55.6 of 60
// MB, 92 %, so a warning under this plan can come from the volume only.
const QByteArray LtePlan = "[tarif Telekom LTE]\ntarif_match=DFÜ: Telekom LTE\nstat_allowance=1:30\n"
                           "stat_volume_mb=60\nstat_cycle_day=15\nstat_price_cent=2.5\n";

// What the periods from `first` to `last` add up to, of the comments given (none: all).
LoggedPeriod sumOf(const QDate& first, const QDate& last, const QStringList& only, const QStringList& without)
{
    LoggedPeriod sum{first, 0, QString()};
    for (const LoggedPeriod& p : Logged) {
        // Both end days count. An empty `only` lets every comment through, while `without` takes
        // out comments even then. From 1.12. to 31.12. without "DFÜ: Telekom LTE" this leaves 1800
        // + 1200 = 3000 s.
        if (p.date >= first && p.date <= last && (only.isEmpty() || only.contains(p.comment)) &&
            !without.contains(p.comment)) {
            sum.seconds += p.seconds;
            sum.received += p.received;
        }
    }
    return sum;
}

// What a folder holds, to show that a refused command changed nothing.
QMap<QString, QByteArray> contentsOf(const QString& folder)
{
    // Sorted by file name, so two snapshots compare equal whatever order the folder is listed in.
    QMap<QString, QByteArray> files;
    for (const QFileInfo& info :
         QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        // A folder gets a fixed marker, as one test puts a folder in the log's place. What lies
        // inside it is not compared.
        files.insert(info.fileName(), info.isFile() ? readFile(info.filePath()) : QByteArray("<folder>"));
    }
    return files;
}

// The fixture's today and month are those of the fixed moment.
#define REQUIRE_FAKETIME()                                                                                   \
    do {                                                                                                     \
        if (!QFile::exists(FakeTimeLibrary)) {                                                               \
            QSKIP("libfaketime is not installed");                                                           \
        }                                                                                                    \
    } while (false)

struct Result
{
    // Stays -1 for a program that crashed or had to be killed, so it cannot be taken for one of
    // the program's own exit codes.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

} // namespace

// `zvl status` and `zvl report` run as the one binary, beside their fixture files.
class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void statusFromTheFilesBesideTheProgram();
    void i3blocksExitsUrgentOnceUsedUp();
    void statusOfTheBillingPeriodAndThePlanChosen_data();
    void statusOfTheBillingPeriodAndThePlanChosen();
    void anUnknownPlanNamesTheKnownOnes();
    void reportOfOnePlan();
    void reportAsCsvAndJson();
    void badInputIsRefusedAndChangesNothing_data();
    void badInputIsRefusedAndChangesNothing();
    void followPrintsALineWhenTheLogChangesAndEndsOnSigterm();
    void followEndsWhenTheReaderIsGone();
    void followAsksTheRunningProgramWhenAPeriodStartsAndEnds();
    void aRunningProgramForAnotherLogIsNotAsked();
    void theRealProgramAnswersWithTheSettingsItRunsWith();

private:
    // An empty busAddress means that no session bus can be reached.
    Result run(const QStringList& args, const QString& busAddress = QString());
    QProcessEnvironment environment(const QString& busAddress) const;

    std::unique_ptr<ProgramDir> m_dir;
};

// Qt Test calls this before each test function and again before each data row, so a test may
// overwrite or remove these files freely.
void TestCommands::init()
{
    m_dir = std::make_unique<ProgramDir>();
    // The program looks for its files beside itself, hence a copy in the folder and not a start
    // from the build tree. QFile::copy does not overwrite, so this also fails if a program is
    // already there.
    QVERIFY(QFile::copy(QStringLiteral(ZVL_BINARY), m_dir->programPath));
    writeFile(m_dir->logPath(), Log);
    writeFile(m_dir->file("zvl.vol"), Vol);
    writeFile(m_dir->iniPath(), Ini);
}

QProcessEnvironment TestCommands::environment(const QString& busAddress) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without an address the variable points at a socket that is not there. Leaving it unset or
    // inherited could lead the program to the session bus of whoever runs the tests, and to an
    // instance running there.
    env.insert("DBUS_SESSION_BUS_ADDRESS",
               busAddress.isEmpty() ? QStringLiteral("unix:path=") + m_dir->file("no-bus") : busAddress);
    // Overrides the other locale variables. Qt 6 writes a warning to stderr when the locale is not
    // UTF-8, and several tests want stderr empty.
    env.insert("LC_ALL", "C.UTF-8");
    // No display to be had: a command that made a window or an icon would abort.
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // A fixed moment for the program alone; Qt's timers keep the real monotonic clock. A program
    // built with AddressSanitizer takes the preload too.
    env.insert("LD_PRELOAD", FakeTimeLibrary);
    // AddressSanitizer otherwise stops the program at start when another library is loaded ahead
    // of its runtime, which the preload above does.
    env.insert("ASAN_OPTIONS", "verify_asan_link_order=0");
    // Given without a leading "@", the moment stands still: the program sees 20:15:02 however long
    // it runs, which makes the forecast an exact number.
    env.insert("FAKETIME", "2026-12-30 20:15:02");
    env.insert("FAKETIME_DONT_FAKE_MONOTONIC", "1");
    return env;
}

// Blocks without running this process's event loop. A test whose own StatusBusObject must answer
// the program therefore cannot use it and drives a QProcess with QTRY_ macros; a separate program
// on the bus can answer meanwhile.
Result TestCommands::run(const QStringList& args, const QString& busAddress)
{
    QProcess p;
    p.setProcessEnvironment(environment(busAddress));
    p.start(m_dir->programPath, args);
    if (!p.waitForFinished(30000)) {
        // The second wait reaps the killed process. Its exit status is then CrashExit, which gives
        // exit code -1 below.
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// Checks the same fixture through each output format. The JSON carries raw seconds and bytes, the
// bar formats the texts and percentages made from them.
void TestCommands::statusFromTheFilesBesideTheProgram()
{
    REQUIRE_FAKETIME();
    const Result r = run({"status", "--format", "json"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    QVERIFY(r.out.endsWith('\n'));
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(json.value("online").toBool(), false);
    QCOMPARE(json.value("today").toInteger(), 3600);
    QCOMPARE(json.value("month").toInteger(), 5400);
    QCOMPARE(json.value("total").toInteger(), 5400 + 7200);
    QCOMPARE(json.value("cycle_received").toInteger(), 52428800);
    QCOMPARE(json.value("allowance_time").toInteger(), 7200);
    // Megabytes are decimal here: 100 MB are 100,000,000 bytes, not 104,857,600.
    QCOMPARE(json.value("allowance_volume").toInteger(), 100'000'000);
    // 20:15:02 on the 30th: 29 days, 20 hours, 15 minutes and 2 seconds of 31 days have passed.
    const qint64 passed = 29 * 86400 + 20 * 3600 + 15 * 60 + 2;
    // The month's 5400 s are stretched from the time passed to the whole month: 5400 * 2678400 /
    // 2578502 is 5609.2, rounded to 5609. A clock that ran on would move this figure.
    QCOMPARE(json.value("forecast_time").toInteger(), qRound64(5400.0 * 31 * 86400 / passed));

    // The value may follow "=" or stand as the next argument; both spellings are used in this
    // test.
    const Result waybar = run({"status", "--format=waybar"});
    const QJsonObject line = QJsonDocument::fromJson(waybar.out).object();
    QCOMPARE(line.value("text").toString(), QStringLiteral("01:00:00"));
    QCOMPARE(line.value("class").toString(), QStringLiteral("warning"));
    // The higher of the two shares: time is 5400 of 7200 s, 75 %, volume 55.6 of 100 MB, 55 %. At
    // 75 % the warning share of 50 % is passed, hence the class above.
    QCOMPARE(line.value("percentage").toInt(), 75);
    QVERIFY(line.value("tooltip").toString().contains(QStringLiteral("Datenvolumen: 55,6 MB von 100,0 MB")));
    QCOMPARE(run({"status", "--format", "polybar"}).out, QByteArray("Heute 01:00:00\n"));
    // i3blocks reads the lines as full text, short text and colour. With no plan section in the
    // settings, the plan "allgemein" shows the same figures as no --plan at all.
    QCOMPARE(run({"status", "--plan", "allgemein", "--format", "i3blocks"}).out,
             QByteArray("Heute 01:00:00\n01:00:00\n#FFAA00\n"));
    QVERIFY(run({"status"}).out.contains("akt. Monat: 01:30:00\n"));
}

// The allowance of 1:30 is exactly the 5400 s of December, so reaching it already counts as used
// up. i3blocks takes exit code 33 as the mark of an urgent block, so this is not a failure.
void TestCommands::i3blocksExitsUrgentOnceUsedUp()
{
    REQUIRE_FAKETIME();
    writeFile(m_dir->iniPath(), "[statistik]\nstat_allowance=1:30\n");
    const Result r = run({"status", "--format", "i3blocks"});
    QCOMPARE(r.exitCode, 33);
    QVERIFY(r.out.endsWith("\n#FF5555\n"));
}

// Each row gives the settings, the days and comments that should count, and the class that
// follows. The rows that set no warning share rely on the default of 80 %.
void TestCommands::statusOfTheBillingPeriodAndThePlanChosen_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("plan"); // the --plan arguments
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QStringList>("only");
    QTest::addColumn<QStringList>("without");
    QTest::addColumn<qint64>("usedBefore"); // seconds
    QTest::addColumn<qint64>("allowance");
    QTest::addColumn<QString>("wantedClass");

    const QDate dec1(2026, 12, 1);
    const QDate dec31(2026, 12, 31);
    const QDate dec15(2026, 12, 15);
    const QDate jan14(2027, 1, 14);
    const QStringList lte{QStringLiteral("DFÜ: Telekom LTE")};
    // December with the line of 10.12. is 6600 of 7200 s, 91 %.
    QTest::newRow("calendar month") << QByteArray("[statistik]\nstat_allowance=2:00\n") << QStringList()
                                    << dec1 << dec31 << QStringList() << QStringList() << qint64(0)
                                    << qint64(7200) << "warning";
    // From the 15th the line of 10.12. drops out: 5400 of 7200 s, 75 %, is below the default
    // share.
    QTest::newRow("cycle day 15") << QByteArray("[statistik]\nstat_allowance=2:00\nstat_cycle_day=15\n")
                                  << QStringList() << dec15 << jan14 << QStringList() << QStringList()
                                  << qint64(0) << qint64(7200) << "idle";
    // 2:00:00 of the 2:30:00 from the 15th at the default share of 80 %, with 0:30:00 used before.
    QTest::newRow("used before in the period in force")
        << QByteArray("[statistik]\nstat_allowance=2:30\nstat_cycle_day=15\nstat_used_since=2026-12-15\n"
                      "stat_used_time=0:30\n")
        << QStringList() << dec15 << jan14 << QStringList() << QStringList() << qint64(1800) << qint64(9000)
        << "warning";
    // The day given begins the period before the one in force, so its 0:30 is not added: 5400 of
    // 9000 s, 60 %.
    QTest::newRow("used before in another period")
        << QByteArray("[statistik]\nstat_allowance=2:30\nstat_cycle_day=15\nstat_used_since=2026-11-15\n"
                      "stat_used_time=0:30\n")
        << QStringList() << dec15 << jan14 << QStringList() << QStringList() << qint64(0) << qint64(9000)
        << "idle";
    // Its volume is 55.6 MB of 60 MB.
    QTest::newRow("Telekom LTE chosen")
        << QByteArray("[statistik]\nstat_allowance=2:00\n") + LtePlan << QStringList{"--plan", "Telekom LTE"}
        << dec15 << jan14 << lte << QStringList() << qint64(0) << qint64(5400) << "warning";
    // The general plan leaves out what another plan claims and keeps its own calendar month: 1800
    // + 1200 = 3000 of 7200 s, 41 %.
    QTest::newRow("general beside Telekom LTE")
        << QByteArray("[statistik]\nstat_allowance=2:00\n") + LtePlan << QStringList{"--plan=allgemein"}
        << dec1 << dec31 << QStringList() << lte << qint64(0) << qint64(7200) << "idle";
}

// Works out the expected sum from Logged and compares it with the program's JSON, then derives the
// waybar percentage from the same figures.
void TestCommands::statusOfTheBillingPeriodAndThePlanChosen()
{
    REQUIRE_FAKETIME();
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, plan);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QStringList, only);
    QFETCH(QStringList, without);
    QFETCH(qint64, usedBefore);
    QFETCH(qint64, allowance);
    QFETCH(QString, wantedClass);
    // The line is added after one from November, so the log is out of date order and the period's
    // sum must not rely on the order of lines.
    writeFile(m_dir->logPath(), Log + EarlyLine);
    writeFile(m_dir->iniPath(), ini);
    const LoggedPeriod sum = sumOf(first, last, only, without);

    const Result r = run(QStringList{"status", "--format", "json"} + plan);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(json.value("cycle_start").toString(), first.toString(Qt::ISODate));
    QCOMPARE(json.value("cycle_end").toString(), last.toString(Qt::ISODate));
    QCOMPARE(json.value("cycle_time").toInteger(), sum.seconds + usedBefore);
    QCOMPARE(json.value("used_before_time").toInteger(), usedBefore);
    // A field that is null or absent reads as 0 here, so this also holds for a plan whose periods
    // have no volume.
    QCOMPARE(json.value("cycle_received").toInteger() + json.value("cycle_sent").toInteger(), sum.received);
    QCOMPARE(json.value("allowance_time").toInteger(), allowance);
    // The month clock stays the calendar month's, every comment counted.
    QCOMPARE(json.value("month").toInteger(), 3600 + 1800 + 1200);

    const Result waybar = run(QStringList{"status", "--format", "waybar"} + plan);
    const QJsonObject line = QJsonDocument::fromJson(waybar.out).object();
    QCOMPARE(line.value("class").toString(), wantedClass);
    // Whole percents, cut and not rounded: 6600 * 100 / 7200 is 91.
    const qint64 timeShare = std::min<qint64>(100, (sum.seconds + usedBefore) * 100 / allowance);
    // Without a volume allowance the field is null. The check keeps this line from dividing by
    // zero and leaves the time share to decide.
    const qint64 volumeShare = json.value("allowance_volume").isNull()
                                   ? 0
                                   : sum.received * 100 / json.value("allowance_volume").toInteger();
    QCOMPARE(line.value("percentage").toInteger(), std::min<qint64>(100, std::max(timeShare, volumeShare)));
}

// Both commands must refuse the name with exit code 2 and list the names that would do,
// "allgemein" first and then the plans of the settings file. No figure depends on the date, so the
// fixed clock is not required.
void TestCommands::anUnknownPlanNamesTheKnownOnes()
{
    writeFile(m_dir->iniPath(), Ini + LtePlan);
    const auto before = contentsOf(m_dir->path());
    for (const QString& command : {QStringLiteral("status"), QStringLiteral("report")}) {
        const Result r = run({command, "--plan", "Telekom 5G"});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains("Unbekannter Tarif „Telekom 5G“ (bekannt: allgemein, Telekom LTE)."),
                 r.err.constData());
    }
    QCOMPARE(contentsOf(m_dir->path()), before);
}

void TestCommands::reportOfOnePlan()
{
    writeFile(m_dir->iniPath(), Ini + LtePlan);
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding. It must
    // stay a literal of its own: a hex escape takes in each hex digit that follows, so joined to
    // "Datum" it would swallow the "Da".
    const QByteArray header = "\xEF\xBB\xBF"
                              "Datum;Startzeit;Stoppzeit;Dauer (Sekunden);Dauer;Angefangene Minuten;"
                              "Empfangen (Bytes);Gesendet (Bytes);Kosten (€);Kommentar\r\n";
    // 60 begun minutes at the plan's 2.5 cent.
    const Result lte = run({"report", "--plan", "Telekom LTE"});
    QCOMPARE(lte.exitCode, 0);
    // 60 * 2.5 cent are 150 cent, written 1,50 with a decimal comma; the fields are parted by
    // semicolons.
    QCOMPARE(lte.out,
             header +
                 "30.12.2026;10:00:00;11:00:00;3600;1:00:00;60;52428800;3145728;1,50;DFÜ: Telekom LTE\r\n");
    // The general plan: what no plan claims, at its 1.9 cent.
    const Result general = run({"report", "--plan", "allgemein", "--from", "2026-12-01"});
    QCOMPARE(general.exitCode, 0);
    // 30 * 1.9 cent are 57 cent. The period has no volume line, so both byte fields stay empty
    // instead of showing 0. The apostrophe before "=1+1" keeps a spreadsheet from taking the
    // comment as a formula.
    QCOMPARE(general.out, header + "29.12.2026;10:00:00;10:30:00;1800;0:30:00;30;;;0,57;'=1+1\r\n");
    // Without --plan every period, at the general price.
    QCOMPARE(run({"report", "--from", "2026-12-30"}).out,
             header +
                 "30.12.2026;10:00:00;11:00:00;3600;1:00:00;60;52428800;3145728;1,14;DFÜ: Telekom LTE\r\n");
}

// Checks the single periods as CSV and the sums by month as JSON. The CSV keeps the log's order,
// newest first here.
void TestCommands::reportAsCsvAndJson()
{
    const Result csv = run({"report", "--from", "2026-12-01", "--to", "2026-12-31"});
    QCOMPARE(csv.exitCode, 0);
    QCOMPARE(
        csv.out,
        QByteArray("\xEF\xBB\xBF"
                   "Datum;Startzeit;Stoppzeit;Dauer (Sekunden);Dauer;Angefangene Minuten;"
                   "Empfangen (Bytes);Gesendet (Bytes);Kosten (€);Kommentar\r\n"
                   "30.12.2026;10:00:00;11:00:00;3600;1:00:00;60;52428800;3145728;1,14;DFÜ: Telekom LTE\r\n"
                   "29.12.2026;10:00:00;10:30:00;1800;0:30:00;30;;;0,57;'=1+1\r\n"));
    const Result json = run({"report", "--by", "month", "--format", "json"});
    QCOMPARE(json.exitCode, 0);
    const QJsonObject report = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(report.value("version").toInt(), 1);
    // One entry each for November and December, the earlier first; so index 1 is December with
    // 3600 + 1800 s.
    QCOMPARE(report.value("periods").toArray().size(), 2);
    const QJsonObject december = report.value("periods").toArray().at(1).toObject();
    QCOMPARE(december.value("seconds").toInteger(), 5400);
    QCOMPARE(december.value("date").toString(), QStringLiteral("2026-12"));
}

// The message is a part of stderr that must appear, so a row may give just the telling piece of
// it.
void TestCommands::badInputIsRefusedAndChangesNothing_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("logAFolder");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such day") << QStringList{"report", "--from", "2026-02-30"} << false
                                 << "„2026-02-30“ ist kein gültiges Datum (JJJJ-MM-TT).";
    QTest::newRow("not a date") << QStringList{"report", "--to=30.12.2026"} << false
                                << "„30.12.2026“ ist kein gültiges Datum";
    QTest::newRow("from after to") << QStringList{"report", "--from", "2026-12-31", "--to", "2026-12-01"}
                                   << false << "--from (2026-12-31) liegt nach --to (2026-12-01).";
    QTest::newRow("unknown report format") << QStringList{"report", "--format", "xlsx"} << false
                                           << "Das Format „xlsx“ ist unbekannt (möglich: csv, json).";
    QTest::newRow("unknown status format")
        << QStringList{"status", "--format", "xml"} << false << "Das Format „xml“ ist unbekannt";
    QTest::newRow("unknown grouping")
        << QStringList{"report", "--by", "week"} << false << "Die Gruppierung „week“ ist unbekannt";
    QTest::newRow("unknown option") << QStringList{"status", "--colour"} << false
                                    << "Unbekannte Option: --colour";
    QTest::newRow("value missing") << QStringList{"status", "--format"} << false
                                   << "Die Option --format braucht einen Wert.";
    QTest::newRow("value on a switch")
        << QStringList{"status", "--follow=yes"} << false << "Die Option --follow nimmt keinen Wert.";
    QTest::newRow("stray argument") << QStringList{"report", "2026"} << false
                                    << "Unerwartetes Argument: 2026";
    QTest::newRow("unknown plan") << QStringList{"status", "--plan", "Tarif XL"} << false
                                  << "Unbekannter Tarif „Tarif XL“";
    // A folder at the log's path makes reading fail whatever rights the user has; taking away read
    // permission would not stop root.
    QTest::newRow("unreadable log for status")
        << QStringList{"status", "--format", "json"} << true << "zvl.log";
    QTest::newRow("unreadable log for report") << QStringList{"report"} << true << "zvl.log";
}

// A refusal means exit code 2, nothing on stdout, a message that begins with "zvl: ", and a folder
// left as it was.
void TestCommands::badInputIsRefusedAndChangesNothing()
{
    QFETCH(QStringList, args);
    QFETCH(bool, logAFolder);
    QFETCH(QString, message);
    if (logAFolder) {
        QVERIFY(QFile::remove(m_dir->logPath()));
        QVERIFY(QDir().mkdir(m_dir->logPath()));
    }
    // Taken after the log was swapped for a folder, so that the swap does not count as a change
    // made by the program.
    const auto before = contentsOf(m_dir->path());
    const Result r = run(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    QVERIFY(r.err.startsWith("zvl: "));
    QCOMPARE(contentsOf(m_dir->path()), before);
}

// Follows the files with no bus to reach: one line at the start, none while nothing changes, one
// after the log has grown.
void TestCommands::followPrintsALineWhenTheLogChangesAndEndsOnSigterm()
{
    REQUIRE_FAKETIME();
    QProcess p;
    p.setProcessEnvironment(environment({}));
    p.start(m_dir->programPath, {"status", "--follow", "--format", "json"});
    QVERIFY(p.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(p.canReadLine(), 10000);
    const QJsonObject first = QJsonDocument::fromJson(p.readLine()).object();
    QCOMPARE(first.value("today").toInteger(), 3600);
    // Nothing changes: no line.
    QTest::qWait(2500);
    // qWait ran the event loop, so a line sent meanwhile would have arrived by now.
    QVERIFY(!p.canReadLine());
    QFile log(m_dir->logPath());
    QVERIFY(log.open(QIODevice::Append));
    log.write("Mi.;30.12.2026;12:00:00;12:01:00;0:01:00;\r\n");
    // Closing flushes the line to disk; until then the program may see nothing of it.
    log.close();
    QTRY_VERIFY_WITH_TIMEOUT(p.canReadLine(), 10000);
    const QJsonObject second = QJsonDocument::fromJson(p.readLine()).object();
    // The 3600 s from before and the new minute.
    QCOMPARE(second.value("today").toInteger(), 3660);
    ::kill(pid_t(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(10000));
    // A process that SIGTERM simply kills is reported as CrashExit. NormalExit with code 0 shows
    // that the program caught the signal and left by itself.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(p.readAllStandardError().isEmpty(), "no message on a clean end");
}

void TestCommands::followEndsWhenTheReaderIsGone()
{
    QProcess shell;
    shell.setProcessEnvironment(environment({}));
    // head leaves after the first line; with nothing changing, no further write would notice.
    shell.start(
        "sh",
        {"-c", QStringLiteral("'%1' status --follow --format waybar | head -n 1").arg(m_dir->programPath)});
    // The shell ends once both sides of the pipe have, so the wait is the real test: a program
    // that failed to notice the closed pipe would let it run out. The exit code below is that of
    // head, the last command.
    QVERIFY(shell.waitForFinished(20000));
    QCOMPARE(shell.exitCode(), 0);
    QVERIFY(QJsonDocument::fromJson(shell.readAllStandardOutput()).isObject());
}

// Puts a status object for the same log on a private bus and lets the program follow it. Lines
// must appear on changes of that object while the files stay as they are.
void TestCommands::followAsksTheRunningProgramWhenAPeriodStartsAndEnds()
{
    PrivateBus bus;
    if (!bus.unavailableReason().isEmpty()) {
        QSKIP(qPrintable(bus.unavailableReason()));
    }
    QString shown;
    StatusBusObject object(bus.connect("program"), m_dir->logPath(), [&shown](const QString& name) {
        shown = name;
        return name == QLatin1String("main");
    });
    QVERIFY(object.registered());
    StatusState state;
    // The files would give 3600, so a 42 in the output can only have come over the bus.
    state.today = 42;
    object.setStatus(state);

    QProcess p;
    p.setProcessEnvironment(environment(bus.address()));
    p.start(m_dir->programPath, {"status", "--follow", "--format", "json"});
    // The object answers from this process's event loop. QTRY_ keeps that loop running, where a
    // blocking wait would leave the program without a reply.
    QTRY_VERIFY_WITH_TIMEOUT(p.canReadLine(), 10000);
    QCOMPARE(QJsonDocument::fromJson(p.readLine()).object().value("today").toInteger(), 42);

    state.online = true;
    state.comment = QStringLiteral("DFÜ: Telekom LTE");
    state.elapsed = 5;
    // Received and sent bytes; the first comes back as period_received.
    state.period = {1000, 200};
    object.setStatus(state);
    QTRY_VERIFY_WITH_TIMEOUT(p.canReadLine(), 10000);
    const QJsonObject online = QJsonDocument::fromJson(p.readLine()).object();
    QCOMPARE(online.value("online").toBool(), true);
    QCOMPARE(online.value("comment").toString(), QStringLiteral("DFÜ: Telekom LTE"));
    QCOMPARE(online.value("period_received").toInteger(), 1000);

    state.online = false;
    // An unset comment becomes null in the JSON, not an empty string.
    state.comment.reset();
    object.setStatus(state);
    QTRY_VERIFY_WITH_TIMEOUT(p.canReadLine(), 10000);
    const QJsonObject ended = QJsonDocument::fromJson(p.readLine()).object();
    QCOMPARE(ended.value("online").toBool(), false);
    QVERIFY(ended.value("comment").isNull());
    p.terminate();
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);

    // The window method hands its name on.
    QDBusMessage call = QDBusMessage::createMethodCall("org.example.zorvel", "/org/example/zorvel",
                                                       "org.example.zorvel.Status", "ShowWindow");
    call << QStringLiteral("main");
    QDBusConnection client = bus.connect("window-client");
    // Sent without blocking, because the object that must reply lives in this same thread: a
    // blocking call would wait for an answer that only this loop can send.
    QDBusPendingCall pending = client.asyncCall(call);
    QTRY_VERIFY(pending.isFinished());
    // The reply is what the callback given to StatusBusObject returned, true for "main".
    QCOMPARE(pending.reply().arguments().value(0).toBool(), true);
    QCOMPARE(shown, QStringLiteral("main"));
}

void TestCommands::aRunningProgramForAnotherLogIsNotAsked()
{
    PrivateBus bus;
    if (!bus.unavailableReason().isEmpty()) {
        QSKIP(qPrintable(bus.unavailableReason()));
    }
    // Same bus, but the object speaks for other.log. The command must notice that it belongs to
    // another log and read its own files.
    StatusBusObject object(bus.connect("other-program"), m_dir->file("other.log"), {});
    StatusState state;
    state.today = 42;
    object.setStatus(state);
    QProcess p;
    p.setProcessEnvironment(environment(bus.address()));
    p.start(m_dir->programPath, {"status", "--format", "json"});
    // The bus object answers from this process's loop.
    QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 20000);
    // The figure of the files, not the 42 offered on the bus.
    QCOMPARE(QJsonDocument::fromJson(p.readAllStandardOutput()).object().value("today").toInteger(), 3600);
}

// Starts the program itself on a private bus, then changes the settings file under it. Each value
// asked for differs between the old and the new file, so it shows which side answered.
void TestCommands::theRealProgramAnswersWithTheSettingsItRunsWith()
{
    PrivateBus bus;
    if (!bus.unavailableReason().isEmpty()) {
        QSKIP(qPrintable(bus.unavailableReason()));
    }
    QProcess program;
    QProcessEnvironment env = environment(bus.address());
    // Replaces the xcb of environment(): this instance does make its windows and needs a platform
    // that works without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Keeps the instance away from the machine's system bus and the services on it.
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", QStringLiteral("unix:path=") + m_dir->file("no-system-bus"));
    env.remove("LD_PRELOAD");
    // Must be written before the start, as the program reads its settings then.
    writeFile(m_dir->iniPath(), Ini + LtePlan);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(m_dir->programPath, {});
    QVERIFY(program.waitForStarted());
    // A failing QVERIFY or QCOMPARE returns from the function at once; the guard ends the program
    // on that path too. On a program that has already ended both calls do nothing.
    const auto stop = qScopeGuard([&program] {
        program.terminate();
        program.waitForFinished(10000);
    });
    QDBusConnection client = bus.connect("real-client");
    // The start of the process is not enough: until the name is on the bus, a command would answer
    // from the files.
    QTRY_VERIFY_WITH_TIMEOUT(client.interface()->isServiceRegistered("org.example.zorvel").value(), 20000);
    // The program keeps the settings it loaded; the files now say otherwise.
    writeFile(m_dir->iniPath(), "[statistik]\nstat_allowance=5:00\n");
    const Result fromProgram = run({"status", "--format", "json"}, bus.address());
    QCOMPARE(fromProgram.exitCode, 0);
    const QJsonObject json = QJsonDocument::fromJson(fromProgram.out).object();
    // 2:00 as loaded at the start. The file now says 5:00, which would be 18000.
    QCOMPARE(json.value("allowance_time").toInteger(), 7200);
    QCOMPARE(json.value("allowance_volume").toInteger(), 100'000'000);
    QCOMPARE(json.value("online").toBool(), false);
    QCOMPARE(json.value("total").toInteger(), 5400 + 7200);
    // Its plans too (the program runs on the real clock: no figures of a date here).
    const QJsonObject lte =
        QJsonDocument::fromJson(
            run({"status", "--format", "json", "--plan", "Telekom LTE"}, bus.address()).out)
            .object();
    // 1:30 of the plan's section. The settings file no longer has that section, so the plan can
    // only come from the running program.
    QCOMPARE(lte.value("allowance_time").toInteger(), 5400);
    QCOMPARE(lte.value("plan").toString(), QStringLiteral("Telekom LTE"));
    // The general plan and Telekom LTE.
    QCOMPARE(lte.value("plans").toArray().size(), 2);
    QCOMPARE(run({"status", "--plan", "Telekom 5G"}, bus.address()).exitCode, 2);
    // Without it, the files answer.
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
    // The name may outlast the process for a moment; asking earlier could still go to the program
    // that has just ended.
    QTRY_VERIFY_WITH_TIMEOUT(!client.interface()->isServiceRegistered("org.example.zorvel").value(), 10000);
    const QJsonObject files =
        QJsonDocument::fromJson(run({"status", "--format", "json"}, bus.address()).out).object();
    QCOMPARE(files.value("allowance_time").toInteger(), 18000);
}

// Runs on a QCoreApplication: an event loop for QProcess and D-Bus, with no display needed.
QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
