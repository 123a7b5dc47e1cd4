// The log table's two orders: by weekday text as the locale compares it, and by compare_items.
#include "core/logview/LogTable.h"

#include "core/logview/LogTableText.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <string>
#include <unordered_map>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

char16_t foldAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

int compareFoldingAscii(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = foldAscii(a[i].unicode());
        const char16_t cb = foldAscii(b[i].unicode());
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool isAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

// The first 16 bytes of a text in an encoding whose byte order is compare_items' order: a folded
// ASCII character is its byte, any other UTF-16 code unit three bytes of 0x80 and up. Longer texts
// that share their first 16 bytes are told apart by comparing them in full.
constexpr quint32 KeyBytes = 16;
constexpr quint32 LongKey = KeyBytes + 1;

struct Record
{
    quint64 key[2] = {0, 0};
    quint32 length = 0; // of the key, LongKey for a longer one; complemented for a descending sort
    int line = 0;
};

class KeyWriter
{
public:
    void byte(unsigned b)
    {
        if (m_length < KeyBytes) {
            m_record.key[m_length / 8] |= quint64(b) << (56 - 8 * (m_length % 8));
        }
        ++m_length;
    }
    void unit(char16_t u)
    {
        u = foldAscii(u);
        if (u < 0x80) {
            byte(u);
            return;
        }
        byte(0x80 + (u >> 12));
        byte((u >> 6) & 0x3F);
        byte(u & 0x3F);
    }
    Record done(int line)
    {
        m_record.length = std::min(m_length, LongKey);
        m_record.line = line;
        return m_record;
    }

private:
    Record m_record;
    quint32 m_length = 0;
};

// ASCII bytes are their own key once a-z are folded: two big-endian words, no loop per byte.
Record keyOf(std::string_view asciiField, int line)
{
    uchar bytes[KeyBytes] = {};
    const size_t size = std::min<size_t>(asciiField.size(), KeyBytes);
    std::copy_n(asciiField.data(), size, bytes); // an empty field may have no data at all
    for (uchar& b : bytes) {
        b = uchar(b - (unsigned(b - 'a') < 26 ? 'a' - 'A' : 0));
    }
    Record r;
    r.key[0] = qFromBigEndian<quint64>(bytes);
    r.key[1] = qFromBigEndian<quint64>(bytes + 8);
    r.length = std::min(quint32(asciiField.size()), LongKey);
    r.line = line;
    return r;
}

Record keyOf(QStringView text, int line)
{
    KeyWriter key;
    for (const QChar c : text) {
        key.unit(c.unicode());
    }
    return key.done(line);
}

// A key of one or two words: short texts sort in records of 16 bytes rather than 24.
template <int Words> struct Packed
{
    quint64 key[Words];
    quint32 length;
    int line;
};

template <int Words> Packed<Words> pack(const Record& r)
{
    Packed<Words> p;
    for (int w = 0; w < Words; ++w) {
        p.key[w] = r.key[w];
    }
    p.length = r.length;
    p.line = r.line;
    return p;
}

// Position 0 is the length, then the key's bytes from the last to the first.
template <int Words> constexpr int Positions = Words * 8 + 1;

template <int Words> unsigned byteAt(const Packed<Words>& r, int position)
{
    if (position == 0) {
        return r.length & 0xFF;
    }
    const int k = Positions<Words> - 1 - position;
    return unsigned(r.key[k / 8] >> (56 - 8 * (k % 8))) & 0xFF;
}

// Least significant byte first; each pass is stable, and one where all records share their byte
// is left out.
template <int Words> void radixSort(std::vector<Packed<Words>>& records)
{
    constexpr int Count = Positions<Words>;
    std::vector<std::array<quint32, 256>> counts(Count, std::array<quint32, 256>{});
    for (const auto& r : records) {
        for (int p = 0; p < Count; ++p) {
            ++counts[size_t(p)][byteAt(r, p)];
        }
    }
    std::vector<Packed<Words>> buffer;
    for (int p = 0; p < Count; ++p) {
        auto& count = counts[size_t(p)];
        if (std::find(count.begin(), count.end(), quint32(records.size())) != count.end()) {
            continue;
        }
        buffer.resize(records.size());
        quint32 sum = 0;
        for (quint32& c : count) {
            sum += std::exchange(c, sum);
        }
        for (const auto& r : records) {
            buffer[count[byteAt(r, p)]++] = r;
        }
        records.swap(buffer);
    }
}

template <int Words> bool keyLess(const Packed<Words>& a, const Packed<Words>& b)
{
    for (int w = 0; w < Words; ++w) {
        if (a.key[w] != b.key[w]) {
            return a.key[w] < b.key[w];
        }
    }
    return a.length < b.length;
}

template <int Words> bool sameKey(const Packed<Words>& a, const Packed<Words>& b)
{
    return std::equal(a.key, a.key + Words, b.key) && a.length == b.length;
}

// A column of few distinct texts (weekdays, comments, start times) is counted into place in one
// pass, rather than in one pass per byte. False when there are more.
template <int Words> bool sortFewDistinct(std::vector<Packed<Words>>& records)
{
    constexpr size_t Few = 64;
    std::vector<Packed<Words>> distinct;
    std::vector<quint8> which(records.size());
    size_t last = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        if (last >= distinct.size() || !sameKey(records[i], distinct[last])) {
            last = 0;
            while (last < distinct.size() && !sameKey(records[i], distinct[last])) {
                ++last;
            }
            if (last == distinct.size()) {
                if (distinct.size() == Few) {
                    return false;
                }
                distinct.push_back(records[i]);
            }
        }
        which[i] = quint8(last);
    }
    std::vector<size_t> byKey(distinct.size());
    std::iota(byKey.begin(), byKey.end(), 0);
    std::sort(byKey.begin(), byKey.end(),
              [&](size_t a, size_t b) { return keyLess(distinct[a], distinct[b]); });
    std::vector<quint32> start(distinct.size() + 1, 0);
    std::vector<size_t> rank(distinct.size());
    for (size_t r = 0; r < byKey.size(); ++r) {
        rank[byKey[r]] = r;
    }
    for (const quint8 w : which) {
        ++start[rank[w] + 1];
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<Packed<Words>> sorted(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        sorted[start[rank[which[i]]]++] = records[i];
    }
    records.swap(sorted);
    return true;
}

// Rows whose long keys are equal, in full text order; stable.
template <int Words, typename TextOf>
void sortLongTies(std::vector<Packed<Words>>& records, int direction, TextOf textOf)
{
    const quint32 longKey = direction < 0 ? 0xFF - LongKey : LongKey;
    for (size_t first = 0; first < records.size();) {
        size_t end = first + 1;
        while (end < records.size() && sameKey(records[first], records[end])) {
            ++end;
        }
        if (records[first].length == longKey && end - first > 1) {
            std::vector<std::pair<QString, int>> texts;
            for (size_t i = first; i < end; ++i) {
                texts.emplace_back(textOf(records[i].line), records[i].line);
            }
            std::stable_sort(texts.begin(), texts.end(), [&](const auto& a, const auto& b) {
                return direction * compareFoldingAscii(a.first, b.first) < 0;
            });
            for (size_t i = first; i < end; ++i) {
                records[i].line = texts[i - first].second;
            }
        }
        first = end;
    }
}

// Records of one stretch of rows, sorted; their lines go to `out`.
template <int Words, typename TextOf>
void sortChunk(const std::vector<Record>& keys, int direction, TextOf textOf, int* out)
{
    std::vector<Packed<Words>> records(keys.size());
    for (size_t i = 0; i < records.size(); ++i) {
        records[i] = pack<Words>(keys[i]);
    }
    if (!sortFewDistinct(records)) {
        radixSort(records);
    }
    sortLongTies(records, direction, textOf);
    for (size_t i = 0; i < records.size(); ++i) {
        out[i] = records[i].line;
    }
}

bool sameFullKey(const Record& a, const Record& b)
{
    return a.key[0] == b.key[0] && a.key[1] == b.key[1] && a.length == b.length;
}

bool fullKeyLess(const Record& a, const Record& b)
{
    if (a.key[0] != b.key[0]) {
        return a.key[0] < b.key[0];
    }
    if (a.key[1] != b.key[1]) {
        return a.key[1] < b.key[1];
    }
    return a.length < b.length;
}

// Merges the sorted stretches of `chunk` lines in `byChunk`, each head's key worked out anew.
template <typename KeyOf, typename TextOf>
std::vector<int> mergedChunks(const std::vector<int>& byChunk, size_t chunk, int direction, KeyOf keyOf,
                              TextOf textOf)
{
    const quint32 longKey = direction < 0 ? 0xFF - LongKey : LongKey;
    struct Head
    {
        size_t next;
        size_t end;
        Record key;
    };
    std::vector<Head> heads;
    for (size_t first = 0; first < byChunk.size(); first += chunk) {
        const size_t end = std::min(byChunk.size(), first + chunk);
        heads.push_back({first, end, keyOf(byChunk[first])});
    }
    // Whether head a goes before head b; the earlier stretch wins a tie.
    const auto before = [&](size_t a, size_t b) {
        const Record& ka = heads[a].key;
        const Record& kb = heads[b].key;
        if (!sameFullKey(ka, kb)) {
            return fullKeyLess(ka, kb);
        }
        if (ka.length == longKey) {
            const int c = direction * compareFoldingAscii(textOf(ka.line), textOf(kb.line));
            if (c != 0) {
                return c < 0;
            }
        }
        return a < b;
    };
    const auto after = [&](size_t a, size_t b) { return before(b, a); };
    std::vector<size_t> heap(heads.size());
    std::iota(heap.begin(), heap.end(), 0);
    std::make_heap(heap.begin(), heap.end(), after);
    std::vector<int> sorted;
    sorted.reserve(byChunk.size());
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), after);
        Head& h = heads[heap.back()];
        sorted.push_back(h.key.line);
        if (++h.next < h.end) {
            h.key = keyOf(byChunk[h.next]);
            std::push_heap(heap.begin(), heap.end(), after);
        } else {
            heap.pop_back();
        }
    }
    return sorted;
}

