#include "core/FollowedFile.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QTest>

namespace {

// Keeps the lines it is given, the pending one apart.
class KeptLines : public LineSink
{
public:
    void clear() override
    {
        lines.clear();
        pending.reset();
    }
    const char* addLines(const char* p, const char* end) override
    {
        while (const auto* lineEnd = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))) {
            lines.append(QByteArray(p, lineEnd - p));
            p = lineEnd + 1;
        }
        return p;
    }
    qint64 lineCount() const override { return lines.size(); }
    void setPending(std::string_view line) override
    {
        pending = QByteArray(line.data(), qsizetype(line.size()));
    }
    void clearPending() override { pending.reset(); }

    QList<QByteArray> lines;
    std::optional<QByteArray> pending;
};

void appendFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::Append));
    QCOMPARE(f.write(bytes), bytes.size());
}

FollowedFile::Now nsOf(const QDateTime& t)
{
    return [t] { return t.toMSecsSinceEpoch() * 1'000'000; };
}

// The moment the file was last changed, as the follower's rule sees it.
QDateTime changed(const QString& path)
{
    const QFileInfo info(path);
    return std::max(info.lastModified(), info.metadataChangeTime());
}

QByteArray linesOf(int count, int length)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        bytes += QByteArray(length - 2, char('a' + i % 26)) + "\r\n";
    }
    return bytes;
}

} // namespace

class TestFollowedFile : public QObject
{
    Q_OBJECT

private slots:
    void aRecentFileIsCheckedByItsRecentTailNotReadAgain();
    void anotherProgramsAppendsCostWhatTheyAppended();
    void aLineTooLongIsSkippedAndNamedOnce_data();
    void aLineTooLongIsSkippedAndNamedOnce();
    void aReadingInSlicesIsShownOnlyWhenWhole();
    void aMissingFileIsEmptiedOnceAndThenUnchanged();
};

