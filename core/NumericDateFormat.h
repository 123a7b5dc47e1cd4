#pragma once

#include <QString>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// Reads dates of a numeric format (d, dd, M, MM, yyyy and one-character separators: the usual
// short formats) straight from bytes, for the log's many date texts. A date it reads, the date
// conversion reads the same way; a text it does not read is left to the date conversion.
class NumericDateFormat
{
public:
    explicit NumericDateFormat(const QString& format);

    struct Reading
    {
        qint64 julianDay; // as QDate counts
        int year;
        int month;
        bool exact; // the text is the date's text in this format, character for character
    };
    std::optional<Reading> read(std::string_view text) const;
    // As read(), for a text that mostly differs from `known`, which this format read as `reading`,
    // only in the day's digits (the dates of consecutive lines): then without the calendar's sums.
    // Inline: a reading handed back through memory stalls the caller that copies it.
    [[gnu::always_inline]] std::optional<Reading> readAfter(std::string_view text, std::string_view known,
                                                            const Reading& reading) const
    {
        const Place& day = m_fixedFields[0];
        const size_t dayEnd = size_t(day.offset) + size_t(day.width);
        if (!m_fixedLength || text.size() != m_fixedLength || known.size() != m_fixedLength ||
            text.substr(0, size_t(day.offset)) != known.substr(0, size_t(day.offset)) ||
            text.substr(dayEnd) != known.substr(dayEnd)) {
            return read(text);
        }
        int newDay = 0, oldDay = 0;
        bool digits = true;
        for (size_t i = size_t(day.offset); i < dayEnd; ++i) {
            const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned('0');
            digits = digits && digit <= 9;
            newDay = newDay * 10 + int(digit);
            oldDay = oldDay * 10 + (known[i] - '0');
        }
        if (!digits || newDay < 1 || newDay > daysInMonth(reading.year, reading.month)) {
            return read(text);
        }
        return Reading{reading.julianDay + newDay - oldDay, reading.year, reading.month, true};
    }
    static int daysInMonth(int year, int month)
    {
        static constexpr signed char Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        return month == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0) ? 29 : Days[month - 1];
    }
    // The characters of the day's digits of a fixed-length format, one bit each from the first
    // character; none for other formats (and for those longer than 16 characters).
    quint32 dayBits() const { return m_dayBits; }
    size_t fixedLength() const { return m_fixedLength; }
    // The day of the two day digits of a text of the fixed length (a fixed format's day is "dd"), or
    // -1 where they are no digits.
    [[gnu::always_inline]] int dayDigitsOf(const char* text) const
    {
        const unsigned tens = static_cast<unsigned char>(text[m_fixedFields[0].offset]) - unsigned('0');
        const unsigned ones = static_cast<unsigned char>(text[m_fixedFields[0].offset + 1]) - unsigned('0');
        return tens <= 9 && ones <= 9 ? int(tens * 10 + ones) : -1;
    }
    // As readAfter(), for a `text` of the fixed length that differs from a text this format read
    // only where dayBits() says: that text's day of the month `knownDay`, its julian day
    // `julianDay`, its month of `monthDays`. The julian day of `text`, or 0 where readAfter()
    // would read the whole text again.
    [[gnu::always_inline]] qint64 dayAfter(const char* text, int knownDay, qint64 julianDay,
                                           int monthDays) const
    {
        const int newDay = dayDigitsOf(text);
        if (newDay < 1 || newDay > monthDays) {
            return 0;
        }
        return julianDay + newDay - knownDay;
    }

private:
    struct Part
    {
        int field; // 0 day, 1 month, 2 year, -1 separator
        char separator;
        int minDigits;
        int maxDigits;
    };
    std::optional<Reading> readFixed(std::string_view text) const;
    static std::optional<Reading> dateOf(int year, int month, int day, bool exact);

    std::vector<Part> m_parts; // empty when the format is not of this kind
    // When no field has a varying number of digits, every character has its place.
    struct Place
    {
        int offset;
        int width;
    };
    size_t m_fixedLength = 0;
    quint32 m_dayBits = 0;
    Place m_fixedFields[3] = {};                         // day, month, year
    std::vector<std::pair<int, char>> m_fixedSeparators; // offset, character
};
