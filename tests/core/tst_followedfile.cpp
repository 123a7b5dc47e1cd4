#include "core/FollowedFile.h"
#include "tests/support/TestFiles.h"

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
        ++clears;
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
    int clears = 0;
};

void appendFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::Append));
    QCOMPARE(f.write(bytes), bytes.size());
}

qint64 nsOf(const QDateTime& t)
{
    return t.toMSecsSinceEpoch() * 1'000'000;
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
};

void TestFollowedFile::aRecentFileIsCheckedByItsRecentTailNotReadAgain()
{
    ProgramDir dir;
    const QString path = dir.file("zvl.log");
    writeFile(path, linesOf(20'000, 50)); // 1 MB
    FollowedFile file(path);
    KeptLines sink;
    const QDateTime now = changed(path);
    QVERIFY(file.follow(sink, nsOf(now)));
    QCOMPARE(file.bytesRead(), qint64(1'000'000));
    // Too recent to trust: looked at again, but only its tail is read, and nothing changed.
    QVERIFY(!file.follow(sink, nsOf(now.addSecs(1))));
    QVERIFY(file.bytesRead() <= 1'000'000 + 64 * 1024);
    QVERIFY(!file.follow(sink, nsOf(now.addSecs(3))));
    const qint64 settled = file.bytesRead();
    // Old enough now: a stat, no read.
    QVERIFY(!file.follow(sink, nsOf(now.addSecs(4))));
    QCOMPARE(file.bytesRead(), settled);
    QCOMPARE(sink.lines.size(), 20'000);
    QCOMPARE(sink.clears, 1);
}

// An appender that never lets the file settle: each line appended is read, with its neighbourhood,
// a few times; what was read before is never read again.
void TestFollowedFile::anotherProgramsAppendsCostWhatTheyAppended()
{
    ProgramDir dir;
    const QString path = dir.file("zvl.log");
    writeFile(path, linesOf(20'000, 50));
    FollowedFile file(path);
    KeptLines sink;
    QDateTime now = changed(path);
    file.follow(sink, nsOf(now));
    const QByteArray line = linesOf(1, 60);
    for (int i = 0; i < 30; ++i) {
        appendFile(path, line);
        now = changed(path);
        file.follow(sink, nsOf(now));
        file.follow(sink, nsOf(now.addSecs(1)));
    }
    QCOMPARE(sink.lines.size(), 20'030);
    QCOMPARE(sink.lines.back(), line.chopped(2) + '\r');
    QCOMPARE(sink.clears, 1);
    // Per append: the head and the tail windows (4 KiB each) and the line, twice at most.
    QVERIFY2(file.bytesRead() <= 1'000'000 + 30 * 2 * (8192 + 60 + 4096),
             qPrintable(QString::number(file.bytesRead())));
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
    FollowedFile file(path);
    KeptLines sink;
    std::vector<qint64> named;
    const qint64 piece = all.size() / pieces + 1;
    for (qint64 at = 0; at < all.size(); at += piece) {
        appendFile(path, all.mid(at, piece));
        file.follow(sink, nsOf(changed(path)));
        const std::vector<qint64> more = file.takeLongLines();
        named.insert(named.end(), more.begin(), more.end());
    }
    QCOMPARE(sink.lines, (QList<QByteArray>{"first\r", justShortEnough.chopped(1), "last\r"}));
    QCOMPARE(named, (std::vector<qint64>{2, 4}));
    QCOMPARE(sink.clears, 1);
}

QTEST_GUILESS_MAIN(TestFollowedFile)
#include "tst_followedfile.moc"
