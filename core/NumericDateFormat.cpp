/*
 * Reads numeric dates from bytes by a format that the constructor cuts once into fields and
 * separators. Where every field has a fixed number of digits, it also notes their offsets, and
 * read() then goes by those; otherwise read() walks the parts from left to right. Both ways end in
 * dateOf(), which checks the calendar and works out the julian day. A format of another kind
 * leaves m_parts empty and m_fixedLength 0, so read() returns nothing for any text.
 */
#include "core/NumericDateFormat.h"

#include <algorithm>

namespace {

bool isLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int monthLength(int year, int month)
{
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // `month` must be 1 to 12, as it indexes the table; dateOf() tests that first.
    return month == 2 && isLeapYear(year) ? 29 : Days[month - 1];
}

// The Gregorian calendar's day count (H. Hinnant's days_from_civil), for years 1 to 9999.
qint64 julianDay(int year, int month, int day)
{
    // Years are counted from March, so that a leap day comes last: January and February belong to
    // the year before.
    const int y = year - (month <= 2);
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    constexpr qint64 JulianDayOf1970 = 2440588, DaysFrom0000To1970 = 719468;
    // For 1 January 1970, era 4 gives 584388 and dayOfEra is 135080; together 719468, which leaves
    // 2440588.
    return qint64(era) * 146097 + dayOfEra - DaysFrom0000To1970 + JulianDayOf1970;
}

} // namespace

NumericDateFormat::NumericDateFormat(const QString& format)
{
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c) {
            ++run;
        }
        // Longer or shorter runs such as "ddd", "MMM" or "yy" get -1 and, being letters, make the
        // constructor give up below.
        const int field = c == QLatin1Char('d') && run <= 2   ? 0
                          : c == QLatin1Char('M') && run <= 2 ? 1
                          : c == QLatin1Char('y') && run == 4 ? 2
                                                              : -1;
        // Two fields in a row would need the date conversion's judgement where one ends.
        const bool afterField = !m_parts.empty() && m_parts.back().field >= 0;
        if (field >= 0 && !afterField) {
            // "d" takes one or two digits, "dd" exactly two, "yyyy" exactly four.
            m_parts.push_back({field, 0, int(run), field == 2 ? 4 : 2});
        } else if (c.unicode() < 0x80 && !c.isLetterOrNumber() && c != QLatin1Char('\'') && run == 1) {
            m_parts.push_back({-1, char(c.unicode()), 0, 0});
        } else {
            m_parts.clear();
            return;
        }
        i += run;
    }
    // Day, month and year must each occur exactly once, or there is no full date to read.
    for (const int field : {0, 1, 2}) {
        const auto isField = [field](const Part& p) { return p.field == field; };
        if (std::count_if(m_parts.begin(), m_parts.end(), isField) != 1) {
            m_parts.clear();
            return;
        }
    }
    // Separators have 0 for both counts, so they never prevent the fixed layout.
    if (std::all_of(m_parts.begin(), m_parts.end(),
                    [](const Part& p) { return p.minDigits == p.maxDigits; })) {
        int offset = 0;
        for (const Part& part : m_parts) {
            if (part.field < 0) {
                m_fixedSeparators.emplace_back(offset++, part.separator);
            } else {
                m_fixedFields[part.field] = {offset, part.maxDigits};
                offset += part.maxDigits;
            }
        }
        // "dd.MM.yyyy" has its fields at 0, 3 and 6, its separators at 2 and 5, and length 10.
        m_fixedLength = size_t(offset);
        // Fixed, the day is "dd": dayDigitsOf() reads two digits.
        if (m_fixedLength <= 16 && m_fixedFields[0].width == 2) {
            // For "yyyy-MM-dd" the day is at offset 8, so bits 8 and 9 are set: 0x300.
            m_dayBits = ((quint32(1) << m_fixedFields[0].width) - 1) << m_fixedFields[0].offset;
        }
    }
}

// "dd.MM.yyyy" and its kind: every character at a known place.
std::optional<NumericDateFormat::Reading> NumericDateFormat::readFixed(std::string_view text) const
{
    // The offsets are within the text because read() has compared its length with m_fixedLength.
    for (const auto& [offset, separator] : m_fixedSeparators) {
        if (text[offset] != separator) {
            return std::nullopt;
        }
    }
    const auto number = [&](const Place& place) {
        int value = 0;
        for (int i = place.offset; i < place.offset + place.width; ++i) {
            const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned('0');
            value = digit > 9 ? -1 : value * 10 + int(digit);
            if (value < 0) {
                break;
            }
        }
        return value;
    };
    const int day = number(m_fixedFields[0]), month = number(m_fixedFields[1]),
              year = number(m_fixedFields[2]);
    if (day < 0 || month < 0 || year < 0) {
        return std::nullopt;
    }
    // Fixed fields have all their digits, leading zeros included, so the text is always exact.
    return dateOf(year, month, day, true);
}

std::optional<NumericDateFormat::Reading> NumericDateFormat::dateOf(int year, int month, int day, bool exact)
{
    // Year 0 does not exist for QDate; leave it, like any oddity, to the date conversion.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > monthLength(year, month)) {
        return std::nullopt;
    }
    return Reading{julianDay(year, month, day), year, month, exact};
}

std::optional<NumericDateFormat::Reading> NumericDateFormat::read(std::string_view text) const
{
    if (m_fixedLength) {
        return text.size() == m_fixedLength ? readFixed(text) : std::nullopt;
    }
    if (m_parts.empty()) {
        return std::nullopt;
    }
    int value[3] = {}; // day, month, year
    bool exact = true;
    size_t at = 0;
    for (const Part& part : m_parts) {
        if (part.field < 0) {
            if (at >= text.size() || text[at] != part.separator) {
                return std::nullopt;
            }
            ++at;
            continue;
        }
        const size_t first = at;
        // A digit beyond maxDigits is left standing and fails at the next separator or at the end
        // of the text.
        const size_t last = std::min(text.size(), first + part.maxDigits);
        int number = 0;
        for (; at < last && unsigned(text[at] - '0') <= 9; ++at) {
            number = number * 10 + (text[at] - '0');
        }
        if (at - first < size_t(part.minDigits)) {
            return std::nullopt;
        }
        // "d" and "M" write no leading zero, yet read one.
        exact = exact && !(part.minDigits == 1 && at - first == 2 && text[first] == '0');
        value[part.field] = number;
    }
    if (at != text.size()) {
        return std::nullopt;
    }
    // With "d.M.yyyy", "01.2.2024" reads as 1 February 2024, but with `exact` false for its
    // leading zero.
    return dateOf(value[2], value[1], value[0], exact);
}
