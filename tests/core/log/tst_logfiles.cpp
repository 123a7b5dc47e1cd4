/*
 * Checks the log, its checkpoint and the rescue copy of the checkpoint against real files, reading
 * the bytes back from disk. A test usually builds a ProgramDir, a RecordingMessages and a LogFiles
 * over both, sets up a starting state, makes a call and compares contents, modes or the text of
 * the IoError. Tests that need a full or read-only disk mount a tmpfs: initTestCase() first gets a
 * private mount namespace, init() skips the tests that can do nothing without one, mountTmpfs()
 * notes each mount, and cleanup() detaches them after every test or data row.
 */
#include "core/Errors.h"
#include "core/PosixFile.h"
#include "core/log/LogFiles.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QSet>
#include <QTest>

#include <cerrno>
#include <memory>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

// Ties a mounted folder to a LogFiles for the program path zvl inside it, so the log there is
// zvl.log and the checkpoint zvl.tmp. It does not own the mount: TestLogFiles::cleanup() detaches
// that through m_mounts.
struct SmallDisk
{
    explicit SmallDisk(const QString& path) : folder(path) {}
    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }

    // Members are initialised in the order they are declared. files takes its path from folder,
    // through file(), and is handed messages, so both have to stay above it; placed below, they
    // would be used before they are constructed.
    const QString folder;
    RecordingMessages messages;
    LogFiles files{file(QStringLiteral("zvl")), messages};
};

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills
// the table for the slot of the same name, which then runs once per row, with init() and cleanup()
// around each row. A new test that mounts a disk must check m_canMount itself or be listed in
// init().
class TestLogFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dataFilesLieBesideTheProgram();
    void linesAreAppendedInTheOrderTheyCome();
    void checkpointIsRecovered_data();
    void checkpointIsRecovered();
    void checkpointIsReplacedWhole();
    void undeletableCheckpointIsReportedAndKept();
    void ioErrorsCarryTheirGermanText_data();
    void ioErrorsCarryTheirGermanText();
    void readOnlyFolderRefusesTheLog();
    void fullDiskLeavesNoHalfLine();
    void fullDiskKeepsTheOldCheckpoint();
    void aLastLineWithoutLineEndStaysALineOfItsOwn_data();
    void aLastLineWithoutLineEndStaysALineOfItsOwn();
    void onlyRegularFilesAreOpenedAndErrorsNameThem_data();
    void onlyRegularFilesAreOpenedAndErrorsNameThem();
    void plantedLinksNeverLeadAWriteToTheirTarget_data();
    void plantedLinksNeverLeadAWriteToTheirTarget();
    void temporaryFilesLeftByAKilledProgramGoWithTheNextWrite();
    void aFolderGoneReadOnlyKeepsTheCheckpointInTheRescueFile();

private:
    // A small tmpfs of our own with a program on it; only possible with a private mount namespace
    // (root). Null when the mount fails.
    std::unique_ptr<SmallDisk> mountTmpfs(const QString& options);

    // True only once both steps of initTestCase() have worked; while it is false, m_mountError
    // holds the reason printed by the skipped tests.
    bool m_canMount = false;
    QString m_mountError;
    // The folders mounted at the moment. Its size also numbers the next mount point, and cleanup()
    // unmounts whatever is in it, so a folder goes in only after its mount has succeeded.
    QStringList m_mounts;
};

// A failure here fails no test: it leaves m_canMount false and keeps the reason, so an ordinary
// user can still run the tests that work in plain temporary folders.
void TestLogFiles::initTestCase()
{
    // Gives the process a mount table of its own, which needs administrator rights. The mounts
    // made later then go with the process, even if it dies before cleanup().
    if (::unshare(CLONE_NEWNS) != 0) {
        m_mountError = QStringLiteral("no private mount namespace: %1").arg(qt_error_string(errno));
        return;
    }
    // Where / is mounted shared, a new namespace still passes its mounts on to the one it was
    // copied from. Making the whole tree private stops that; otherwise the small disks would
    // appear in the system's own mount table.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        m_mountError = QStringLiteral("cannot make mounts private: %1").arg(qt_error_string(errno));
        return;
    }
    m_canMount = true;
}

