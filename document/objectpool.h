// Blocks of one size for the many small objects of a long edit session (segments, undo steps):
// no heap header per object, no search of the heap's free lists, and neighbours in memory.
// Blocks come from chunks of pages taken from the system, and a freed block stays in its chunk
// for the next object. A pool keeps its first chunk, whose small pages become resident only as
// they are used, for the documents of the whole session; the chunks that a long edit session
// needs beyond it take huge pages, and go back to the system when a document closes once none
// of their blocks is in use (ReleaseFreePoolChunks). Under the address sanitizer every block
// comes from the heap, so that it still sees each object's use after its end.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include <wx/debug.h>

#if defined(__SANITIZE_ADDRESS__)
#define OHEX_POOL_USES_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OHEX_POOL_USES_HEAP 1
#endif
#endif

// The bytes of the pools' chunks, and of those the bytes not handed out: blocks freed and
// blocks not used yet. The heap does not count either.
inline std::atomic<uint64_t> g_pooledChunkBytes{0};
inline std::atomic<uint64_t> g_pooledFreeBytes{0};

// Gives the chunks of every pool that hold no block in use, but its first, back to the system,
// and then the heap's free pages, on a thread of its own (platform/memorypages.h); the bytes of
// the chunks. The pools count them as gone at once.
uint64_t ReleaseFreePoolChunks();

struct PageRun;

namespace pooling {

// A chunk past a pool's first is one huge page where the system gives them.
constexpr size_t kChunkSize = size_t(1) << 21;

// The head of a chunk: where its free blocks are and how many of its blocks are in use.
struct Chunk {
    Chunk* prev = nullptr; // in the pool's list of chunks with room
    Chunk* next = nullptr;
    bool listed = false;
    uint32_t used = 0;
    void* free = nullptr; // blocks freed, linked through their first word
    char* fresh;          // the blocks never handed out start here
    char* end;            // past the last whole block
};

inline Chunk* ChunkOf(void* block)
{
    return reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(block) &
                                    ~uintptr_t(kChunkSize - 1));
}

// The chunks of one pool. Every member but the constructor is called under `lock`.
class ChunkList {
public:
    // Listed among the pools that ReleaseFreePoolChunks goes through.
    explicit ChunkList(size_t blockSize);

    // A chunk with room: the one most recently freed into, or a new one. Throws bad_alloc when
    // the system gives no pages.
    Chunk* WithRoom() { return m_first ? m_first : AddChunk(); }
    void Unlist(Chunk* c);
    void Put(void* block)
    {
        Chunk* c = ChunkOf(block);
        *static_cast<void**>(block) = c->free;
        c->free = block;
        --c->used;
        if (!c->listed)
            List(c);
    }
    // Takes the chunks but the first that hold no block in use out of the pool, to be
    // unmapped.
    void TakeFree(std::vector<PageRun>& taken);

    std::mutex lock;
    ChunkList* nextPool = nullptr;

private:
    Chunk* AddChunk();
    void List(Chunk* c);

    const size_t m_nBlock;
    Chunk* m_first = nullptr;
    Chunk* m_pKept = nullptr; // the pool's first chunk, never given back
};

} // namespace pooling

template <typename T>
class ObjectPool {
public:
    static void* Allocate()
    {
#ifdef OHEX_POOL_USES_HEAP
        return ::operator new(kBlock);
#else
        pooling::ChunkList& pool = ThePool();
        std::lock_guard<std::mutex> hold(pool.lock);
        pooling::Chunk* c = pool.WithRoom();
        void* block;
        if (c->free) {
            block = c->free;
            c->free = *static_cast<void**>(block);
        } else {
            block = c->fresh;
            c->fresh += kBlock;
        }
        ++c->used;
        if (!c->free && c->fresh == c->end)
            pool.Unlist(c);
        g_pooledFreeBytes.fetch_sub(kBlock, std::memory_order_relaxed);
        return block;
#endif
    }

    static void Free(void* block)
    {
        if (!block)
            return;
#ifdef OHEX_POOL_USES_HEAP
        ::operator delete(block);
#else
        pooling::ChunkList& pool = ThePool();
        std::lock_guard<std::mutex> hold(pool.lock);
        pool.Put(block);
        g_pooledFreeBytes.fetch_add(kBlock, std::memory_order_relaxed);
#endif
    }

    // Frees many blocks with few holds of the lock: blocks added are gathered here and go
    // back to their chunks together.
    class FreeBatch {
    public:
        FreeBatch() = default;
        ~FreeBatch() { Flush(); }
        FreeBatch(const FreeBatch&) = delete;
        FreeBatch& operator=(const FreeBatch&) = delete;

        void Add(void* block)
        {
#ifdef OHEX_POOL_USES_HEAP
            ::operator delete(block);
#else
            if (m_count == kGathered)
                Flush();
            m_blocks[m_count++] = block;
#endif
        }

    private:
        void Flush()
        {
#ifndef OHEX_POOL_USES_HEAP
            if (m_count == 0)
                return;
            pooling::ChunkList& pool = ThePool();
            std::lock_guard<std::mutex> hold(pool.lock);
            for (size_t i = 0; i < m_count; ++i)
                pool.Put(m_blocks[i]);
            g_pooledFreeBytes.fetch_add(m_count * kBlock, std::memory_order_relaxed);
            m_count = 0;
#endif
        }

#ifndef OHEX_POOL_USES_HEAP
        static constexpr size_t kGathered = 256;
        void* m_blocks[kGathered];
        size_t m_count = 0;
#endif
    };

private:
    static constexpr size_t kBlock = (sizeof(T) + alignof(T) - 1) / alignof(T) * alignof(T);
    static_assert(kBlock >= sizeof(void*), "a free block holds the link to the next");
    static_assert(alignof(T) <= alignof(std::max_align_t), "chunks are aligned for any type");
    static_assert(kBlock <= pooling::kChunkSize / 16, "a chunk holds many blocks");

    // Never destroyed: objects may end after the static destructors ran.
    static pooling::ChunkList& ThePool()
    {
        static pooling::ChunkList* pool = new pooling::ChunkList(kBlock);
        return *pool;
    }
};

// Makes `new` and `delete` of a class of one size take its blocks from the class's pool.
template <typename T>
class Pooled {
public:
    static void* operator new(size_t size)
    {
        wxASSERT(size == sizeof(T));
        (void)size;
        return ObjectPool<T>::Allocate();
    }
    static void operator delete(void* p) { ObjectPool<T>::Free(p); }
};
