// The line reader: bytes of one log line through decodeLine and TLogEintrag::fromLine.

#include "core/TextCodec.h"
#include "core/TextConversions.h"
#include "core/log/LogLine.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QStringList>

#include <algorithm>

namespace {

const QByteArray Bom("\xEF\xBB\xBF");

// Valid UTF-8 comes back unchanged (less a leading byte order mark); anything else is read
// byte for byte as Windows-1252, so ASCII stays ASCII and no byte is lost.
void checkDecoding(QByteArrayView bytes, const QString& text)
{
    if (bytes.isValidUtf8()) {
        const QByteArrayView expected = bytes.startsWith(Bom) ? bytes.sliced(Bom.size()) : bytes;
        FUZZ_CHECK(encodeLine(text) == expected);
        return;
    }
    FUZZ_CHECK(text.size() == bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        FUZZ_CHECK(b >= 0x80 || text[i] == QLatin1Char(char(b)));
    }
    // What we write for it reads back the same (a line never starts with a second mark).
    if (!text.startsWith(QChar(0xFEFF))) {
        FUZZ_CHECK(decodeLine(encodeLine(text)) == text);
    }
}

QString field(const TLogEintrag& e, int index)
{
    const QString* const fields[] = {&e.Tag, &e.Datum, &e.Startzeit, &e.Stoppzeit, &e.Dauer};
    return *fields[index];
}

// The reading rule, once more by splitting: with k semicolons among the first five, the first k
// fields are the pieces before them, the others are empty, and the comment is all the rest.
void checkFields(const QString& line, const TLogEintrag& e)
{
    const QStringList pieces = line.split(QLatin1Char(';'));
    const int taken = std::min<int>(5, pieces.size() - 1);
    for (int i = 0; i < 5; ++i) {
        FUZZ_CHECK(field(e, i) == (i < taken ? pieces[i] : QString()));
    }
    FUZZ_CHECK(e.Kommentar == pieces.mid(taken).join(QLatin1Char(';')));

    // Writing the entry and reading it again gives the same entry; a full line is written as it was.
    const QString written = e.toLine();
    const TLogEintrag again = TLogEintrag::fromLine(written);
    for (int i = 0; i < 5; ++i) {
        FUZZ_CHECK(field(again, i) == field(e, i));
    }
    FUZZ_CHECK(again.Kommentar == e.Kommentar);
    if (taken == 5) {
        FUZZ_CHECK(written == line);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes = fuzzBytes(data, size);
    const QString line = decodeLine(bytes);
    checkDecoding(bytes, line);
    const TLogEintrag entry = TLogEintrag::fromLine(line);
    checkFields(line, entry);
    // What every reader does next with the fields.
    const auto date = tryParseDate(entry.Datum, QStringLiteral("dd.MM.yyyy"));
    FUZZ_CHECK(!date || date->isValid());
    const auto seconds = tryParseSeconds(entry.Dauer);
    FUZZ_CHECK(!seconds || *seconds >= 0);
    return 0;
}