// The tests that need a disk of their own.
void TestLogFiles::init()
{
    // The names are compared as strings with the running slot, so a renamed test has to be renamed
    // here too. readOnlyFolderRefusesTheLog is left out because its first half needs no mount; it
    // looks at m_canMount halfway through.
    static const QSet<QByteArray> onSmallDisk{"fullDiskLeavesNoHalfLine", "fullDiskKeepsTheOldCheckpoint",
                                              "aFolderGoneReadOnlyKeepsTheCheckpointInTheRescueFile"};
    if (!m_canMount && onSmallDisk.contains(QTest::currentTestFunction())) {
        QSKIP(qPrintable(m_mountError));
    }
}

// Also runs after a failed test. MNT_DETACH takes a disk out of the tree at once, even while
// something on it is still in use, and the emptied list makes the next test start again with the
// folder m0.
void TestLogFiles::cleanup()
{
    for (const QString& m : std::as_const(m_mounts)) {
        ::umount2(QFile::encodeName(m).constData(), MNT_DETACH);
    }
    m_mounts.clear();
}

std::unique_ptr<SmallDisk> TestLogFiles::mountTmpfs(const QString& options)
{
    // One parent folder serves the whole run. Being static, it is removed at exit, after cleanup()
    // has detached the disks below it.
    static QTemporaryDir root;
    const QString dir = root.path() + QStringLiteral("/m%1").arg(m_mounts.size());
    // The first disk of each test lands on the same m0 again; mkpath() also succeeds when the
    // folder is already there.
    QDir().mkpath(dir);
    if (::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, options.toLatin1().constData()) !=
        0) {
        return nullptr;
    }
    m_mounts << dir;
    return std::make_unique<SmallDisk>(dir);
}

void TestLogFiles::dataFilesLieBesideTheProgram()
{
    RecordingMessages messages;
    const LogFiles files(QStringLiteral("/opt/zvl/zvl"), messages);
    // Only names are compared, so /opt/zvl need not exist. Each suffix is added to the full
    // program path, which keeps both the folder and the program's name.
    QCOMPARE(files.log_file(), QStringLiteral("/opt/zvl/zvl.log"));
    QCOMPARE(files.tmp_file(), QStringLiteral("/opt/zvl/zvl.tmp"));
    QCOMPARE(files.ini_file(), QStringLiteral("/opt/zvl/zvl.ini"));
}

void TestLogFiles::linesAreAppendedInTheOrderTheyCome()
{
    ProgramDir dir;
    RecordingMessages messages;
    LogFiles files(dir.programPath, messages);

    // Reading the file after each call shows that a line has reached it by the time appendLine()
    // returns, not at some later flush. The text is stored as UTF-8, Ü as the two bytes c3 9c, and
    // the line ends in CR LF on Linux too.
    files.appendLine(QStringLiteral("first;DFÜ: x"));
    QCOMPARE(readFile(dir.logPath()), QByteArray("first;DF\xc3\x9c: x\r\n"));
    files.appendLine(QStringLiteral("second"));
    QCOMPARE(readFile(dir.logPath()), QByteArray("first;DF\xc3\x9c: x\r\nsecond\r\n"));
}

void TestLogFiles::checkpointIsRecovered_data()
{
    // A bare string literal streamed into a row becomes a QString. The QByteArray columns
    // therefore need the type spelled out, or Qt Test stops on a type mismatch.
    QTest::addColumn<bool>("logExists");
    QTest::addColumn<QByteArray>("checkpoint");
    QTest::addColumn<QByteArray>("log");

    QTest::newRow("no log yet: created with the line")
        << false << QByteArray("A;1\r\n") << QByteArray("A;1\r\n");
    QTest::newRow("appended to an existing log")
        << true << QByteArray("A;1\r\n") << QByteArray("old\r\nA;1\r\n");
    // Ended periods the log did not take wait there before the running one's line.
    QTest::newRow("every line, in order")
        << true << QByteArray("A\r\nB\r\nC\r\n") << QByteArray("old\r\nA\r\nB\r\nC\r\n");
    QTest::newRow("a line without line end") << true << QByteArray("A") << QByteArray("old\r\nA\r\n");
    QTest::newRow("LF line ends") << true << QByteArray("A\nB\n") << QByteArray("old\r\nA\r\nB\r\n");
    QTest::newRow("empty lines dropped")
        << true << QByteArray("\r\nA\r\n\r\nB\r\n") << QByteArray("old\r\nA\r\nB\r\n");
    QTest::newRow("empty checkpoint adds no empty line") << true << QByteArray() << QByteArray("old\r\n");
    QTest::newRow("empty checkpoint creates no log") << false << QByteArray() << QByteArray();
}

