#include "platform/links/InterfaceCounters.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The counters as sysfs holds them, from a fixture tree in place of /sys.
class TestInterfaceCounters : public QObject
{
    Q_OBJECT

private slots:
    void countersAreReadOrNothing_data();
    void countersAreReadOrNothing();
    void keptFilesAreReadAnewAndAnInterfaceForgottenIsOpenedAnew();
};

void TestInterfaceCounters::countersAreReadOrNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("rx");
    QTest::addColumn<QByteArray>("tx");
    QTest::addColumn<bool>("read");

    QTest::newRow("both counters") << "ppp0" << QByteArray("52428800\n") << QByteArray("3145728\n") << true;
    QTest::newRow("past 32 bits") << "wwan0" << QByteArray("18446744073709551\n") << QByteArray("0\n")
                                  << true;
    QTest::newRow("sent missing") << "ppp0" << QByteArray("1\n") << QByteArray() << false;
    QTest::newRow("no number") << "ppp0" << QByteArray("viel\n") << QByteArray("1\n") << false;
    QTest::newRow("empty") << "ppp0" << QByteArray("") << QByteArray("1\n") << false;
    // A name from NetworkManager must not lead out of the interface's own folder.
    QTest::newRow("a name with a slash") << "../net/ppp0" << QByteArray("1\n") << QByteArray("1\n") << false;
    QTest::newRow("a name that is the parent") << ".." << QByteArray("1\n") << QByteArray("1\n") << false;
}

void TestInterfaceCounters::countersAreReadOrNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, rx);
    QFETCH(QByteArray, tx);
    QFETCH(bool, read);

    ProgramDir sys;
    // Where the name leads, with or without its tricks: the files are there.
    const QString folder = QDir::cleanPath(sys.path() + u"/class/net/"_s + name + u"/statistics"_s);
    QVERIFY(QDir().mkpath(folder));
    if (!rx.isNull()) {
        writeFile(folder + u"/rx_bytes"_s, rx);
    }
    if (!tx.isNull()) {
        writeFile(folder + u"/tx_bytes"_s, tx);
    }
    const std::optional<ByteCounters> counters = InterfaceCounters(sys.path()).read(name);
    QCOMPARE(counters.has_value(), read);
    if (read) {
        QCOMPARE(counters->received, rx.trimmed().toULongLong());
        QCOMPARE(counters->sent, tx.trimmed().toULongLong());
    }
}

void TestInterfaceCounters::keptFilesAreReadAnewAndAnInterfaceForgottenIsOpenedAnew()
{
    ProgramDir sys;
    const QString folder = sys.path() + u"/class/net/ppp0/statistics"_s;
    const auto make = [&folder](const QByteArray& rx, const QByteArray& tx) {
        QVERIFY(QDir().mkpath(folder));
        writeFile(folder + u"/rx_bytes"_s, rx);
        writeFile(folder + u"/tx_bytes"_s, tx);
    };
    make("1\n", "2\n");
    InterfaceCounters counters(sys.path());
    QCOMPARE(counters.read(u"ppp0"_s), (ByteCounters{1, 2}));
    // Each read is from the start of the files as they are now.
    make("1000\n", "20\n");
    QCOMPARE(counters.read(u"ppp0"_s), (ByteCounters{1000, 20}));
    QCOMPARE(counters.read(u"ppp0"_s), (ByteCounters{1000, 20}));
    // Made anew under the same name, as the kernel announces: its own files are read.
    QVERIFY(QDir(sys.path() + u"/class/net/ppp0"_s).removeRecursively());
    make("7\n", "8\n");
    counters.forget(u"ppp0"_s);
    QCOMPARE(counters.read(u"ppp0"_s), (ByteCounters{7, 8}));
    // Gone: nothing, and nothing kept.
    QVERIFY(QDir(sys.path() + u"/class/net/ppp0"_s).removeRecursively());
    counters.forget(u"ppp0"_s);
    QCOMPARE(counters.read(u"ppp0"_s), std::nullopt);
    make("9\n", "9\n");
    QCOMPARE(counters.read(u"ppp0"_s), (ByteCounters{9, 9}));
}

QTEST_GUILESS_MAIN(TestInterfaceCounters)
#include "tst_interfacecounters.moc"
