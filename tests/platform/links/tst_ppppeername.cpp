/*
 * Has PppPeerName::entryName() look for the name of ppp0 in made-up run and proc folders. A data
 * row gives a pid file, a process and the name expected; the test lays both out in a Fixture of
 * its own, so no row sees another's files. The way to be followed goes from the pid file to the
 * process with that pid, and on to its arguments. Where no pid file leads to a process, the
 * interface name is expected. Open descriptors are counted before and after, so a leak fails a row
 * even when its name is right.
 */
#include "platform/links/PppPeerName.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

// A run folder and a proc folder for one case; only ppp0 is asked about.
class Fixture
{
public:
    Fixture()
    {
        // Both folders exist even when a row puts nothing in them: "no pid file" tests a missing
        // file, not a missing folder.
        QDir(m_dir.path()).mkpath(u"run"_s);
        QDir(m_dir.path()).mkpath(u"proc"_s);
    }
    QString runDir() const { return m_dir.path() + u"/run"_s; }
    QString procDir() const { return m_dir.path() + u"/proc"_s; }
    void pidFile(const QString& name, const QByteArray& content) const
    {
        writeFile(runDir() + u'/' + name, content);
    }
    void process(int pid, const QByteArray& cmdline) const
    {
        // Laid out as the kernel does it: process(4242, ...) writes proc/4242/cmdline.
        const QString dir = procDir() + u'/' + QString::number(pid);
        QDir().mkpath(dir);
        writeFile(dir + u"/cmdline"_s, cmdline);
    }
    QString entryName() const { return PppPeerName::entryName(u"ppp0"_s, runDir(), procDir()); }

private:
    QTemporaryDir m_dir;
};

class TestPppPeerName : public QObject
{
    Q_OBJECT

private slots:
    void entryNameComesFromTheOwningPppd_data();
    void entryNameComesFromTheOwningPppd();
    void pidFileThatIsNoRegularFileGivesTheInterfaceName_data();
    void pidFileThatIsNoRegularFileGivesTheInterfaceName();
    void interfaceNameWithControlCharactersIsShownWithoutThem();
};

// Every reading of a pid file closes what it opened, on every way out.
static qsizetype openDescriptors()
{
    // The entries are links, many to pipes or sockets, which QDir lists only with QDir::System.
    // Callers compare two counts, so what the test program itself holds open does not matter.
    return QDir(u"/proc/self/fd"_s).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size();
}

static QByteArray args(std::initializer_list<const char*> list)
{
    QByteArray bytes;
    for (const char* a : list) {
        // A zero byte ends each argument, the last one too, as in /proc: {"pppd", "call"} becomes
        // "pppd\0call\0", 10 bytes. An empty argument adds its zero byte alone.
        bytes += a;
        bytes += '\0';
    }
    return bytes;
}

