#pragma once

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include <sys/mman.h>

// Records appended in order, in chunks that never move: a reference to one stays good until
// clear(). The chunks grow from 4 KiB to 64 KiB, then are of 2 MiB, which the kernel may back with
// one huge page each: the memory for a big file's days, faulted in 4 KiB at a time, costs more
// than reading the file.
template <typename T> class ChunkedRecords
{
    static_assert(std::is_trivially_destructible_v<T>); // the chunks are freed as they are

public:
    ChunkedRecords() = default;
    // The place of the next record points into the chunks: moved, it would point into another's.
    ChunkedRecords(ChunkedRecords&&) = delete;
    ChunkedRecords& operator=(ChunkedRecords&&) = delete;

    bool empty() const { return m_chunks.empty(); }
    T& back() { return m_next[-1]; }
    void clear()
    {
        m_chunks.clear();
        m_next = m_limit = nullptr;
    }

    // Where the next record goes is kept apart from the chunks: a day of a big file is appended
    // every few lines, and this is one comparison and one store.
    [[gnu::always_inline]] T& push_back(const T& record)
    {
        if (m_next == m_limit) [[unlikely]] {
            grow();
        }
        return *::new (m_next++) T(record);
    }

    // The first record that `before` is not true of (all it is true of come first), or none.
    template <typename Before> const T* find(const Before& before) const
    {
        const auto chunk = firstChunkNotBefore(before);
        if (chunk == m_chunks.end()) {
            return nullptr;
        }
        return std::partition_point<const T*>(chunk->records, endOf(*chunk), before);
    }
    template <typename Before> T* find(const Before& before)
    {
        return const_cast<T*>(std::as_const(*this).find(before));
    }

    // Calls `take` with each record from the first that `before` is not true of, while it says so.
    template <typename Before, typename Take> void from(const Before& before, const Take& take) const
    {
        auto chunk = firstChunkNotBefore(before);
        if (chunk == m_chunks.end()) {
            return;
        }
        for (const T* r = std::partition_point<const T*>(chunk->records, endOf(*chunk), before);;) {
            for (const T* end = endOf(*chunk); r != end; ++r) {
                if (!take(*r)) {
                    return;
                }
            }
            if (++chunk == m_chunks.end()) {
                return;
            }
            r = chunk->records;
        }
    }

private:
    static constexpr size_t FirstBytes = 4096;
    // Past this, the next chunk is a huge one at once: doubling on to 2 MiB would fault in 2 MiB
    // more 4 KiB at a time, measured a tenth of the time a big volume file takes to read.
    static constexpr size_t SmallBytes = 64 * 1024;
    static constexpr size_t HugeBytes = size_t(2) << 20;

    struct Free
    {
        void operator()(T* records) const { std::free(records); }
    };
    struct Chunk
    {
        std::unique_ptr<T[], Free> owner;
        T* records = nullptr;
        size_t capacity = 0;
    };

    // Only the last chunk is not full; no chunk is empty.
    const T* endOf(const Chunk& c) const { return &c == &m_chunks.back() ? m_next : c.records + c.capacity; }

    template <typename Before> auto firstChunkNotBefore(const Before& before) const
    {
        return std::partition_point(m_chunks.begin(), m_chunks.end(),
                                    [this, &before](const Chunk& c) { return before(endOf(c)[-1]); });
    }

    [[gnu::noinline]] void grow()
    {
        const size_t doubled = m_chunks.empty() ? FirstBytes : 2 * m_chunks.back().capacity * sizeof(T);
        const size_t bytes = doubled > SmallBytes ? HugeBytes : doubled;
        void* memory = bytes == HugeBytes ? std::aligned_alloc(HugeBytes, bytes) : std::malloc(bytes);
        if (!memory) {
            throw std::bad_alloc();
        }
        if (bytes == HugeBytes) {
            ::madvise(memory, bytes, MADV_HUGEPAGE); // only advice: without it the chunk is as good
        }
        Chunk chunk;
        chunk.records = static_cast<T*>(memory);
        chunk.owner.reset(chunk.records);
        chunk.capacity = bytes / sizeof(T);
        m_chunks.push_back(std::move(chunk));
        m_next = m_chunks.back().records;
        m_limit = m_next + m_chunks.back().capacity;
    }

    std::vector<Chunk> m_chunks;
    T* m_next = nullptr;  // in the last chunk
    T* m_limit = nullptr; // its end
};