void TestLogFiles::checkpointIsRecovered()
{
    QFETCH(bool, logExists);
    QFETCH(QByteArray, checkpoint);
    QFETCH(QByteArray, log);

    ProgramDir dir;
    RecordingMessages messages;
    LogFiles files(dir.programPath, messages);
    if (logExists) {
        writeFile(dir.logPath(), "old\r\n");
    }
    writeFile(dir.tmpPath(), checkpoint);

    files.recover_checkpoint();
    QCOMPARE(readFile(dir.logPath()), log);
    // In the last row a missing log is compared with empty bytes, so the contents alone cannot
    // tell "no log" from "an empty log". With no log before and an empty checkpoint this expects
    // false || false: no file may have been created.
    QCOMPARE(QFile::exists(dir.logPath()), logExists || !checkpoint.isEmpty());
    QVERIFY(!files.hasCheckpoint());
    QVERIFY(messages.messages.isEmpty());
}

void TestLogFiles::checkpointIsReplacedWhole()
{
    ProgramDir dir;
    RecordingMessages messages;
    LogFiles files(dir.programPath, messages);

    // The second line is shorter on purpose: written over the first in place without cutting the
    // file, it would leave the tail of the long line behind it. The folder listing then shows that
    // no temporary file is left beside the checkpoint.
    files.writeCheckpointLine(QStringLiteral("a long first checkpoint line"));
    files.writeCheckpointLine(QStringLiteral("short"));
    QCOMPARE(readFile(dir.tmpPath()), QByteArray("short\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"zvl.tmp"});
    QVERIFY(!QFile::exists(dir.logPath()));
}

void TestLogFiles::undeletableCheckpointIsReportedAndKept()
{
    ProgramDir dir;
    RecordingMessages messages;
    LogFiles files(dir.programPath, messages);
    // unlink() refuses a directory, even for root.
    QVERIFY(QDir().mkdir(dir.tmpPath()));

    // The failed removal arrives as a message to the user, not as an exception, and
    // hasCheckpoint() still answers true for what lies at the path.
    files.removeCheckpoint();
    QCOMPARE(messages.messages, QStringList{QStringLiteral("Konnte %1 nicht löschen!").arg(dir.tmpPath())});
    QVERIFY(files.hasCheckpoint());
}

void TestLogFiles::ioErrorsCarryTheirGermanText_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");

    QTest::newRow("ENOENT") << ENOENT << "Datei nicht gefunden";
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << "Ungültiger Dateiname";
    QTest::newRow("EINVAL") << EINVAL << "Ungültiger Dateiname";
    QTest::newRow("EMFILE") << EMFILE << "Zu viele geöffnete Dateien";
    QTest::newRow("ENFILE") << ENFILE << "Zu viele geöffnete Dateien";
    QTest::newRow("EACCES") << EACCES << "Dateizugriff verweigert";
    QTest::newRow("EPERM") << EPERM << "Dateizugriff verweigert";
    QTest::newRow("EROFS") << EROFS << "Dateizugriff verweigert";
    // Not an errno value but a constant from the program's own headers, given its text by the same
    // function.
    QTest::newRow("past the end") << ReadPastEnd << "Versuch hinter dem Dateiende zu lesen";
    QTest::newRow("ENOSPC") << ENOSPC << "Zu wenig Speicherplatz";
    QTest::newRow("EDQUOT") << EDQUOT << "Zu wenig Speicherplatz";
    // A code without a text of its own is shown by its number; on Linux EIO is 5 and EISDIR is 21.
    QTest::newRow("EIO") << EIO << "E/A-Fehler 5";
    QTest::newRow("EISDIR") << EISDIR << "E/A-Fehler 21";
}

void TestLogFiles::ioErrorsCarryTheirGermanText()
{
    QFETCH(int, error);
    QFETCH(QString, text);
    QCOMPARE(ioErrorText(error), text);
}

void TestLogFiles::readOnlyFolderRefusesTheLog()
{
    RecordingMessages messages;
    {
        // This half runs for every user, since a missing folder needs no mount. The expected text
        // shows the form used by the other tests as well: the German reason, a line feed, then the
        // full path of the file.
        LogFiles missing(QStringLiteral("/nonexistent-folder/zvl"), messages);
        try {
            missing.appendLine(QStringLiteral("x"));
            QFAIL("no error for a missing folder");
        } catch (const IoError& e) {
            QCOMPARE(e.text(), QStringLiteral("Datei nicht gefunden\n/nonexistent-folder/zvl.log"));
        }
    }
    if (!m_canMount) {
        QSKIP(qPrintable(m_mountError));
    }
    // A read-only mount refuses root with EROFS, while permission bits on an ordinary folder would
    // not hold root back.
    const auto disk = mountTmpfs(QStringLiteral("ro,size=64k"));
    QVERIFY(disk);
    LogFiles& files = disk->files;
    // Pairs each write with the path its error has to name. The lambdas have different types, so
    // each is wrapped in std::function; only then do both pairs have one type and fit in a braced
    // list.
    for (const auto& [write, path] :
         {std::pair(std::function<void()>([&] { files.appendLine(QStringLiteral("x")); }), files.log_file()),
          std::pair(std::function<void()>([&] { files.writeCheckpointLine(QStringLiteral("x")); }),
                    files.tmp_file())}) {
        try {
            write();
            QFAIL("a read-only folder took the write");
        } catch (const IoError& e) {
            QCOMPARE(e.text(), QStringLiteral("Dateizugriff verweigert\n") + path);
        }
    }
}

void TestLogFiles::fullDiskLeavesNoHalfLine()
{
    // With pages of 4096 bytes, 8k gives this disk two pages: one for the log and one for the
    // filler.
    const auto disk = mountTmpfs(QStringLiteral("size=8k"));
    QVERIFY(disk);
    LogFiles& files = disk->files;
    // The log ends a few bytes short of its page, and a filler takes the only other page, so the
    // next line fits only in part.
    const QByteArray existing = QByteArray(4096 - 12, 'x') + "\r\n";
    writeFile(files.log_file(), existing);
    writeFile(disk->file(QStringLiteral("filler")), QByteArray(4096, 'f'));

    try {
        // The log holds 4084 + 2 = 4086 bytes, which leaves 10 in its page. This line takes 56
        // bytes in UTF-8 plus 2 for the line end, so 10 of the 58 fit and 48 find no page.
        files.appendLine(QStringLiteral("So.;10.04.2005;20:15:02;21:03:40;00:48:38;DFÜ: Provider"));
        QFAIL("a full disk took the line");
    } catch (const IoError& e) {
        QCOMPARE(e.text(), QStringLiteral("Zu wenig Speicherplatz\n") + files.log_file());
    }
    // The bytes that did fit have to be gone again, or the log would end in "So.;10.04." and the
    // next line would run on from there.
    QCOMPARE(readFile(files.log_file()), existing);

    QVERIFY(QFile::remove(disk->file(QStringLiteral("filler"))));
    // The same LogFiles goes on after the error: the next line starts right behind the old end,
    // with neither a gap nor an extra line end.
    files.appendLine(QStringLiteral("next"));
    QCOMPARE(readFile(files.log_file()), existing + "next\r\n");
}

void TestLogFiles::fullDiskKeepsTheOldCheckpoint()
{
    const auto disk = mountTmpfs(QStringLiteral("size=8k"));
    QVERIFY(disk);
    LogFiles& files = disk->files;
    files.writeCheckpointLine(QStringLiteral("the period so far"));
    writeFile(disk->file(QStringLiteral("filler")), QByteArray(4096, 'f'));

    // The old checkpoint holds one page and the filler the other, so the 5000 characters find no
    // room while the old file still exists. The error has to come before the old checkpoint is
    // touched, and the listing shows that the unfinished new one was removed.
    QVERIFY_THROWS_EXCEPTION(IoError, files.writeCheckpointLine(QString(5000, QLatin1Char('y'))));
    QCOMPARE(readFile(files.tmp_file()), QByteArray("the period so far\r\n"));
    QCOMPARE(QDir(disk->folder).entryList(QDir::Files), (QStringList{"filler", "zvl.tmp"}));
}

void TestLogFiles::aLastLineWithoutLineEndStaysALineOfItsOwn_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<bool>("recovered");
    QTest::addColumn<QByteArray>("after");

    const QByteArray line = "Mi.;30.12.2026;10:00:00;10:00:05;00:00:05;manuell";
    // The missing CR LF is supplied before the new line, otherwise "manuell" and "next" would
    // merge into one entry.
    QTest::newRow("saved by an editor") << line << false << line + "\r\nnext\r\n";
    // A lone LF already counts as a line end: nothing is inserted, and the old bytes are not
    // rewritten to CR LF.
    QTest::newRow("LF only") << line + "\n" << false << line + "\nnext\r\n";
    QTest::newRow("recovered checkpoint") << line << true << line + "\r\nnext\r\n";
}