// A row's key as one array sorts it in place: the key's bytes, then its length (complemented for
// a descending sort) over the row's place in the order shown, which makes every key distinct and
// the sort stable; then the line.
constexpr quint32 PlaceBits = 24;
template <int Words> struct Sortable
{
    quint64 key[Words];
    quint32 lengthAndPlace;
    int line;
};

template <int Words> bool sortableLess(const Sortable<Words>& a, const Sortable<Words>& b)
{
    for (int w = 0; w < Words; ++w) {
        if (a.key[w] != b.key[w]) {
            return a.key[w] < b.key[w];
        }
    }
    return a.lengthAndPlace < b.lengthAndPlace;
}

// Rows whose long keys are equal, in full text order, each run kept in the order shown on ties.
template <int Words, typename TextOf>
void orderLongTies(std::vector<Sortable<Words>>& rows, int direction, TextOf textOf)
{
    const quint32 longKey = (direction < 0 ? 0xFF - LongKey : LongKey) << PlaceBits;
    const auto sameKey = [](const Sortable<Words>& a, const Sortable<Words>& b) {
        return std::equal(a.key, a.key + Words, b.key) &&
               (a.lengthAndPlace >> PlaceBits) == (b.lengthAndPlace >> PlaceBits);
    };
    for (size_t first = 0; first < rows.size();) {
        size_t end = first + 1;
        while (end < rows.size() && sameKey(rows[first], rows[end])) {
            ++end;
        }
        if ((rows[first].lengthAndPlace & ~((1u << PlaceBits) - 1)) == longKey && end - first > 1) {
            std::vector<std::pair<QString, int>> texts;
            for (size_t i = first; i < end; ++i) {
                texts.emplace_back(textOf(rows[i].line), rows[i].line);
            }
            std::stable_sort(texts.begin(), texts.end(), [&](const auto& a, const auto& b) {
                return direction * compareFoldingAscii(a.first, b.first) < 0;
            });
            for (size_t i = first; i < end; ++i) {
                rows[i].line = texts[i - first].second;
            }
        }
        first = end;
    }
}

