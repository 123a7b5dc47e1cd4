/*
 * Checks where the log, its temporary file and the ini file land for a given program path and
 * environment, and how the per-user folders come into being. The path tests hand a made-up
 * environment to FileLocations, so the caller's own HOME plays no part. The folder tests work on a
 * temporary home and read the modes back from the file system. The test of refused folders runs
 * last; as root it moves the whole process into a mount namespace of its own, which a test after
 * it would share.
 */
#include "core/Errors.h"
#include "core/FileLocations.h"
#include "core/log/LogFiles.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Starts from an empty environment and splits at the first '=', so a value may hold more of them
// and "XDG_DATA_HOME=" is set but empty. Each assignment needs its '='.
QProcessEnvironment environment(const QStringList& assignments)
{
    QProcessEnvironment env;
    for (const QString& a : assignments) {
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        env.insert(a.left(eq), a.mid(eq + 1));
    }
    return env;
}

// The mask drops the file type and keeps the permission, set-id and sticky bits. A failed stat
// gives all bits set, which no masked mode can equal, so a missing folder fails the comparison.
mode_t modeOf(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

// The error text of making the per-user folders under `home`, or "made".
QString folderError(const QString& home)
{
    try {
        FileLocations::perUser(environment({QStringLiteral("HOME=") + home})).createFolders();
        return QStringLiteral("made");
    } catch (const IoError& e) {
        return e.text();
    }
}

} // namespace

class TestFileLocations : public QObject
{
    Q_OBJECT

private slots:
    void dataFilesFollowWhereTheProgramRuns_data();
    void dataFilesFollowWhereTheProgramRuns();
    void installedFolderIsRecognisedThroughALink();
    void missingFoldersAreMadeForTheOwnerOnly();
    void folderThatCannotBeMadeGivesTheIoErrorText();
};

void TestFileLocations::dataFilesFollowWhereTheProgramRuns_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QStringList>("folders");

    const QStringList user{QStringLiteral("HOME=/home/anna")};
    QTest::newRow("copy elsewhere: beside itself") << "/opt/zvl/zvl" << user << "/opt/zvl/zvl.log"
                                                   << "/opt/zvl/zvl.ini" << QStringList();
    QTest::newRow("another prefix's bin folder is elsewhere")
        << "/usr/local/bin/zvl" << user << "/usr/local/bin/zvl.log"
        << "/usr/local/bin/zvl.ini" << QStringList();
    QTest::newRow("installed, XDG defaults under HOME")
        << "/usr/bin/zvl" << user << "/home/anna/.local/share/zvl/zvl.log"
        << "/home/anna/.config/zvl/zvl.ini"
        << QStringList{"/home/anna/.local/share/zvl", "/home/anna/.config/zvl"};
    // The trailing slash of /data/anna/ must not show up doubled in the joined path.
    QTest::newRow("installed, XDG folders set")
        << "/usr/bin/zvl"
        << QStringList{"HOME=/home/anna", "XDG_DATA_HOME=/data/anna/", "XDG_CONFIG_HOME=/cfg"}
        << "/data/anna/zvl/zvl.log"
        << "/cfg/zvl/zvl.ini" << QStringList{"/data/anna/zvl", "/cfg/zvl"};
    // An empty value counts as unset, and the relative cfg would depend on the working folder, so
    // both fall back to the defaults under HOME.
    QTest::newRow("installed, empty and relative XDG folders are ignored")
        << "/usr/bin/zvl" << QStringList{"HOME=/home/anna", "XDG_DATA_HOME=", "XDG_CONFIG_HOME=cfg"}
        << "/home/anna/.local/share/zvl/zvl.log"
        << "/home/anna/.config/zvl/zvl.ini"
        << QStringList{"/home/anna/.local/share/zvl", "/home/anna/.config/zvl"};
    // Root is a user like any other: never /usr/bin/zvl.log.
    QTest::newRow("installed, run by root")
        << "/usr/bin/zvl" << QStringList{"HOME=/root"} << "/root/.local/share/zvl/zvl.log"
        << "/root/.config/zvl/zvl.ini" << QStringList{"/root/.local/share/zvl", "/root/.config/zvl"};
}

void TestFileLocations::dataFilesFollowWhereTheProgramRuns()
{
    QFETCH(QString, program);
    QFETCH(QStringList, env);
    QFETCH(QString, log);
    QFETCH(QString, ini);
    QFETCH(QStringList, folders);

    const FileLocations where =
        FileLocations::forProgram(program, QStringLiteral("/usr/bin"), environment(env));
    RecordingMessages messages;
    const LogFiles files(where, messages);
    QCOMPARE(files.log_file(), log);
    QCOMPARE(files.tmp_file(), log.chopped(3) + QStringLiteral("tmp"));
    QCOMPARE(files.ini_file(), ini);
    QCOMPARE(where.folders, folders);
}