void TestLogFiles::aLastLineWithoutLineEndStaysALineOfItsOwn()
{
    QFETCH(QByteArray, log);
    QFETCH(bool, recovered);
    ProgramDir dir;
    RecordingMessages messages;
    LogFiles files(dir.programPath, messages);
    writeFile(dir.logPath(), log);
    if (recovered) {
        writeFile(dir.tmpPath(), "next\r\n");
        files.recover_checkpoint();
    } else {
        files.appendLine(QStringLiteral("next"));
    }
    // QTEST compares with the column named "after" of the current row, which is why that column is
    // not fetched above.
    QTEST(readFile(dir.logPath()), "after");
}

// A FIFO would block the open for good, /dev/zero would be read without end.
void TestLogFiles::onlyRegularFilesAreOpenedAndErrorsNameThem_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("file");
    // Four kinds for each of the two files make eight rows. The log is tried through appendLine(),
    // which writes, and the checkpoint through recover_checkpoint(), which reads.
    for (const char* kind : {"fifo", "link to a fifo", "link to /dev/zero", "folder"}) {
        QTest::newRow(qPrintable(QStringLiteral("log is a %1").arg(kind))) << kind << "log";
        QTest::newRow(qPrintable(QStringLiteral("checkpoint is a %1").arg(kind))) << kind << "tmp";
    }
}

