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
// clear(). The chunks grow to 2 MiB, which the kernel may back with one huge page each: the
// memory for a big file's days, faulted in 4 KiB at a time, costs more than reading the file.
template <typename T> class ChunkedRecords
{
    static_assert(std::is_trivially_destructible_v<T>); // the chunks are freed as they are

public:
    bool empty() const { return m_chunks.empty(); }
    T& back() { return m_chunks.back().records[m_chunks.back().used - 1]; }
    void clear() { m_chunks.clear(); }

    T& push_back(const T& record)
    {
        if (m_chunks.empty() || m_chunks.back().used == m_chunks.back().capacity) {
            grow();
        }
        Chunk& last = m_chunks.back();
        return *::new (last.records + last.used++) T(record);
    }

    // The first record that `before` is not true of (all it is true of come first), or none.
    template <typename Before> const T* find(const Before& before) const
    {
        const auto chunk = firstChunkNotBefore(before);
        if (chunk == m_chunks.end()) {
            return nullptr;
        }
        return std::partition_point(chunk->records, chunk->records + chunk->used, before);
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
        for (const T* r = std::partition_point(chunk->records, chunk->records + chunk->used, before);;) {
            for (const T* end = chunk->records + chunk->used; r != end; ++r) {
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
        size_t used = 0;
    };

    template <typename Before> auto firstChunkNotBefore(const Before& before) const
    {
        return std::partition_point(m_chunks.begin(), m_chunks.end(),
                                    [&before](const Chunk& c) { return before(c.records[c.used - 1]); });
    }

    void grow()
    {
        const size_t bytes =
            m_chunks.empty() ? FirstBytes : std::min(HugeBytes, 2 * m_chunks.back().capacity * sizeof(T));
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
    }

    std::vector<Chunk> m_chunks;
};
