// The settings file reader: the input is the ini file's bytes.

#include "settings/DatabaseSection.h"
#include "settings/StatistikSection.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QFile>

namespace {

void write(const QString& path, QByteArrayView bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes.data(), bytes.size()) == bytes.size());
}

// What was read of one section survives saving it, into that same file (whose other contents are
// kept: the other section reads as before) and into a new one.
template <typename Saved, typename Other>
void roundTrip(const SectionTable<Saved>& saved, const SectionTable<Other>& other, const QString& edited,
               const QString& fresh)
{
    const Saved values = readSection(saved, edited).values;
    const SectionRead<Other> before = readSection(other, edited);
    writeSection(saved, edited, values);
    FUZZ_CHECK(readSection(saved, edited).values == values);
    const SectionRead<Other> after = readSection(other, edited);
    FUZZ_CHECK(after.values == before.values && after.problems == before.problems);
    QFile::remove(fresh);
    writeSection(saved, fresh, values);
    const SectionRead<Saved> reread = readSection(saved, fresh);
    FUZZ_CHECK(reread.values == values && reread.problems.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString edited = fuzzScratchDir() + QStringLiteral("/edited.ini");
    const QString fresh = fuzzScratchDir() + QStringLiteral("/fresh.ini");
    write(edited, fuzzBytes(data, size));
    roundTrip(DatabaseSection::Table, StatistikSection::Table, edited, fresh);
    write(edited, fuzzBytes(data, size));
    roundTrip(StatistikSection::Table, DatabaseSection::Table, edited, fresh);
    return 0;
}