void TestLogFiles::onlyRegularFilesAreOpenedAndErrorsNameThem()
{
    QFETCH(QString, kind);
    QFETCH(QString, file);
    ProgramDir dir;
    RecordingMessages messages;
    LogFiles files(dir.programPath, messages);
    const QString path = file == QLatin1String("log") ? files.log_file() : files.tmp_file();
    const QByteArray fifo = QFile::encodeName(dir.path() + QStringLiteral("/fifo"));
    // Made for every kind, though only "link to a fifo" points to it. It has a name of its own, so
    // it does not stand in the way of the path under test.
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("link to a fifo")) {
        QVERIFY(QFile::link(QFile::decodeName(fifo), path));
    } else if (kind == QLatin1String("link to /dev/zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        QVERIFY(QDir().mkdir(path));
    }
    // One text for all kinds. A folder too is refused as denied access, not as "E/A-Fehler 21",
    // which ioErrorText() gives for EISDIR.
    const QString refused = QStringLiteral("Dateizugriff verweigert\n") + path;
    try {
        if (file == QLatin1String("log")) {
            files.appendLine(QStringLiteral("x"));
        } else {
            files.recover_checkpoint();
        }
        QFAIL("a special file was taken for a file");
    } catch (const IoError& e) {
        QCOMPARE(e.text(), refused);
    }
}