// With merged /usr, /bin/zvl and /usr/bin/zvl are the same installed program.
void TestFileLocations::installedFolderIsRecognisedThroughALink()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("usr/bin")));
    // The link's target is relative and resolves against the folder the link lies in, so bin leads
    // to usr/bin under the temporary root.
    QVERIFY(QFile::link(QStringLiteral("usr/bin"), root.filePath(QStringLiteral("bin"))));
    const QProcessEnvironment env = environment({QStringLiteral("HOME=/home/anna")});
    const QString expected = QStringLiteral("/home/anna/.local/share/zvl/zvl");

    // Only the folders exist, not the program file, so the match has to rest on the folder. The
    // trailing slash of bin/ must not matter either.
    QCOMPARE(FileLocations::forProgram(root.filePath(QStringLiteral("usr/bin/zvl")),
                                       root.filePath(QStringLiteral("bin/")), env)
                 .dataBase,
             expected);
    QCOMPARE(FileLocations::forProgram(root.filePath(QStringLiteral("bin/zvl")),
                                       root.filePath(QStringLiteral("usr/bin")), env)
                 .dataBase,
             expected);
}

void TestFileLocations::missingFoldersAreMadeForTheOwnerOnly()
{
    QTemporaryDir home;
    // QTemporaryDir makes its folder 0700; with another mode set here, a change by createFolders
    // would show.
    QVERIFY(::chmod(QFile::encodeName(home.path()).constData(), 0755) == 0);
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".config")));
    QVERIFY(::chmod(QFile::encodeName(home.filePath(QStringLiteral(".config"))).constData(), 0750) == 0);
    const FileLocations where = FileLocations::perUser(environment({QStringLiteral("HOME=") + home.path()}));

    where.createFolders();
    // Folders made on the way, such as .local, get the same 0700 as the last one.
    for (const char* made : {".local", ".local/share", ".local/share/zvl", ".config/zvl"}) {
        QCOMPARE(modeOf(home.filePath(QLatin1String(made))), mode_t(0700));
    }
    QCOMPARE(modeOf(home.filePath(QStringLiteral(".config"))), mode_t(0750));
    QCOMPARE(modeOf(home.path()), mode_t(0755));

    // Made already: a second start finds them, and the files go in.
    where.createFolders();
    RecordingMessages messages;
    LogFiles files(where, messages);
    files.appendLine(QStringLiteral("x"));
    QCOMPARE(readFile(home.filePath(QStringLiteral(".local/share/zvl/zvl.log"))), QByteArray("x\r\n"));
}

void TestFileLocations::folderThatCannotBeMadeGivesTheIoErrorText()
{
    QTemporaryDir home;
    writeFile(home.filePath(QStringLiteral(".config")), "a file where a folder belongs");
    // The text names the part of the path that is in the way, .config, and not the .config/zvl
    // that was wanted.
    QCOMPARE(folderError(home.path()),
             QStringLiteral("Kein Ordner\n") + home.filePath(QStringLiteral(".config")));

    // Root may write any folder, so a read-only file system stands in for one it may not.
    QTemporaryDir readOnly;
    if (::geteuid() == 0) {
        // The order counts: first a namespace of its own, then private propagation from / down,
        // and only then the mount, which could otherwise show in the rest of the system.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", QFile::encodeName(readOnly.path()).constData(), "tmpfs", MS_RDONLY,
                    "size=64k") != 0) {
            QSKIP("root without a private mount namespace cannot be refused a folder");
        }
    } else {
        QVERIFY(::chmod(QFile::encodeName(readOnly.path()).constData(), 0500) == 0);
    }
    // Permission bits and a read-only file system must give the same text, with .local as the
    // first folder that could not be made.
    QCOMPARE(folderError(readOnly.path()),
             QStringLiteral("Dateizugriff verweigert\n") + readOnly.path() + QStringLiteral("/.local"));
    // The mount has to go before readOnly's destructor removes the folder, since a mount point in
    // use cannot be removed.
    if (::geteuid() == 0) {
        ::umount2(QFile::encodeName(readOnly.path()).constData(), MNT_DETACH);
    }
}

QTEST_GUILESS_MAIN(TestFileLocations)
#include "tst_filelocations.moc"
