// `cmake --install` into a temporary DESTDIR, and the tree it leaves as a desktop expects it.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

// The result of one external command. exitCode stays at -1 when there is no exit status to go by
// (a program that did not start, ran out of time or crashed), so a comparison with 0 covers those
// cases as well as an ordinary failure.
struct Run
{
    int exitCode = -1;
    QByteArray output; // stdout and stderr
};

// Blocks until the program ends, for at most 120000 ms, which is two minutes. The given
// environment replaces the inherited one entirely, so a caller that wants to add a variable starts
// from a copy of the system environment.
Run run(const QString& program, const QStringList& args,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    // Must be set before start(). With stderr merged into stdout, a caller that demands empty
    // output also catches what a tool prints as a warning.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(120000)) {
        // The second wait lets the killed process end before p is destroyed. What it had printed
        // until then goes into the result, so the failing test can show it.
        p.kill();
        p.waitForFinished();
        return {-1, "did not finish: " + p.readAll()};
    }
    // exitCode() only means something after a normal exit, so a crash is turned into -1 here.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll()};
}

// The keys of the [Desktop Entry] group; localised keys keep their [xx] suffix.
QHash<QString, QString> desktopEntry(const QString& path)
{
    QFile f(path);
    QHash<QString, QString> keys;
    // An unreadable file gives an empty hash. Looking up a key then yields an empty string, and
    // the comparisons in the tests fail on that.
    if (!f.open(QIODevice::ReadOnly)) {
        return keys;
    }
    bool inEntry = false;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Each group header switches the flag on or off, so a Name or Exec in a later group cannot
        // replace the one of the main entry.
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QStringLiteral("[Desktop Entry]");
        } else if (inEntry && line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char('#'))) {
            // Only the first equals sign separates key and value: "Exec=a --b=c" gives the key
            // "Exec" and the value "a --b=c". If a key occurs twice, the later line wins.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
        }
    }
    return keys;
}

// An unset variable reads as an empty string, the same as one set to nothing.
QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

} // namespace

// Qt Test calls initTestCase() first, which installs the build once into m_root; if that fails,
// the tests are not run. The other slots only read the installed tree, so they do not depend on
// each other's order. A slot with a _data partner runs once for each row that partner adds.
class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void everyFileIsInItsPlace_data();
    void everyFileIsInItsPlace();
    void desktopEntriesValidateAndNameTheInstalledProgram_data();
    void desktopEntriesValidateAndNameTheInstalledProgram();
    void iconIsTheProgramsOwnDrawing();
    void programHasNoRunpath();
    void licenceIsThePackagesCopyright();
    void metadataValidatesAndLaunchesTheMenuEntry();
    void metadataIsEnglishWithGermanAndNamesTheLicence();
    void manualPageFormatsWithoutWarnings();

private:
    // A path under the prefix as it lies in the DESTDIR.
    QString installed(const QString& path) const { return m_root.path() + path; }
    QString appId() const { return env("ZVL_APP_ID"); }
    QString menuEntry() const
    {
        return env("ZVL_DATADIR") + QStringLiteral("/applications/") + appId() + QStringLiteral(".desktop");
    }
    QString autostartEntry() const
    {
        return env("ZVL_SYSCONFDIR") + QStringLiteral("/xdg/autostart/") + appId() +
               QStringLiteral(".desktop");
    }
    QString copyright() const { return env("ZVL_DOCDIR") + QStringLiteral("/copyright"); }
    // Unlike the paths above, this one already contains the DESTDIR and must not be passed through
    // installed() again.
    QString metadata() const
    {
        return installed(env("ZVL_DATADIR") + QStringLiteral("/metainfo/") + appId() +
                         QStringLiteral(".metainfo.xml"));
    }
    QString readInstalled(const QString& path) const;
    void requireTool(const QString& tool, const char* package);

    // Deletes the installed tree when the test object is destroyed, so the tree is there for all
    // the tests.
    QTemporaryDir m_root;
};

void TestInstall::initTestCase()
{
    QVERIFY2(!env("ZVL_BUILD_DIR").isEmpty() && !appId().isEmpty(), "run through ctest");
    QVERIFY(m_root.isValid());
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // CMake puts DESTDIR in front of absolute install paths: /usr/bin/zvl ends up as /usr/bin/zvl
    // below the temporary directory. installed() builds the same path by plain joining, which is
    // why the paths given to it start with a slash.
    e.insert(QStringLiteral("DESTDIR"), m_root.path());
    const Run install = run(QStringLiteral("cmake"), {QStringLiteral("--install"), env("ZVL_BUILD_DIR")}, e);
    QVERIFY2(install.exitCode == 0, install.output.constData());
}