// Another user who can write the folder plants a link where the program writes: in the file's
// place, or under the name the temporary file once had. The user's own link, in a folder no one
// else can write, leads the write to its target.
void TestLogFiles::plantedLinksNeverLeadAWriteToTheirTarget_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("planted");
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<QString>("folder"); // "shared": 0777; "theirs": 0777 and another user's; else 0700
    QTest::addColumn<bool>("refused");

    const QString shared = QStringLiteral("shared");
    QTest::newRow("log: a link in its place") << "log"
                                              << "zvl.log" << true << shared << true;
    QTest::newRow("new log: a link to a file not there yet") << "log"
                                                             << "zvl.log" << false << shared << true;
    QTest::newRow("checkpoint: a link in its place") << "tmp"
                                                     << "zvl.tmp" << true << shared << true;
    QTest::newRow("checkpoint: a link as its old temporary name") << "tmp"
                                                                  << "zvl.tmp.new" << true << shared << false;
    QTest::newRow("checkpoint recovered: a link in its place") << "recover"
                                                               << "zvl.tmp" << true << shared << true;
    QTest::newRow("settings: a link in its place") << "ini"
                                                   << "zvl.ini" << true << shared << true;
    QTest::newRow("settings: a link as its old temporary name") << "ini"
                                                                << "zvl.ini.new" << true << shared << false;
    QTest::newRow("settings: a dangling link as its old temporary name")
        << "ini"
        << "zvl.ini.new" << false << shared << false;
    QTest::newRow("log: the user's own link in a 0700 folder") << "log"
                                                               << "zvl.log" << true << "own" << false;
    QTest::newRow("new log: the user's own link in a 0700 folder") << "log"
                                                                   << "zvl.log" << false << "own" << false;
    QTest::newRow("settings: the user's own link in a 0700 folder") << "ini"
                                                                    << "zvl.ini" << true << "own" << false;
    QTest::newRow("log: the user's own link in another user's 0777 folder")
        << "log"
        << "zvl.log" << true << "theirs" << true;
}