// The keys are worked out in file order, where the bytes lie one after the other, and sorted in
// the one array they were written to: no second copy of them, and no row read out of turn.
template <int Words, typename KeyOf, typename TextOf>
void sortInPlace(std::vector<int>& order, KeyOf keyOf, int direction, TextOf textOf)
{
    std::vector<Sortable<Words>> rows(order.size());
    for (size_t line = 0; line < rows.size(); ++line) {
        const Record r = keyOf(int(line));
        Sortable<Words>& s = rows[line];
        for (int w = 0; w < Words; ++w) {
            s.key[w] = r.key[w];
        }
        s.lengthAndPlace = (r.length & 0xFF) << PlaceBits;
        s.line = int(line);
    }
    for (size_t place = 0; place < order.size(); ++place) {
        rows[size_t(order[place])].lengthAndPlace |= quint32(place);
    }
    std::sort(rows.begin(), rows.end(), sortableLess<Words>);
    orderLongTies(rows, direction, textOf);
    for (size_t i = 0; i < rows.size(); ++i) {
        order[i] = rows[i].line;
    }
}

// A sort's scratch arrays, once freed, stay in malloc's heap (its threshold for mapping a large
// block grows with each one freed) and would count to the viewer until it closes: they go back
// to the system when the sort is done.
struct ScratchReturned
{
    ScratchReturned() = default;
    ScratchReturned(const ScratchReturned&) = delete;
    ScratchReturned& operator=(const ScratchReturned&) = delete;
    ~ScratchReturned()
    {
#ifdef __GLIBC__
        ::malloc_trim(0);
#endif
    }
};

} // namespace

