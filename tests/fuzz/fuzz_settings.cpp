// The settings file reader: the input is the ini file's bytes.

#include "settings/DatabaseSection.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QFile>

namespace {

bool operator==(const DatabaseSettings& a, const DatabaseSettings& b)
{
    return a.server == b.server && a.login == b.login && a.password == b.password &&
           a.database == b.database && a.table == b.table && a.use == b.use && a.textLog == b.textLog;
}

void write(const QString& path, QByteArrayView bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes.data(), bytes.size()) == bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString edited = fuzzScratchDir() + QStringLiteral("/edited.ini");
    const QString fresh = fuzzScratchDir() + QStringLiteral("/fresh.ini");
    write(edited, fuzzBytes(data, size));
    const DatabaseSettings settings = DatabaseSettings::load(edited);

    // What was read survives saving, into that same file (whose other contents are kept) and into a new one.
    DatabaseSettings::save(edited, settings);
    FUZZ_CHECK(DatabaseSettings::load(edited) == settings);
    QFile::remove(fresh);
    DatabaseSettings::save(fresh, settings);
    FUZZ_CHECK(DatabaseSettings::load(fresh) == settings);
    return 0;
}