// Each row ends in one of three ways. Refused: an IoError names the path and the target stays as
// it was. Through: the user's own link is followed and its target written. Otherwise the link only
// has the old temporary name, so the write succeeds at path and the target is untouched.
void TestLogFiles::plantedLinksNeverLeadAWriteToTheirTarget()
{
    QFETCH(QString, write);
    QFETCH(QString, planted);
    QFETCH(bool, targetExists);
    QFETCH(QString, folder);
    QFETCH(bool, refused);
    ProgramDir dir;
    QTemporaryDir theirs;
    RecordingMessages messages;
    LogFiles files(dir.programPath, messages);
    const QByteArray folderPath = QFile::encodeName(dir.path());
    // chmod() is not reduced by the umask, so 0777 really lets others write. The test plants each
    // link itself; what differs between "shared" and "own" is the folder's mode, not the owner of
    // the link.
    QCOMPARE(::chmod(folderPath.constData(), folder == QLatin1String("own") ? 0700 : 0777), 0);
    // Giving the folder away needs root. This row shows that the folder's owner counts as well as
    // its mode.
    if (folder == QLatin1String("theirs") && ::chown(folderPath.constData(), 65534, 65534) != 0) {
        QSKIP("another user's folder needs root");
    }
    const QString target = theirs.filePath(QStringLiteral("theirs"));
    if (targetExists) {
        writeFile(target, "Mo.;their own line\r\n");
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0644), 0);
    }
    QVERIFY(QFile::link(target, dir.file(planted)));
    // Taken after the setup and before the write. For a target that does not exist it records just
    // that, so a file created through a dangling link is noticed too.
    const FileState before = stateOf(target);

    const QString path =
        dir.file(QStringLiteral("zvl.") + (write == QLatin1String("recover") ? "tmp" : write));
    // True when the link sits in the place of the file being written and may be followed. For
    // write "log" and planted "zvl.log" in an "own" folder it is true; for "tmp" and "zvl.tmp.new"
    // the names differ and it is false.
    const bool through = !refused && planted == path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    try {
        if (write == QLatin1String("log")) {
            files.appendLine(QStringLiteral("So.;line"));
        } else if (write == QLatin1String("tmp")) {
            files.writeCheckpointLine(QStringLiteral("So.;line"));
        } else if (write == QLatin1String("recover")) {
            files.recover_checkpoint();
        } else {
            // The settings row calls PosixFile::replace() directly, without LogFiles. OwnerOnly is
            // what leads to the mode 0600 expected further down.
            PosixFile::replace(path, "[zvl]\nmysql_password=geheim\n", PosixFile::Access::OwnerOnly);
        }
        QVERIFY2(!refused, "a write went through a link");
    } catch (const IoError& e) {
        QVERIFY2(refused, qPrintable(e.text()));
        QCOMPARE(e.text(), QStringLiteral("Dateizugriff verweigert\n") + path);
    }
    if (through) {
        // Written where the link leads; the link stays a link.
        QVERIFY(QFileInfo(path).isSymLink());
        // Settings replace the whole target, while a log line is added behind the bytes the target
        // had before, or stands alone if there was no target.
        const QByteArray expected = write == QLatin1String("ini")
                                        ? QByteArray("[zvl]\nmysql_password=geheim\n")
                                    : targetExists ? before.bytes + "So.;line\r\n"
                                                   : QByteArray("So.;line\r\n");
        QCOMPARE(readFile(target), expected);
    } else {
        QVERIFY(stateOf(target) == before);
    }
    if (write == QLatin1String("recover")) {
        QVERIFY(!QFile::exists(dir.logPath())); // their line is not copied where we keep ours
    }
    if (!refused && !through) {
        // The umask can only be read by setting it, so it is put back at once. With a umask of 022
        // a checkpoint is expected as 0666 & ~022 = 0644, and settings stay at 0600.
        const mode_t umask = ::umask(0);
        ::umask(umask);
        const FileState written = stateOf(path);
        QVERIFY(written.exists);
        QCOMPARE(written.mode & 0777, (write == QLatin1String("ini") ? mode_t(0600) : mode_t(0666)) & ~umask);
    }
    // Nothing of ours is left under another name.
    for (const QString& folderOfFiles : {dir.path(), theirs.path()}) {
        // QDir::System is needed to list dangling links and special files. The planted
        // "zvl.tmp.new" does not match the search below, which looks for ".new-" with the hyphen.
        const QStringList left =
            QDir(folderOfFiles).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        for (const QString& name : left) {
            QVERIFY2(!name.contains(QStringLiteral(".new-")), qPrintable(name));
        }
    }
}

// The write clears away leftovers of its own file only. The names planted here all end in twelve
// characters after "new-", so it is owner, file type and base name that decide which of them stay.
void TestLogFiles::temporaryFilesLeftByAKilledProgramGoWithTheNextWrite()
{
    ProgramDir dir;
    RecordingMessages messages;
    LogFiles files(dir.programPath, messages);
    const QString left = dir.file(QStringLiteral("zvl.tmp.new-AbCdEfGhIjKl"));
    writeFile(left, "half a line");
    const QString theirs = dir.file(QStringLiteral("zvl.tmp.new-TheirsTheirs"));
    writeFile(theirs, "theirs");
    // Without root the chown() fails and the file remains ours, so it goes like the first one;
    // foreign carries that into the comparison below.
    const bool foreign = ::chown(QFile::encodeName(theirs).constData(), 65534, 65534) == 0;
    const QString link = dir.file(QStringLiteral("zvl.tmp.new-LinkLinkLink"));
    // The log does not exist, so this link dangles. QFile::exists() would follow it and answer
    // false, hence the check with isSymLink().
    QVERIFY(QFile::link(dir.logPath(), link));
    const QString other = dir.file(QStringLiteral("zvl.ini.new-AbCdEfGhIjKl"));
    writeFile(other, "another file's");

    files.writeCheckpointLine(QStringLiteral("x"));
    QVERIFY(!QFile::exists(left));
    QCOMPARE(QFile::exists(theirs), foreign);
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(QFile::exists(other));
    QCOMPARE(readFile(dir.tmpPath()), QByteArray("x\r\n"));
}

