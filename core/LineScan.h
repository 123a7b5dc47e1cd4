#pragma once

#include <QtGlobal>

#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// What the readers of followed files use to take lines apart without a search per field.

// The line ends and separators of 64 bytes, one bit per byte.
struct LineMarks
{
    quint64 lineEnds = 0;
    quint64 separators = 0;
};

inline LineMarks lineMarksOf(const char* block)
{
    LineMarks marks;
#ifdef __SSE2__
    const __m128i newline = _mm_set1_epi8('\n'), semicolon = _mm_set1_epi8(';');
    for (int i = 0; i < 4; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
        marks.lineEnds |= quint64(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newline)))) << (16 * i);
        marks.separators |= quint64(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, semicolon))))
                            << (16 * i);
    }
#else
    for (int i = 0; i < 64; ++i) {
        marks.lineEnds |= quint64(block[i] == '\n') << i;
        marks.separators |= quint64(block[i] == ';') << i;
    }
#endif
    return marks;
}

// Date texts are short: two overlapping words compare them without a call.
inline bool sameShortText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    if (a.size() < 8 || a.size() > 16) {
        return a == b;
    }
    quint64 a1, a2, b1, b2;
    std::memcpy(&a1, a.data(), 8);
    std::memcpy(&b1, b.data(), 8);
    std::memcpy(&a2, a.data() + a.size() - 8, 8);
    std::memcpy(&b2, b.data() + b.size() - 8, 8);
    return a1 == b1 && a2 == b2;
}