struct LogTable::SortKeys
{
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // Texts beyond ASCII are few and repeat ("DFÜ: ..."): each is decoded once, up to a limit.
    static constexpr size_t KnownLimit = 4096;

    const LogTable& table;
    int column;
    std::unordered_map<std::string, Record, Hash, std::equal_to<>> known;

    // The length of the key of(line) would give, mostly without working it out.
    quint32 lengthOf(int line)
    {
        const std::string_view field = nthField(table.bytesOf(line), column);
        return isAscii(field) ? std::min(quint32(field.size()), LongKey) : of(line).length;
    }

    Record of(int line)
    {
        const std::string_view bytes = table.bytesOf(line);
        const std::string_view field = nthField(bytes, column);
        if (isAscii(field)) {
            return keyOf(field, line);
        }
        // The same bytes read alike unless the line is not UTF-8.
        const bool utf8 = table.isUtf8(bytes);
        if (utf8) {
            const auto found = known.find(field);
            if (found != known.end()) {
                Record r = found->second;
                r.line = line;
                return r;
            }
        }
        const Record r = keyOf(QStringView(table.fieldOf(line, column)), line);
        if (utf8 && known.size() < KnownLimit) {
            known.emplace(std::string(field), r);
        }
        return r;
    }
};

void LogTable::sortBy(int column, int direction)
{
    const ScratchReturned scratch;
    // A place must fit beside the key's length; a longer log is sorted in stretches.
    if (m_order.size() >= (size_t(1) << PlaceBits)) {
        sortBy(column, direction, DefaultSortChunk);
        return;
    }
    SortKeys keyOfLine{*this, column, {}};
    const auto keyOf = [&](int line) {
        Record r = keyOfLine.of(line);
        if (direction < 0) {
            r.key[0] = ~r.key[0];
            r.key[1] = ~r.key[1];
            r.length = 0xFF - r.length;
        }
        return r;
    };
    const auto textOf = [&](int line) { return fieldOf(line, column); };
    quint32 longest = 0;
    for (int line = 0; line < size() && longest <= 8; ++line) {
        longest = std::max(longest, keyOfLine.lengthOf(line));
    }
    if (longest <= 8) {
        sortInPlace<1>(m_order, keyOf, direction, textOf);
    } else {
        sortInPlace<2>(m_order, keyOf, direction, textOf);
    }
}

