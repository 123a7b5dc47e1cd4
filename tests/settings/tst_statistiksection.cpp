/*
 * Checks the [statistik] section of the settings file as LiveSettings loads and saves it, next to
 * the [zvl] database section and foreign sections in the same file. Each test works in its own
 * ProgramDir and collects what would be shown to the user in a RecordingMessages. Values are set
 * through saveStatistik() and checked twice: as raw lines and mode of the file, and as read back,
 * often by a second LiveSettings that holds nothing from the save. The last two tests make writing
 * and reading fail and expect an exception, with the values in force unchanged.
 */
#include "core/Errors.h"
#include "settings/DatabaseSection.h"
#include "settings/LiveSettings.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

namespace {

// A failed stat gives 0, so a missing file can't pass a comparison with 0600. The mask drops the
// file type bits: a regular file's 0100600 becomes 0600.
mode_t modeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// The file's lines without the blank ones the writer puts between sections.
QByteArrayList linesOf(const QByteArray& file)
{
    // Text ending in a line feed splits into one empty entry at its end, which goes along with the
    // blank lines. Order and content of the other lines still count in a comparison.
    QByteArrayList lines = file.split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

StatistikSettings allSet()
{
    // In the order of the fields: 1800 minutes (written as 30:00), 90 percent, 1900 thousandths of
    // a cent (written as 1.9) and 10000 megabytes. The fields not given here keep their defaults,
    // which is why saving this set writes no billing period keys.
    return {30 * 60, 90, 1900, 10'000};
}

} // namespace

class TestStatistikSection : public QObject
{
    Q_OBJECT

private slots:
    void withoutAFileNothingIsSet();
    void valuesThatAreNoneAreReportedAndNotSet();
    void savingKeepsEverythingElseOfTheFileAndIsOwnerOnly();
    void databaseSettingsComeBackAsTheyWereSaved();
    void billingPeriodKeysAreWrittenOnlyWhileTheySaySomething();
    void aFileThatCannotBeWrittenKeepsTheSettingsInForce();
    void aFileThatCannotBeReadKeepsTheSettingsInForce();
};

void TestStatistikSection::withoutAFileNothingIsSet()
{
    ProgramDir dir;
    RecordingMessages messages;
    LiveSettings settings(dir.iniPath(), messages);
    settings.loadStatistik();
    QCOMPARE(settings.statistik(), StatistikSettings{});
    // The comparison above would hold for whatever default the struct has; this pins the number
    // itself.
    QCOMPARE(settings.statistik().warnPercent, 80);
    QVERIFY(messages.messages.isEmpty() && messages.errors.isEmpty());
    // Loading alone must not create the file.
    QVERIFY(!QFile::exists(dir.iniPath()));
}

void TestStatistikSection::valuesThatAreNoneAreReportedAndNotSet()
{
    ProgramDir dir;
    writeFile(dir.iniPath(), "[zvl]\nstat_allowance=10:00\n[statistik]\nstat_allowance=30 Stunden\n"
                             "stat_warn_percent=0\nstat_price_cent=1,9 Cent\nstat_volume_mb=10 GB\n");
    RecordingMessages messages;
    LiveSettings settings(dir.iniPath(), messages);
    settings.loadStatistik();
    // Named as the window labels them, the key of the file after it, and what is valid; all in one box.
    QCOMPARE(messages.messages, QStringList{QStringLiteral(
                                    "'30 Stunden' ist kein gültiger Wert für „Monatliches Kontingent“ "
                                    "(stat_allowance); erlaubt sind ganze Stunden:Minuten bis 744:00.\n"
                                    "'0' ist kein gültiger Wert für „Warnen bei“ (stat_warn_percent); "
                                    "erlaubt sind ganze Prozent von 1 bis 100.\n"
                                    "'1,9 Cent' ist kein gültiger Wert für „Preis je angefangene Minute“ "
                                    "(stat_price_cent); erlaubt sind Cent mit bis zu drei "
                                    "Nachkommastellen, etwa 1.9.\n"
                                    "'10 GB' ist kein gültiger Wert für „Monatliches Datenvolumen“ "
                                    "(stat_volume_mb); erlaubt sind ganze Megabyte von 1 bis 1000000000.")});
    // A key of that name in the database section is not ours.
    QCOMPARE(settings.statistik(), StatistikSettings{});
}

void TestStatistikSection::savingKeepsEverythingElseOfTheFileAndIsOwnerOnly()
{
    ProgramDir dir;
    const QByteArray database = "[zvl]\nmysql_server=db.example\nmysql_password=geheim\nmysql_use=1\n";
    writeFile(dir.iniPath(), database + "\n[eigenes]\nschluessel=wert\n");
    // Starts from 0644, so that the 0600 checked below can only come from the save and not from
    // how the file was created.
    QVERIFY(QFile::setPermissions(dir.iniPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                     QFile::ReadOther));
    RecordingMessages messages;
    LiveSettings settings(dir.iniPath(), messages);
    settings.loadStatistik();

    settings.saveStatistik(allSet());
    QCOMPARE(settings.statistik(), allSet());
    // The sections already there keep their order and content; the new one goes to the end.
    QCOMPARE(linesOf(readFile(dir.iniPath())),
             linesOf(database + "[eigenes]\nschluessel=wert\n[statistik]\nstat_allowance=30:00\n"
                                "stat_warn_percent=90\nstat_price_cent=1.9\nstat_volume_mb=10000\n"));
    QCOMPARE(modeOf(dir.iniPath()), mode_t(0600));

    LiveSettings reread(dir.iniPath(), messages);
    reread.loadStatistik();
    QCOMPARE(reread.statistik(), allSet());
    QVERIFY(messages.messages.isEmpty());
}

void TestStatistikSection::billingPeriodKeysAreWrittenOnlyWhileTheySaySomething()
{
    ProgramDir dir;
    RecordingMessages messages;
    LiveSettings config(dir.iniPath(), messages);
    StatistikSettings s = allSet();
    s.cycleDay = 15;
    s.warnPace = true;
    s.usedSince = QDate(2026, 12, 15);
    // Comes out as hours and minutes: 80 is 1:20 in the file.
    s.usedMinutes = 80;
    s.usedMegabytes = 350;
    config.saveStatistik(s);
    QCOMPARE(linesOf(readFile(dir.iniPath())),
             linesOf("[statistik]\nstat_allowance=30:00\nstat_warn_percent=90\nstat_price_cent=1.9\n"
                     "stat_volume_mb=10000\nstat_cycle_day=15\nstat_warn_pace=1\nstat_used_since=2026-12-15\n"
                     "stat_used_time=1:20\nstat_used_mb=350\n"));
    LiveSettings reread(dir.iniPath(), messages);
    reread.loadStatistik();
    QCOMPARE(reread.statistik(), s);

    // Back to the calendar month and nothing used before: the keys go again.
    config.saveStatistik(allSet());
    QCOMPARE(linesOf(readFile(dir.iniPath())),
             linesOf("[statistik]\nstat_allowance=30:00\nstat_warn_percent=90\nstat_price_cent=1.9\n"
                     "stat_volume_mb=10000\n"));

    // 29 is one past the last day allowed. With the other two values that makes three refusals,
    // expected as three lines of a single message.
    writeFile(dir.iniPath(),
              "[statistik]\nstat_cycle_day=29\nstat_warn_pace=ja\nstat_used_since=15.12.2026\n");
    reread.loadStatistik();
    QCOMPARE(messages.messages.size(), 1);
    const QStringList said = messages.messages.first().split(QLatin1Char('\n'));
    QCOMPARE(said.size(), 3);
    QVERIFY(said.first().contains(
        QStringLiteral("„Zeitraum beginnt am“ (stat_cycle_day); erlaubt sind die Tage 1 bis 28.")));
    // This object held the full set from its load above, so a load puts defaults in place of
    // refused or absent keys instead of keeping the older values.
    QCOMPARE(reread.statistik(), StatistikSettings{});
}

// Both write the same file: a save of the one must not change what the other reads back.
void TestStatistikSection::databaseSettingsComeBackAsTheyWereSaved()
{
    ProgramDir dir;
    DatabaseSettings database;
    database.server = QStringLiteral("db.example");
    // Outer spaces, inner quotes and, in the login, quotes around the whole value: a reader that
    // trims or unquotes without the writer having escaped would return something else.
    database.password = QStringLiteral(" geheim \"x\" ");
    database.login = QStringLiteral("\"zitiert\"");
    database.use = true;
    DatabaseSection::save(dir.iniPath(), database);
    RecordingMessages messages;
    LiveSettings settings(dir.iniPath(), messages);
    settings.saveStatistik(allSet());
    // The second save meets a file that already has the section; quoting that grew with each
    // rewrite would show in the values read below.
    settings.saveStatistik(allSet());

    const DatabaseSettings read = DatabaseSection::load(dir.iniPath());
    QCOMPARE(read.password, database.password);
    QCOMPARE(read.login, database.login);
    QCOMPARE(read.server, database.server);
    QVERIFY(read.use);
    // Now the other direction: writing the database section back must leave the statistics as they
    // were.
    DatabaseSection::save(dir.iniPath(), read);
    settings.loadStatistik();
    QCOMPARE(settings.statistik(), allSet());
}

void TestStatistikSection::aFileThatCannotBeWrittenKeepsTheSettingsInForce()
{
    ProgramDir dir;
    // A plain file stands where the path needs a folder, so opening the path fails whatever rights
    // the user running the test has.
    writeFile(dir.file(QStringLiteral("keine-mappe")), "");
    const QString path = dir.file(QStringLiteral("keine-mappe/zvl.ini"));
    RecordingMessages messages;
    LiveSettings settings(path, messages);
    try {
        settings.saveStatistik(allSet());
        QFAIL("saved into a folder that is a file");
    } catch (const ZvlError& e) {
        QCOMPARE(e.text(), QStringLiteral("In %1 kann nicht geschrieben werden").arg(path));
    }
    // Still the defaults: values that did not reach the file must not come into force.
    QCOMPARE(settings.statistik(), StatistikSettings{});
}

void TestStatistikSection::aFileThatCannotBeReadKeepsTheSettingsInForce()
{
    ProgramDir dir;
    RecordingMessages messages;
    LiveSettings settings(dir.iniPath(), messages);
    settings.saveStatistik(allSet());
    QVERIFY(QFile::remove(dir.iniPath()));
    // A folder in the file's place exists but can't be read, unlike an absent file, which loads as
    // defaults without an error.
    QVERIFY(QDir().mkdir(dir.iniPath()));
    QVERIFY_THROWS_EXCEPTION(IoError, settings.loadStatistik());
    QCOMPARE(settings.statistik(), allSet());
}

// Runs with a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestStatistikSection)
#include "tst_statistiksection.moc"