// Takes a complete path, so it serves for files of the source tree too. A file that cannot be
// opened reads as an empty string.
QString TestInstall::readInstalled(const QString& path) const
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void TestInstall::requireTool(const QString& tool, const char* package)
{
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
        QSKIP(qPrintable(
            QStringLiteral("%1 is not installed (Debian package %2)").arg(tool, QLatin1String(package))));
    }
}

void TestInstall::everyFileIsInItsPlace_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    QTest::newRow("program") << env("ZVL_BINDIR") + QStringLiteral("/zvl") << true;
    QTest::newRow("menu entry") << menuEntry() << false;
    QTest::newRow("autostart entry") << autostartEntry() << false;
    QTest::newRow("icon") << env("ZVL_DATADIR") + QStringLiteral("/icons/hicolor/scalable/apps/") + appId() +
                                 QStringLiteral(".svg")
                          << false;
    QTest::newRow("metadata") << env("ZVL_DATADIR") + QStringLiteral("/metainfo/") + appId() +
                                     QStringLiteral(".metainfo.xml")
                              << false;
    QTest::newRow("manual page") << env("ZVL_MANDIR") + QStringLiteral("/man1/zvl.1") << false;
    QTest::newRow("licence") << copyright() << false;
}

void TestInstall::everyFileIsInItsPlace()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo file(installed(path));
    QVERIFY2(file.isFile(), qPrintable(path + QStringLiteral(" is not installed")));
    // Compared in both directions: a program without the executable bit fails, and so does a data
    // file that has it.
    QCOMPARE(file.isExecutable(), executable);
}

void TestInstall::desktopEntriesValidateAndNameTheInstalledProgram_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("inMenu");
    QTest::newRow("menu") << menuEntry() << true;
    QTest::newRow("autostart") << autostartEntry() << false;
}

void TestInstall::desktopEntriesValidateAndNameTheInstalledProgram()
{
    QFETCH(QString, path);
    QFETCH(bool, inMenu);
    requireTool(QStringLiteral("desktop-file-validate"), "desktop-file-utils");
    const Run validate = run(QStringLiteral("desktop-file-validate"), {installed(path)});
    // Hints count too: the entry is to be clean, not merely acceptable.
    QVERIFY2(validate.exitCode == 0 && validate.output.isEmpty(), validate.output.constData());

    const QHash<QString, QString> entry = desktopEntry(installed(path));
    // Exec names the final path, without the DESTDIR, and nothing after it, so an added argument
    // would fail here. The next check puts the DESTDIR in front to find the real file.
    QCOMPARE(entry.value(QStringLiteral("Exec")), env("ZVL_BINDIR") + QStringLiteral("/zvl"));
    QVERIFY(QFileInfo(installed(entry.value(QStringLiteral("Exec")))).isExecutable());
    // The autostart entry outlives a removed package (a conffile): the program it names is checked first.
    QCOMPARE(entry.value(QStringLiteral("TryExec")), entry.value(QStringLiteral("Exec")));
    QCOMPARE(entry.value(QStringLiteral("Icon")), appId());
    QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("Zorvel"));
    QVERIFY(entry.value(QStringLiteral("Comment")).contains(QStringLiteral("Online-Zeit")));
    QCOMPARE(entry.value(QStringLiteral("GenericName")), QStringLiteral("Online-Zeit-Logger"));
    // The program's own words, not synonyms of them.
    for (const QString& key :
         {QStringLiteral("Comment"), QStringLiteral("GenericName"), QStringLiteral("Keywords")}) {
        QVERIFY2(!entry.value(key).contains(QStringLiteral("Protokoll")), qPrintable(entry.value(key)));
    }
    if (inMenu) {
        // The list is split so that whole names are compared: "Network;Dialup;" becomes "Network",
        // "Dialup" and an empty last item, which does no harm.
        const QStringList categories = entry.value(QStringLiteral("Categories")).split(QLatin1Char(';'));
        QVERIFY(categories.contains(QStringLiteral("Network")));
        QVERIFY(categories.contains(QStringLiteral("Dialup")));
        // The key has to be absent; even NoDisplay=false would fail.
        QVERIFY(!entry.contains(QStringLiteral("NoDisplay")));
    } else {
        // Started at login, never a second menu item.
        QCOMPARE(entry.value(QStringLiteral("NoDisplay")), QStringLiteral("true"));
    }
}

