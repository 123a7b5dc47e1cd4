// The volume totals: the input is the volume file's bytes. The file is read as a first part, then
// with the rest appended in two pieces (cut anywhere, also inside a line or a CR LF), then
// rewritten as what followed the first part; every time each span's volume must equal a plain sum
// over the lines, and each bad line is reported once however often it is read.

#include "core/FollowedFile.h"
#include "core/MessageDisplay.h"
#include "core/volume/VolumeTotals.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/NaiveVolume.h"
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
        static const QRegularExpression more(QStringLiteral("\n(\\d+) weitere Zeilen der Volumendatei"));
        if (text.endsWith(QStringLiteral(" ist zu lang und wird übergangen."))) {
            ++longLines;
            return;
        }
        ++errors;
        if (text.contains(QLatin1String("\nEine weitere Zeile der Volumendatei"))) {
            ++errors;
        } else if (const QRegularExpressionMatch m = more.match(text); m.hasMatch()) {
            errors += m.captured(1).toLongLong();
        }
    }
    qsizetype errors = 0;
    qsizetype longLines = 0;
};

// Every day alone, every month, and all days together.
std::vector<VolumeTotals::Span> spansOf(const NaiveVolume& naive)
{
    std::vector<VolumeTotals::Span> spans;
    if (naive.days.empty()) {
        spans.emplace_back(QDate(2000, 1, 1), QDate(2099, 12, 31));
        return spans;
    }
    const QDate first = QDate::fromJulianDay(naive.days.begin()->first);
    const QDate last = QDate::fromJulianDay(naive.days.rbegin()->first);
    spans.emplace_back(first, last);
    for (const auto& [day, volume] : naive.days) {
        const QDate d = QDate::fromJulianDay(day);
        spans.emplace_back(d, d);
        spans.emplace_back(QDate(d.year(), d.month(), 1), QDate(d.year(), d.month(), d.daysInMonth()));
    }
    return spans;
}

Volume naiveBetween(const NaiveVolume& naive, const VolumeTotals::Span& span)
{
    Volume sum;
    const auto end = naive.days.upper_bound(span.second.toJulianDay());
    for (auto it = naive.days.lower_bound(span.first.toJulianDay()); it != end; ++it) {
        sum += it->second;
    }
    return sum;
}

class Run
{
public:
    Run()
        : m_path(fuzzScratchDir() + QStringLiteral("/zvl.vol")), m_totals(m_path, m_errors, Format, &m_clock)
    {
        QFile::remove(m_path);
    }

    void check(QByteArrayView contents)
    {
        const NaiveVolume naive = naiveVolume(contents, Format, FollowedFile::MaxLine);
        for (const QByteArray& line : naive.bad) {
            m_badLines.insert(line);
        }
        const std::vector<VolumeTotals::Span> spans = spansOf(naive);
        for (int look = 0; look < 2; ++look) {
            const std::vector<Volume> amounts = m_totals.amounts(spans);
            FUZZ_CHECK(amounts.size() == spans.size());
            for (size_t i = 0; i < spans.size(); ++i) {
                FUZZ_CHECK(amounts[i] == naiveBetween(naive, spans[i]));
            }
            FUZZ_CHECK(m_errors.errors == m_badLines.size());
        }
        FUZZ_CHECK((m_errors.longLines > 0) == (naive.longLines > 0 || m_hadLongLines));
        m_hadLongLines = m_hadLongLines || naive.longLines > 0;
    }

    const QString& path() const { return m_path; }

private:
    const QString m_path;
    // Long in the past, so every file the target writes is too new to be trusted and is always
    // looked at again: each step checks what was read, never a stale cache.
    TestClock m_clock{QDateTime(QDate(2005, 4, 10), QTime(12, 0))};
    CountedErrors m_errors;
    QSet<QByteArray> m_badLines;
    bool m_hadLongLines = false;
    VolumeTotals m_totals;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes = fuzzBytes(data, size);
    // Where to cut, taken from the first and the last byte.
    const qsizetype first = size == 0 ? 0 : qsizetype(data[0] * size / 256);
    const qsizetype second = size == 0 ? 0 : first + qsizetype(data[size - 1] * (size - first) / 256);
    Run run;

    run.check({});
    writeScratch(run.path(), bytes.first(first), QIODevice::WriteOnly | QIODevice::Truncate);
    run.check(bytes.first(first));
    writeScratch(run.path(), bytes.sliced(first, second - first), QIODevice::WriteOnly | QIODevice::Append);
    run.check(bytes.first(second));
    writeScratch(run.path(), bytes.sliced(second), QIODevice::WriteOnly | QIODevice::Append);
    run.check(bytes);
    writeScratch(run.path(), bytes.sliced(first), QIODevice::WriteOnly | QIODevice::Truncate);
    run.check(bytes.sliced(first));
    return 0;
}
