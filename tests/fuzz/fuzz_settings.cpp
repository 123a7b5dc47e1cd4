// The settings file reader: the input is the ini file's bytes.

#include "core/Errors.h"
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

QByteArray readAll(const QString& path)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// What was read of one section survives saving it, into that same file (whose other contents are
// kept: the other section reads as before) and into a new one.
template <typename Saved, typename Other>
void roundTrip(const SectionTable<Saved>& saved, const SectionTable<Other>& other, const QString& edited,
               const QString& fresh)
{
    const SectionRead<Saved> read = readSection(saved, edited);
    const Saved& values = read.values;
    const SectionRead<Other> before = readSection(other, edited);
    FUZZ_CHECK(before.whole == read.whole);
    if (!read.whole) {
        // What the reader drops is never saved away: the file stays byte for byte.
        const QByteArray bytes = readAll(edited);
        bool refused = false;
        try {
            writeSection(saved, edited, values);
        } catch (const ZvlError&) {
            refused = true;
        }
        FUZZ_CHECK(refused && readAll(edited) == bytes);
        return;
    }
    writeSection(saved, edited, values);
    const SectionRead<Saved> reread = readSection(saved, edited);
    FUZZ_CHECK(reread.values == values && reread.whole);
    const SectionRead<Other> after = readSection(other, edited);
    FUZZ_CHECK(after.values == before.values && after.problems == before.problems);
    QFile::remove(fresh);
    writeSection(saved, fresh, values);
    const SectionRead<Saved> anew = readSection(saved, fresh);
    FUZZ_CHECK(anew.values == values && anew.problems.isEmpty() && anew.whole);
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