// Icon=<id> in the hicolor theme, and the same drawing the program shows as its window icon.
void TestInstall::iconIsTheProgramsOwnDrawing()
{
    // The file name comes from the Icon key of the installed menu entry, not from appId(), so the
    // test follows the same link as a desktop does. Without the key the path would end in "/.svg"
    // and opening it would fail.
    const QString icon = installed(env("ZVL_DATADIR") + QStringLiteral("/icons/hicolor/scalable/apps/") +
                                   desktopEntry(installed(menuEntry())).value(QStringLiteral("Icon")) +
                                   QStringLiteral(".svg"));
    QFile installedIcon(icon);
    QFile drawing(env("ZVL_SOURCE_DIR") + QStringLiteral("/resources/MAINICON.svg"));
    QVERIFY2(installedIcon.open(QIODevice::ReadOnly), qPrintable(icon));
    QVERIFY(drawing.open(QIODevice::ReadOnly));
    QCOMPARE(installedIcon.readAll(), drawing.readAll());
}

// An installed program finds its libraries where the system keeps them, not beside itself.
void TestInstall::programHasNoRunpath()
{
    requireTool(QStringLiteral("readelf"), "binutils");
    const Run dynamic = run(QStringLiteral("readelf"),
                            {QStringLiteral("-d"), installed(env("ZVL_BINDIR") + QStringLiteral("/zvl"))});
    // A NEEDED entry proves that readelf really listed the dynamic section. Without this, empty
    // output would pass the check below, which only looks for what must be missing.
    QVERIFY2(dynamic.exitCode == 0 && dynamic.output.contains("(NEEDED)"), dynamic.output.constData());
    // A library search path can be stored under either tag, so both are looked for.
    QVERIFY2(!dynamic.output.contains("(RUNPATH)") && !dynamic.output.contains("(RPATH)"),
             dynamic.output.constData());
}

void TestInstall::licenceIsThePackagesCopyright()
{
    const QString licence = readInstalled(installed(copyright()));
    QCOMPARE(licence, readInstalled(env("ZVL_SOURCE_DIR") + QStringLiteral("/LICENSE")));
    // Two unreadable files would compare equal as empty strings; this check fails in that case.
    QVERIFY(licence.startsWith(QStringLiteral("                    GNU GENERAL PUBLIC LICENSE\n"
                                              "                       Version 3, 29 June 2007\n")));
}

