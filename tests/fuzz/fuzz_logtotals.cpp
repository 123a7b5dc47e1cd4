// The log totals: the input is the log file's bytes. The file is read as a first part, then with
// the rest appended in two pieces (cut anywhere, also inside a line or a CR LF), then rewritten as
// what followed the first part; every time the totals must equal a plain sum over the lines.

#include "core/MessageDisplay.h"
#include "core/log/LogTotals.h"
#include "core/logview/LogTable.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/NaiveLog.h"
#include "tests/support/TestClock.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

const QString Format = QStringLiteral("dd.MM.yyyy");

// Counts the lines the boxes tell of: one box names the first and says how many more there are.
class CountedErrors : public MessageDisplay
{
public:
    void message(const QString&) override { FUZZ_CHECK(false); }
    void error(const QString& text) override
    {
        ++errors;
        static const QRegularExpression more(QStringLiteral("\n(\\d+) weitere Zeilen der Logdatei"));
        if (text.contains(QLatin1String("\nEine weitere Zeile der Logdatei"))) {
            ++errors;
        } else if (const QRegularExpressionMatch m = more.match(text); m.hasMatch()) {
            errors += m.captured(1).toLongLong();
        }
    }
    qsizetype errors = 0;
};

struct Expected
{
    qint64 today = 0, month = 0, total = 0;
};

Expected naiveSums(QByteArrayView bytes, const QDate& today, QSet<QByteArray>& badLines)
{
    Expected sums;
    const QString todayText = dateText(today, Format);
    for (const QByteArray& line : naiveLines(bytes)) {
        const TLogEintrag e = naiveEntry(line);
        const auto date = tryParseDate(e.Datum, Format);
        const auto seconds = tryParseSeconds(e.Dauer);
        if (!date || !seconds) {
            badLines.insert(line);
        }
        if (!seconds) {
            continue;
        }
        sums.total += *seconds;
        sums.today += e.Datum == todayText ? *seconds : 0;
        sums.month += date && date->year() == today.year() && date->month() == today.month() ? *seconds : 0;
    }
    return sums;
}

// The viewer's sum over every row with a duration is the same figure as the overall total.
void checkAgainstTable(QByteArrayView bytes, qint64 total)
{
    const LogTable table = LogTable::fromBytes(bytes, Format);
    qint64 sum = 0;
    for (int i = 0; i < table.size(); ++i) {
        sum += table.row(i).seconds.value_or(0);
    }
    FUZZ_CHECK(sum == total);
}

class Run
{
public:
    Run() : m_path(fuzzScratchDir() + QStringLiteral("/zvl.log")), m_totals(m_path, m_clock, m_errors, Format)
    {
        QFile::remove(m_path);
    }

    void checkNoFile()
    {
        const LogTotals::Sums sums = m_totals.sums();
        FUZZ_CHECK(sums.today == 0 && sums.month == 0 && sums.total == 0);
        FUZZ_CHECK(m_errors.errors == 0);
    }

    qint64 check(QByteArrayView contents)
    {
        const Expected expected = naiveSums(contents, m_clock.now().date(), m_badLines);
        const LogTotals::Sums sums = m_totals.sums();
        FUZZ_CHECK(toSeconds(sums.today) == expected.today);
        FUZZ_CHECK(toSeconds(sums.month) == expected.month);
        FUZZ_CHECK(toSeconds(sums.total) == expected.total);
        // Each line that does not convert is reported once, however often it is read.
        FUZZ_CHECK(m_errors.errors == m_badLines.size());
        FUZZ_CHECK(toSeconds(m_totals.sum_total()) == expected.total);
        FUZZ_CHECK(m_errors.errors == m_badLines.size());
        return expected.total;
    }

    const QString& path() const { return m_path; }

private:
    const QString m_path;
    // Long in the past, so every file the target writes is too new to be trusted and is always
    // looked at again: each step checks what was read, never a stale cache.
    TestClock m_clock{QDateTime(QDate(2005, 4, 10), QTime(12, 0))};
    CountedErrors m_errors;
    QSet<QByteArray> m_badLines;
    LogTotals m_totals;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes = fuzzBytes(data, size);
    // Where to cut, taken from the first and the last byte.
    const qsizetype first = size == 0 ? 0 : qsizetype(data[0] * size / 256);
    const qsizetype second = size == 0 ? 0 : first + qsizetype(data[size - 1] * (size - first) / 256);
    Run run;

    run.checkNoFile();
    writeScratch(run.path(), bytes.first(first), QIODevice::WriteOnly | QIODevice::Truncate);
    run.check(bytes.first(first));
    writeScratch(run.path(), bytes.sliced(first, second - first), QIODevice::WriteOnly | QIODevice::Append);
    run.check(bytes.first(second));
    writeScratch(run.path(), bytes.sliced(second), QIODevice::WriteOnly | QIODevice::Append);
    checkAgainstTable(bytes, run.check(bytes));
    writeScratch(run.path(), bytes.sliced(first), QIODevice::WriteOnly | QIODevice::Truncate);
    run.check(bytes.sliced(first));
    return 0;
}