void TestPppPeerName::entryNameComesFromTheOwningPppd_data()
{
    QTest::addColumn<QString>("pidFileName"); // empty: none
    QTest::addColumn<QByteArray>("pidFileContent");
    QTest::addColumn<int>("processPid"); // 0: no process
    QTest::addColumn<QByteArray>("cmdline");
    QTest::addColumn<QString>("expected");

    const QByteArray callMyisp = args({"/usr/sbin/pppd", "call", "myisp"});
    const QString ifPid = u"ppp0.pid"_s;

    QTest::newRow("call argument") << ifPid << "4242\n"_ba << 4242 << callMyisp << u"myisp"_s;
    QTest::newRow("linkname argument")
        << ifPid << "4242\n"_ba << 4242 << args({"pppd", "/dev/ttyS0", "linkname", "foo"}) << u"foo"_s;
    // linkname stands first here, so the order of the arguments must not decide.
    QTest::newRow("call wins over linkname")
        << ifPid << "4242\n"_ba << 4242 << args({"pppd", "linkname", "foo", "call", "myisp"}) << u"myisp"_s;
    QTest::newRow("neither argument")
        << ifPid << "4242\n"_ba << 4242 << args({"pppd", "/dev/ttyS0", "115200"}) << u"ppp0"_s;
    QTest::newRow("call as last argument")
        << ifPid << "4242\n"_ba << 4242 << args({"pppd", "call"}) << u"ppp0"_s;
    QTest::newRow("call with empty name")
        << ifPid << "4242\n"_ba << 4242 << args({"pppd", "call", ""}) << u"ppp0"_s;
    QTest::newRow("name with line break")
        << ifPid << "4242\n"_ba << 4242 << args({"pppd", "call", "a\nb"}) << u"ppp0"_s;
    // No zero byte follows "myi", so it may be just the beginning of a name and is not shown.
    // args() would have ended it; the _ba literal keeps the zero bytes inside it.
    QTest::newRow("name cut off") << ifPid << "4242\n"_ba << 4242 << "pppd\0call\0myi"_ba << u"ppp0"_s;
    QTest::newRow("empty cmdline") << ifPid << "4242\n"_ba << 4242 << QByteArray() << u"ppp0"_s;
    // The byte 0xfc followed by "l" is not valid UTF-8; read as Windows-1252 it is "ü".
    QTest::newRow("Windows-1252 name")
        << ifPid << "4242\n"_ba << 4242 << args({"pppd", "call", "M\xfcller"}) << u"Müller"_s;
    // 4 MiB of one more argument; the name before it must still be found.
    QTest::newRow("huge cmdline") << ifPid << "4242\n"_ba << 4242
                                  << callMyisp + QByteArray(4 << 20, 'x') + '\0' << u"myisp"_s;
    QTest::newRow("pid without line end") << ifPid << "4242"_ba << 4242 << callMyisp << u"myisp"_s;

    QTest::newRow("no pid file") << QString() << QByteArray() << 4242 << callMyisp << u"ppp0"_s;
    QTest::newRow("another interface's pid file")
        << u"ppp1.pid"_s << "4242\n"_ba << 4242 << callMyisp << u"ppp0"_s;
    QTest::newRow("empty pid file") << ifPid << QByteArray() << 4242 << callMyisp << u"ppp0"_s;
    QTest::newRow("garbage pid") << ifPid << "pppd\n"_ba << 4242 << callMyisp << u"ppp0"_s;
    QTest::newRow("negative pid") << ifPid << "-4242\n"_ba << 4242 << callMyisp << u"ppp0"_s;
    QTest::newRow("pid zero") << ifPid << "0\n"_ba << 4242 << callMyisp << u"ppp0"_s;
    // More than a 32-bit int holds (2147483647): it must not wrap round to some other pid.
    QTest::newRow("pid out of range") << ifPid << "99999999999\n"_ba << 4242 << callMyisp << u"ppp0"_s;
    // The first line alone would be a good pid; the 1 MiB of digits after it makes the file
    // unusable.
    QTest::newRow("huge pid file") << ifPid << "4242\n"_ba + QByteArray(1 << 20, '7') << 4242 << callMyisp
                                   << u"ppp0"_s;
    // Process 4242 exists, but the file names 4243, which has no folder in proc.
    QTest::newRow("dead pid") << ifPid << "4243\n"_ba << 4242 << callMyisp << u"ppp0"_s;

    // A link pid file has the interface in its second line and the link's name in its file name.
    // The arguments of the process still come first.
    QTest::newRow("link pid file, call argument")
        << u"ppp-foo.pid"_s << "4242\nppp0\n"_ba << 4242 << callMyisp << u"myisp"_s;
    QTest::newRow("link pid file, name from the file")
        << u"ppp-foo.pid"_s << "4242\nppp0\n"_ba << 4242 << args({"pppd", "/dev/ttyS0"}) << u"foo"_s;
    QTest::newRow("link pid file of another interface")
        << u"ppp-foo.pid"_s << "4242\nppp1\n"_ba << 4242 << callMyisp << u"ppp0"_s;
    QTest::newRow("link pid file without interface")
        << u"ppp-foo.pid"_s << "4242\n"_ba << 4242 << callMyisp << u"ppp0"_s;
    // With its process gone, the file's own name "foo" does not count either.
    QTest::newRow("stale link pid file")
        << u"ppp-foo.pid"_s << "4243\nppp0\n"_ba << 4242 << callMyisp << u"ppp0"_s;
}

void TestPppPeerName::entryNameComesFromTheOwningPppd()
{
    QFETCH(QString, pidFileName);
    QFETCH(QByteArray, pidFileContent);
    QFETCH(int, processPid);
    QFETCH(QByteArray, cmdline);
    QFETCH(QString, expected);

    Fixture f;
    if (!pidFileName.isEmpty()) {
        f.pidFile(pidFileName, pidFileContent);
    }
    if (processPid != 0) {
        f.process(processPid, cmdline);
    }
    // Taken after the files are written, so that only entryName() lies between the two counts.
    const qsizetype open = openDescriptors();
    QCOMPARE(f.entryName(), expected);
    QCOMPARE(openDescriptors(), open);
}

void TestPppPeerName::pidFileThatIsNoRegularFileGivesTheInterfaceName_data()
{
    QTest::addColumn<QString>("pidFileName");
    QTest::newRow("interface pid file") << u"ppp0.pid"_s;
    QTest::newRow("link pid file") << u"ppp-foo.pid"_s;
}

// A FIFO would block a plain open() for good; a directory cannot be read.
void TestPppPeerName::pidFileThatIsNoRegularFileGivesTheInterfaceName()
{
    QFETCH(QString, pidFileName);
    Fixture f;
    // A process with a good name is there, so "ppp0" can only come from the pid file being
    // refused.
    f.process(4242, args({"pppd", "call", "myisp"}));

    const QString path = f.runDir() + u'/' + pidFileName;
    const qsizetype open = openDescriptors();
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QCOMPARE(f.entryName(), u"ppp0"_s);

    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkdir(path));
    QCOMPARE(f.entryName(), u"ppp0"_s);
    QCOMPARE(openDescriptors(), open);
}

void TestPppPeerName::interfaceNameWithControlCharactersIsShownWithoutThem()
{
    Fixture f;
    // ESC and DEL each become U+FFFD; the printable "[31m" between them stays. With both folders
    // empty, the interface name is what comes back.
    QCOMPARE(PppPeerName::entryName(u"ppp\x1b[31m\x7f"_s, f.runDir(), f.procDir()), u"ppp\ufffd[31m\ufffd"_s);
    QCOMPARE(PppPeerName::entryName(u"ppp-ä"_s, f.runDir(), f.procDir()), u"ppp-ä"_s);
}

QTEST_GUILESS_MAIN(TestPppPeerName)
#include "tst_ppppeername.moc"