void TestFollowedFile::aRecentFileIsCheckedByItsRecentTailNotReadAgain()
{
    ProgramDir dir;
    const QString path = dir.file("zvl.log");
    writeFile(path, linesOf(20'000, 50)); // 1 MB
    Follower<KeptLines> follower(path);
    const QDateTime now = changed(path);
    QVERIFY(follower.follow(nsOf(now)));
    QCOMPARE(follower.file().bytesRead(), qint64(1'000'000));
    // Too recent to trust: looked at again, but only its tail is read, and nothing changed.
    QVERIFY(!follower.follow(nsOf(now.addSecs(1))));
    QVERIFY(follower.file().bytesRead() <= 1'000'000 + 64 * 1024);
    QVERIFY(!follower.follow(nsOf(now.addSecs(3))));
    const qint64 settled = follower.file().bytesRead();
    // Old enough now: a stat, no read.
    QVERIFY(!follower.follow(nsOf(now.addSecs(4))));
    QCOMPARE(follower.file().bytesRead(), settled);
    QCOMPARE(follower.current().lines.size(), 20'000);
}

// An appender that never lets the file settle: each line appended is read, with its neighbourhood,
// a few times; what was read before is never read again.
void TestFollowedFile::anotherProgramsAppendsCostWhatTheyAppended()
{
    ProgramDir dir;
    const QString path = dir.file("zvl.log");
    writeFile(path, linesOf(20'000, 50));
    Follower<KeptLines> follower(path);
    QDateTime now = changed(path);
    follower.follow(nsOf(now));
    const QByteArray line = linesOf(1, 60);
    for (int i = 0; i < 30; ++i) {
        appendFile(path, line);
        now = changed(path);
        follower.follow(nsOf(now));
        follower.follow(nsOf(now.addSecs(1)));
    }
    QCOMPARE(follower.current().lines.size(), 20'030);
    QCOMPARE(follower.current().lines.back(), line.chopped(2) + '\r');
    // Per append: the head and the tail windows (4 KiB each) and the line, twice at most.
    const qint64 read = follower.file().bytesRead();
    QVERIFY2(read <= 1'000'000 + 30 * 2 * (8192 + 60 + 4096), qPrintable(QString::number(read)));
}

void TestFollowedFile::aLineTooLongIsSkippedAndNamedOnce_data()
{
    QTest::addColumn<int>("pieces");
    QTest::newRow("written at once") << 1;
    QTest::newRow("appended in pieces, looked at in between") << 5;
}

void TestFollowedFile::aLineTooLongIsSkippedAndNamedOnce()
{
    QFETCH(int, pieces);
    const QByteArray longLine = QByteArray(FollowedFile::MaxLine * 3, 'x') + "\r\n";
    const QByteArray justShortEnough = QByteArray(FollowedFile::MaxLine - 1, 'y') + "\r\n";
    const QByteArray all =
        "first\r\n" + longLine + justShortEnough + QByteArray(FollowedFile::MaxLine + 1, 'z') + "\nlast\r\n";
    ProgramDir dir;
    const QString path = dir.file("zvl.log");
    writeFile(path, {});
    Follower<KeptLines> follower(path);
    std::vector<qint64> named;
    const qint64 piece = all.size() / pieces + 1;
    for (qint64 at = 0; at < all.size(); at += piece) {
        appendFile(path, all.mid(at, piece));
        follower.follow(nsOf(changed(path)));
        const std::vector<qint64> more = follower.file().takeLongLines();
        named.insert(named.end(), more.begin(), more.end());
    }
    QCOMPARE(follower.current().lines, (QList<QByteArray>{"first\r", justShortEnough.chopped(1), "last\r"}));
    QCOMPARE(named, (std::vector<qint64>{2, 4}));
}

// The slices go on between the event loop's turns; whoever looks meanwhile sees the last whole
// reading, never a part of one.
void TestFollowedFile::aReadingInSlicesIsShownOnlyWhenWhole()
{
    ProgramDir dir;
    const QString path = dir.file("zvl.log");
    writeFile(path, linesOf(20'000, 50));
    Follower<KeptLines> follower(path);
    follower.setSliceBytes(256 * 1024);
    const auto turnsUntil = [&](qsizetype lines, qsizetype before) {
        int turns = 0;
        for (; follower.current().lines.size() != lines && turns < 100; ++turns) {
            const qsizetype seen = follower.current().lines.size();
            if (seen != before) {
                return -1;
            }
            QCoreApplication::processEvents();
        }
        return turns;
    };
    QVERIFY(!follower.follow(nsOf(changed(path))));
    QCOMPARE(follower.current().lines.size(), 0);
    const int turns = turnsUntil(20'000, 0);
    QVERIFY2(turns >= 1, qPrintable(QString::number(turns)));
    // The reading that ended between looks is told of at the next look.
    QVERIFY(follower.follow(nsOf(changed(path).addSecs(3))));
    QVERIFY(!follower.follow(nsOf(changed(path).addSecs(3))));

    writeFile(path, linesOf(10'000, 50));
    QVERIFY(!follower.follow(nsOf(changed(path))));
    QCOMPARE(follower.current().lines.size(), 20'000);
    QVERIFY(turnsUntil(10'000, 20'000) >= 1);
    QVERIFY(follower.follow(nsOf(changed(path).addSecs(3))));
    QCOMPARE(follower.current().lines.size(), 10'000);
}

// No log yet, every second: nothing to count again until the file comes.
void TestFollowedFile::aMissingFileIsEmptiedOnceAndThenUnchanged()
{
    ProgramDir dir;
    const QString path = dir.file("zvl.log");
    Follower<KeptLines> follower(path);
    const FollowedFile::Now later = nsOf(QDateTime(QDate(2100, 1, 1), QTime(0, 0)));
    QVERIFY(follower.follow(later));
    QVERIFY(!follower.follow(later));
    QVERIFY(!follower.follow(later));
    QVERIFY(follower.current().lines.isEmpty());
    writeFile(path, "a\r\nb\r\n");
    QVERIFY(follower.follow(later));
    QCOMPARE(follower.current().lines.size(), 2);
    QVERIFY(QFile::remove(path));
    QVERIFY(follower.follow(later));
    QVERIFY(follower.current().lines.isEmpty());
    QVERIFY(!follower.follow(later));
    writeFile(path, "c\r\n");
    QVERIFY(follower.follow(later));
    QCOMPARE(follower.current().lines, QList<QByteArray>{"c\r"});
}

QTEST_GUILESS_MAIN(TestFollowedFile)
#include "tst_followedfile.moc"