void TestInstall::metadataValidatesAndLaunchesTheMenuEntry()
{
    requireTool(QStringLiteral("appstreamcli"), "appstream");
    const QString path = metadata();
    const Run validate =
        run(QStringLiteral("appstreamcli"),
            {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--pedantic"), path});
    // Pedantic, info and warning findings are looked for by their prefixes, so they fail the test
    // even where the exit code is 0.
    QVERIFY2(validate.exitCode == 0 && !validate.output.contains("P: ") && !validate.output.contains("I: ") &&
                 !validate.output.contains("W: "),
             validate.output.constData());

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(f.readAll());
    QVERIFY(xml.contains(QStringLiteral("<id>%1</id>").arg(appId())));
    // Captures everything up to the closing tag. The captured id has to include the .desktop
    // suffix, because it is used below as the file name.
    const QRegularExpressionMatch launchable =
        QRegularExpression(QStringLiteral("<launchable type=\"desktop-id\">([^<]+)</launchable>")).match(xml);
    QVERIFY(launchable.hasMatch());
    QVERIFY(QFileInfo::exists(
        installed(env("ZVL_DATADIR") + QStringLiteral("/applications/") + launchable.captured(1))));
    QVERIFY2(xml.contains(QStringLiteral("version=\"%1\"").arg(env("ZVL_VERSION"))),
             "the release is not the project version");
}

void TestInstall::metadataIsEnglishWithGermanAndNamesTheLicence()
{
    const QString xml = readInstalled(metadata());
    QVERIFY(xml.contains(QStringLiteral("<project_license>GPL-3.0-or-later</project_license>")));
    QVERIFY(xml.contains(QStringLiteral("<metadata_license>FSFAP</metadata_license>")));
    // Each text once in English, the default, and once in German.
    QCOMPARE(xml.count(QStringLiteral("<summary>")), 1);
    // The two searches do not overlap: "<summary>" closes its bracket at once and so does not
    // match the tag with a language.
    QCOMPARE(xml.count(QStringLiteral("<summary xml:lang=\"de\">")), 1);
    QCOMPARE(xml.count(QStringLiteral("<p>")), xml.count(QStringLiteral("<p xml:lang=\"de\">")));
    QVERIFY(xml.contains(QStringLiteral("Logdatei-Betrachter")));
    QVERIFY(!xml.contains(QStringLiteral("Protokoll")));
    // The date the version's changelog entry gets: the last commit's, in UTC.
    const Run commit =
        run(QStringLiteral("git"), {QStringLiteral("-C"), env("ZVL_SOURCE_DIR"), QStringLiteral("log"),
                                    QStringLiteral("-1"), QStringLiteral("--format=%ct")});
    // Reached when git is missing (-1) as well as when it reports an error. The checks above have
    // already run by then; only the date is left out.
    if (commit.exitCode != 0) {
        QSKIP("the source tree is no git work tree: the release date is the day of the build");
    }
    // The day depends on the zone: 1700000000 is 22:13 on 2023-11-14 in UTC, but already the 15th
    // two hours further east.
    const QString day = QDateTime::fromSecsSinceEpoch(commit.output.trimmed().toLongLong(), QTimeZone::utc())
                            .toString(QStringLiteral("yyyy-MM-dd"));
    QVERIFY2(
        xml.contains(QStringLiteral("<release version=\"%1\" date=\"%2\"/>").arg(env("ZVL_VERSION"), day)),
        qPrintable(day));
}

void TestInstall::manualPageFormatsWithoutWarnings()
{
    requireTool(QStringLiteral("man"), "man-db");
    // Does not use run(), which merges the channels: here stderr must be empty while stdout holds
    // the page.
    QProcess man;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // Fixes the line width, so the layout checks below do not depend on the terminal.
    e.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    man.setProcessEnvironment(e);
    man.start(QStringLiteral("man"),
              {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"),
               QStringLiteral("-l"), installed(env("ZVL_MANDIR") + QStringLiteral("/man1/zvl.1"))});
    QVERIFY(man.waitForFinished(30000));
    const QByteArray warnings = man.readAllStandardError();
    const QString page = QString::fromUtf8(man.readAllStandardOutput());
    QVERIFY2(man.exitCode() == 0 && warnings.isEmpty(), warnings.constData());
    // Where the files are, in both cases.
    QVERIFY(page.contains(QStringLiteral("$XDG_DATA_HOME/zvl/zvl.log")));
    QVERIFY(page.contains(QStringLiteral("$XDG_CONFIG_HOME/zvl/zvl.ini")));
    QVERIFY(page.contains(QStringLiteral("/opt/zvl/zvl.log")));
    // The Statistik settings as the README has them.
    for (const char* key : {"[statistik]", "stat_allowance", "stat_warn_percent", "stat_price_cent"}) {
        QVERIFY2(page.contains(QLatin1String(key)), key);
    }
    QVERIFY(page.contains(QStringLiteral("GNU General Public License")));
    // The page ends with a line break, so the last item is empty and the footer is the one before
    // it, at size - 2. The size is checked before at() uses that index.
    const QStringList lines = page.split(QLatin1Char('\n'));
    // A dated footer, and no line stretched to the margin around a long path: words one space
    // apart, two after a full stop.
    QVERIFY2(lines.size() > 2 && QRegularExpression(QStringLiteral("\\b\\d{4}-\\d{2}-\\d{2}\\b"))
                                     .match(lines.at(lines.size() - 2))
                                     .hasMatch(),
             qPrintable(lines.value(lines.size() - 2)));
    // Leaves out the header, the footer and the empty last item, since header and footer are
    // spaced out on purpose. Of 10 items, mid(1, 7) takes 1 to 7; the footer is 8.
    for (const QString& line : lines.mid(1, lines.size() - 3)) {
        // Trimming removes the indentation first, so only gaps between words count.
        QVERIFY2(!line.trimmed().contains(QStringLiteral("   ")), qPrintable(line));
    }
}

// Needs no display, as it creates only a core application. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
