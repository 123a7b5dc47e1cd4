// A reading that runs out of memory is an error of that reading: the German text naming the file,
// and the next look reads the file whole again once memory is back.
#include "core/Errors.h"
#include "core/log/LogTotals.h"
#include "core/volume/VolumeTotals.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"

#include <QTest>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

// Allocations above this many bytes fail, as they do under an address-space limit.
std::atomic<std::size_t> allocationLimit{std::numeric_limits<std::size_t>::max()};

// Sets the limit for one scope. The destructor also runs when an exception leaves the scope, and
// it goes back to no limit rather than to the former value, so two of these do not nest. A copy
// would lift the limit when it died, hence no copying.
class MemoryShort
{
public:
    explicit MemoryShort(std::size_t limit) { allocationLimit = limit; }
    ~MemoryShort() { allocationLimit = std::numeric_limits<std::size_t>::max(); }
    MemoryShort(const MemoryShort&) = delete;
    MemoryShort& operator=(const MemoryShort&) = delete;
};

// Below the reader's chunk, and below the files: a whole read cannot get its buffer.
constexpr std::size_t Limit = 64 * 1024;
// 4000 log lines of 51 bytes make 204,000 bytes and 4000 volume lines of 28 make 112,000, both
// above the 65,536 of Limit.
constexpr int Lines = 4000;

QByteArray repeated(const QByteArray& line)
{
    QByteArray bytes;
    for (int i = 0; i < Lines; ++i) {
        bytes += line;
    }
    return bytes;
}

const QString Format = QStringLiteral("dd.MM.yyyy");

QString outOfMemoryText(const QString& path)
{
    return QStringLiteral("Nicht genug Arbeitsspeicher, um %1 zu lesen.").arg(path);
}

} // namespace

// Replaces the global operator new for the whole test program; the default new[] comes through
// here too. Memory taken with malloc directly, as QByteArray does, is not limited.
void* operator new(std::size_t size)
{
    if (size > allocationLimit) {
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would look like a failure, so at least one byte is asked
    // for.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

// Has to match the operator new above: its memory comes from malloc, so it goes back through free.
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

class TestReadOutOfMemory : public QObject
{
    Q_OBJECT

private slots:
    void theLogTotalsSayItAndReadAgain();
    void theVolumeTotalsSayItAndReadAgain();
};

void TestReadOutOfMemory::theLogTotalsSayItAndReadAgain()
{
    ProgramDir dir;
    writeFile(dir.logPath(), repeated("Mi.;30.12.2026;10:00:00;10:01:00;00:01:00;manuell\r\n"));
    TestClock clock(QDateTime(QDate(2026, 12, 30), QTime(13, 0)));
    RecordingMessages messages;
    LogTotals totals(dir.logPath(), clock, messages, Format);
    {
        // Lives only in this block, so the sums below run without a limit.
        const MemoryShort shortOfMemory(Limit);
        try {
            totals.sums();
            QFAIL("the reading went on without its buffer");
        } catch (const IoError& e) {
            QCOMPARE(e.text(), outOfMemoryText(dir.logPath()));
        }
    }
    // 4000 periods of 60 s are 240,000 s. All lie on the clock's day, so today and total agree;
    // lines kept from the failed reading would raise them.
    QCOMPARE(toSeconds(totals.sum_today()), Lines * 60);
    QCOMPARE(toSeconds(totals.sum_total()), Lines * 60);
    QVERIFY(messages.errors.isEmpty());
}

void TestReadOutOfMemory::theVolumeTotalsSayItAndReadAgain()
{
    ProgramDir dir;
    const QString path = dir.file("zvl.vol");
    writeFile(path, repeated("30.12.2026;10:00:00;100;10\r\n"));
    TestClock clock(QDateTime(QDate(2026, 12, 30), QTime(13, 0)));
    RecordingMessages messages;
    VolumeTotals totals(path, messages, Format, &clock);
    const VolumeTotals::Span december{QDate(2026, 12, 1), QDate(2026, 12, 31)};
    {
        const MemoryShort shortOfMemory(Limit);
        try {
            totals.amounts({december});
            QFAIL("the reading went on without its buffer");
        } catch (const IoError& e) {
            QCOMPARE(e.text(), outOfMemoryText(path));
        }
    }
    // The same object reads again: 4000 × 100 and 4000 × 10, thus 400,000 and 40,000.
    QCOMPARE(totals.amounts({december}).front(), (Volume{100 * Lines, 10 * Lines}));
    QVERIFY(messages.errors.isEmpty());
}

QTEST_GUILESS_MAIN(TestReadOutOfMemory)
#include "tst_readoutofmemory.moc"