// The rows shown are sorted a stretch of `chunkRows` at a time, then the stretches are merged, the
// keys worked out anew from the bytes as they are needed: a sort needs little memory beside the
// table, however long the log. Ties go to the earlier stretch, so the sort stays stable.
void LogTable::sortBy(int column, int direction, int chunkRows)
{
    SortKeys keyOfLine{*this, column, {}};
    const auto directed = [direction](Record r) {
        if (direction < 0) {
            r.key[0] = ~r.key[0];
            r.key[1] = ~r.key[1];
            r.length = 0xFF - r.length;
        }
        return r;
    };
    const auto keyOf = [&](int line) { return directed(keyOfLine.of(line)); };
    const auto textOf = [&](int line) { return fieldOf(line, column); };
    const size_t rows = m_order.size();
    const size_t chunk = size_t(std::max(1, chunkRows));
    std::vector<int> byChunk(rows);
    std::vector<Record> keys;
    for (size_t first = 0; first < rows; first += chunk) {
        const size_t end = std::min(rows, first + chunk);
        keys.resize(end - first);
        quint32 longest = 0;
        for (size_t i = first; i < end; ++i) {
            const Record r = keyOfLine.of(m_order[i]);
            longest = std::max(longest, r.length);
            keys[i - first] = directed(r);
        }
        if (longest <= 8) {
            sortChunk<1>(keys, direction, textOf, byChunk.data() + first);
        } else {
            sortChunk<2>(keys, direction, textOf, byChunk.data() + first);
        }
    }
    keys = {};
    if (rows <= chunk) {
        m_order = std::move(byChunk);
        return;
    }
    m_order = mergedChunks(byChunk, chunk, direction, keyOf, textOf);
}

void LogTable::sortByFirstColumn(const QCollator& collator)
{
    const ScratchReturned scratch;
    // Weekday texts are few: number the distinct ones, rank them once, then count the rows into place.
    std::unordered_map<std::string, int> idOf;
    std::vector<QString> texts;
    std::vector<int> ids(m_starts.size());
    std::string lastTag;
    int lastId = -1;
    for (int line = 0; line < int(m_starts.size()); ++line) {
        const std::string_view bytes = bytesOf(line);
        const std::string_view tag = nthField(bytes, 0);
        if (lastId >= 0 && tag == lastTag && isAscii(tag)) {
            ids[size_t(line)] = lastId;
            continue;
        }
        // The same bytes read differently in a line that is not UTF-8.
        const std::string key = (isAscii(tag) || isUtf8(bytes) ? "u" : "w") + std::string(tag);
        const auto [at, added] = idOf.emplace(key, int(texts.size()));
        if (added) {
            texts.push_back(fieldOf(line, 0));
        }
        ids[size_t(line)] = lastId = at->second;
        lastTag.assign(tag);
    }

    std::vector<int> byText(texts.size());
    std::iota(byText.begin(), byText.end(), 0);
    std::sort(byText.begin(), byText.end(),
              [&](int a, int b) { return collator.compare(texts[size_t(a)], texts[size_t(b)]) < 0; });
    std::vector<int> rank(texts.size());
    int r = 0;
    for (size_t i = 0; i < byText.size(); ++i) {
        if (i > 0 && collator.compare(texts[size_t(byText[i - 1])], texts[size_t(byText[i])]) != 0) {
            ++r;
        }
        rank[size_t(byText[i])] = r;
    }

    std::vector<int> start(size_t(r) + 2, 0);
    for (const int line : m_order) {
        ++start[size_t(rank[size_t(ids[size_t(line)])]) + 1];
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<int> sorted(m_order.size());
    for (const int line : m_order) {
        sorted[size_t(start[size_t(rank[size_t(ids[size_t(line)])])]++)] = line;
    }
    m_order = std::move(sorted);
}

int compare_items(const LogRow& row1, const LogRow& row2, int column, int direction)
{
    return direction * compareFoldingAscii(row1.text(column), row2.text(column));
}
