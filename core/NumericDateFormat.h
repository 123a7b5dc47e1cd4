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
    std::optional<Reading> readAfter(std::string_view text, std::string_view known,
                                     const Reading& reading) const;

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
    Place m_fixedFields[3] = {};                         // day, month, year
    std::vector<std::pair<int, char>> m_fixedSeparators; // offset, character
};
