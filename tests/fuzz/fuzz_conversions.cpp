// The date and time conversions. The first byte picks the date format (the fixed one or a
// locale's), the rest is the field text as a reader would have decoded it.

#include "core/Errors.h"
#include "core/NumericDateFormat.h"
#include "core/TextCodec.h"
#include "core/TextConversions.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QLocale>
#include <QStringList>

#include <string>

namespace {

const QStringList& formats()
{
    static const QStringList list = [] {
        QStringList f{QStringLiteral("dd.MM.yyyy")};
        for (const char* name : {"C", "de_DE", "de_CH", "en_US", "en_GB", "fr_FR", "nl_NL", "pl_PL", "hu_HU",
                                 "bg_BG", "lt_LT", "ja_JP", "zh_CN", "ko_KR", "fa_IR", "ar_EG", "he_IL"}) {
            f << dateFormatFor(QLocale(QString::fromLatin1(name)));
        }
        return f;
    }();
    return list;
}

// What durationTextSeconds should give for a text that parsed: the hours in two digits or more,
// without further leading zeros.
QString normalisedDuration(QStringView text)
{
    text = text.trimmed();
    QStringView hours = text.left(text.indexOf(QLatin1Char(':')));
    while (hours.size() > 2 && hours.front() == QLatin1Char('0')) {
        hours = hours.sliced(1);
    }
    return hours.toString().rightJustified(2, QLatin1Char('0')) + text.sliced(text.size() - 6).toString();
}

void checkSeconds(const QString& text)
{
    const auto seconds = tryParseSeconds(text);
    if (!seconds) {
        try {
            parseSeconds(text);
            FUZZ_CHECK(false);
        } catch (const ConvertError& e) {
            FUZZ_CHECK(e.text().contains(quotedValue(text)));
        }
        return;
    }
    FUZZ_CHECK(*seconds >= 0);
    FUZZ_CHECK(parseSeconds(text) == *seconds);
    FUZZ_CHECK(toSeconds(parseTime(text)) == *seconds);
    const QString written = durationTextSeconds(*seconds);
    FUZZ_CHECK(written == normalisedDuration(text));
    FUZZ_CHECK(tryParseSeconds(written) == seconds);
}

void checkDate(const QString& text, const QString& format)
{
    const auto date = tryParseDate(text, format);
    if (!date) {
        try {
            parseDate(text, format);
            FUZZ_CHECK(false);
        } catch (const ConvertError& e) {
            FUZZ_CHECK(e.text().contains(quotedValue(text)));
        }
        return;
    }
    FUZZ_CHECK(date->isValid());
    FUZZ_CHECK(parseDate(text, format) == *date);
    // The text we would write for that date reads back as the same date.
    FUZZ_CHECK(tryParseDate(dateText(*date, format), format) == date);
}

// The fast reading of numeric dates straight from the bytes agrees with the date conversion
// wherever it gives an answer.
void checkNumericDate(QByteArrayView bytes, const QString& text, const QString& format)
{
    const NumericDateFormat numeric(format);
    const std::string_view known(bytes.data(), size_t(bytes.size()));
    const auto reading = numeric.read(known);
    if (!reading) {
        return;
    }
    // Read after it, a text one digit away reads as on its own.
    for (size_t i = 0; i < known.size(); ++i) {
        if (known[i] < '0' || known[i] > '9') {
            continue;
        }
        std::string other(known);
        other[i] = char('0' + (other[i] - '0' + 1) % 10);
        const auto after = numeric.readAfter(other, known, *reading);
        const auto alone = numeric.read(other);
        FUZZ_CHECK(after.has_value() == alone.has_value());
        FUZZ_CHECK(!after || (after->julianDay == alone->julianDay && after->year == alone->year &&
                              after->month == alone->month && after->exact == alone->exact));
    }
    const auto date = tryParseDate(text, format);
    FUZZ_CHECK(date);
    FUZZ_CHECK(date->toJulianDay() == reading->julianDay);
    FUZZ_CHECK(date->year() == reading->year && date->month() == reading->month);
    FUZZ_CHECK(reading->exact == (encodeLine(dateText(*date, format)) == bytes));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const QString& format = formats()[data[0] % formats().size()];
    const QByteArrayView bytes = fuzzBytes(data + 1, size - 1);
    const QString text = decodeLine(bytes);
    checkSeconds(text);
    checkDate(text, format);
    checkNumericDate(bytes, text, format);
    return 0;
}
