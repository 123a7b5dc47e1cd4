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
#pragma GCC unroll 4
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

// The marks of the 64 bytes from each line start of [begin, end), for line starts in order: each
// block of 64 bytes is marked once and a line's marks are shifted out of two blocks, instead of
// marking 64 bytes anew at every line. Only while 64 bytes from the line start are there.
class BlockMarks
{
public:
    BlockMarks(const char* begin, const char* end) : m_block(begin), m_end(end)
    {
        if (end - begin >= 128) {
            m_first = lineMarksOf(begin);
            m_second = lineMarksOf(begin + 64);
        } else {
            m_block = nullptr;
        }
    }

    [[gnu::always_inline]] LineMarks at(const char* p)
    {
        if (!m_block) [[unlikely]] {
            return lineMarksOf(p);
        }
        if (p - m_block >= 64 && !advanceTo(p)) [[unlikely]] {
            return lineMarksOf(p);
        }
        const qptrdiff offset = p - m_block;
        // Shifted by 63 - offset and once more: a shift by 64 would be undefined.
        return {(m_first.lineEnds >> offset) | ((m_second.lineEnds << 1) << (63 - offset)),
                (m_first.separators >> offset) | ((m_second.separators << 1) << (63 - offset))};
    }

private:
    bool advanceTo(const char* p)
    {
        if (p - m_block < 128 && m_end - m_block >= 192) {
            m_block += 64;
            m_first = m_second;
            m_second = lineMarksOf(m_block + 64);
            return true;
        }
        if (m_end - p >= 128) {
            m_block = p;
            m_first = lineMarksOf(p);
            m_second = lineMarksOf(p + 64);
            return true;
        }
        m_block = nullptr;
        return false;
    }

    const char* m_block; // the first block: the marks of 128 bytes from here are known
    const char* const m_end;
    LineMarks m_first, m_second;
};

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