// The checkpoint of a minute ago is stale once its folder turns read-only: what it would hold now
// goes to the rescue file, which the next start takes in its place; a checkpoint written again
// makes the rescue file go.
void TestLogFiles::aFolderGoneReadOnlyKeepsTheCheckpointInTheRescueFile()
{
    const auto disk = mountTmpfs(QStringLiteral("size=1m"));
    QVERIFY(disk);
    QTemporaryDir state;
    const QString rescueFolder = state.filePath(QStringLiteral("zvl"));
    const FileLocations where = FileLocations::beside(disk->file(QStringLiteral("zvl")));
    const RescueFile rescue(rescueFolder, where.dataBase + QStringLiteral(".log"));
    RecordingMessages messages;
    // Not disk->files, which was built without a rescue file. The rescue folder lies outside the
    // small disk, so it stays writable when that disk turns read-only.
    LogFiles files(where, messages, rescue);
    files.writeCheckpointLine(QStringLiteral("Mi.;eins 00:01:01"));
    // Changes the flags of the mounted disk and keeps its files. Turning it read-only fails with
    // EBUSY while a file on it is open for writing, so LogFiles must not hold one open between
    // calls.
    const auto remount = [&](unsigned long flags) {
        return ::mount(nullptr, QFile::encodeName(disk->folder).constData(), nullptr, MS_REMOUNT | flags,
                       nullptr) == 0;
    };
    QVERIFY(remount(MS_RDONLY));
    // The caller still gets the error although the line was saved. The folder keeps the older
    // 00:01:01 and the rescue file has 00:01:16.
    QVERIFY_THROWS_EXCEPTION(IoError, files.writeCheckpointLines({QStringLiteral("Mi.;eins 00:01:16")}));
    QCOMPARE(readFile(files.tmp_file()), QByteArray("Mi.;eins 00:01:01\r\n"));
    QCOMPARE(readFile(rescue.path()), QByteArray("Mi.;eins 00:01:16\r\n"));
    // The test only named the rescue folder, so its mode and the file's come from the code that
    // made them.
    QCOMPARE(stateOf(rescueFolder).mode & 0777, mode_t(0700));
    QCOMPARE(stateOf(rescue.path()).mode & 0777, mode_t(0600));
    // Neither written again: the newest the program had stays in the rescue file.
    QVERIFY_THROWS_EXCEPTION(IoError, files.appendLine(QStringLiteral("Mi.;eins 00:01:20")));
    QVERIFY_THROWS_EXCEPTION(IoError, files.writeCheckpointLines({QStringLiteral("Mi.;eins 00:01:20")}));

    // The next start, the folder writable again.
    QVERIFY(remount(0));
    // A second object has nothing in memory from the first, so it has to find the rescue file on
    // disk.
    LogFiles next(where, messages, rescue);
    QVERIFY(next.hasCheckpoint());
    next.recover_checkpoint();
    // One line only: 00:01:20 has replaced 00:01:16 in the rescue file, and the stale 00:01:01
    // from zvl.tmp is dropped, not added before it.
    QCOMPARE(readFile(next.log_file()), QByteArray("Mi.;eins 00:01:20\r\n"));
    QVERIFY(!QFile::exists(next.tmp_file()));
    QVERIFY(!QFile::exists(rescue.path()));
    QVERIFY(!next.hasCheckpoint());

    // Written to the folder again, the checkpoint is the one: no rescue file stands in for it.
    QVERIFY(remount(MS_RDONLY));
    QVERIFY_THROWS_EXCEPTION(IoError, next.writeCheckpointLine(QStringLiteral("Mi.;zwei 00:01:01")));
    QVERIFY(QFile::exists(rescue.path()));
    QVERIFY(remount(0));
    // Once this newer checkpoint is in the folder, a rescue file left behind would win over it at
    // the next start and bring back 00:01:01.
    next.writeCheckpointLine(QStringLiteral("Mi.;zwei 00:02:02"));
    QVERIFY(!QFile::exists(rescue.path()));
    QVERIFY(messages.messages.isEmpty());
}

// Supplies a main() with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestLogFiles)
#include "tst_logfiles.moc"
