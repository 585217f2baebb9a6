// Blocks of one size for the many small objects of a long edit session (segments, undo steps):
// no heap header per object, no search of the heap's free lists, and neighbours in memory.
// Freed blocks are kept for the next objects, never handed back. Under the address sanitizer
// every block comes from the heap, so that it still sees each object's use after its end.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

#include <wx/debug.h>

#if defined(__SANITIZE_ADDRESS__)
#define OHEX_POOL_USES_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OHEX_POOL_USES_HEAP 1
#endif
#endif

// The bytes that the pools hold free for reuse: the heap counts them as in use.
inline std::atomic<uint64_t> g_pooledFreeBytes{0};

template <typename T>
class ObjectPool {
public:
    static void* Allocate()
    {
#ifdef OHEX_POOL_USES_HEAP
        return ::operator new(kBlock);
#else
        State& s = TheState();
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.free) {
            void* block = s.free;
            s.free = *static_cast<void**>(block);
            g_pooledFreeBytes.fetch_sub(kBlock, std::memory_order_relaxed);
            return block;
        }
        if (s.next == s.end) {
            s.next = static_cast<char*>(::operator new(kSlab));
            s.end = s.next + kSlab / kBlock * kBlock;
        }
        void* block = s.next;
        s.next += kBlock;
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
        State& s = TheState();
        std::lock_guard<std::mutex> hold(s.lock);
        *static_cast<void**>(block) = s.free;
        s.free = block;
        g_pooledFreeBytes.fetch_add(kBlock, std::memory_order_relaxed);
#endif
    }

    // Frees many blocks with one hold of the lock: blocks added are chained here and go back
    // to the pool together when the batch ends.
    class FreeBatch {
    public:
        FreeBatch() = default;
        ~FreeBatch()
        {
#ifndef OHEX_POOL_USES_HEAP
            if (!m_first)
                return;
            State& s = TheState();
            std::lock_guard<std::mutex> hold(s.lock);
            *static_cast<void**>(m_last) = s.free;
            s.free = m_first;
            g_pooledFreeBytes.fetch_add(m_count * kBlock, std::memory_order_relaxed);
#endif
        }
        FreeBatch(const FreeBatch&) = delete;
        FreeBatch& operator=(const FreeBatch&) = delete;

        void Add(void* block)
        {
#ifdef OHEX_POOL_USES_HEAP
            ::operator delete(block);
#else
            *static_cast<void**>(block) = m_first;
            m_first = block;
            if (!m_last)
                m_last = block;
            ++m_count;
#endif
        }

#ifndef OHEX_POOL_USES_HEAP
    private:
        void* m_first = nullptr;
        void* m_last = nullptr;
        uint64_t m_count = 0;
#endif
    };

private:
    static constexpr size_t kBlock = (sizeof(T) + alignof(T) - 1) / alignof(T) * alignof(T);
    static constexpr size_t kSlab = 1 << 16;
    static_assert(kBlock >= sizeof(void*), "a free block holds the link to the next");
    static_assert(alignof(T) <= alignof(std::max_align_t), "slabs are aligned for any type");

    struct State {
        std::mutex lock;
        void* free = nullptr;
        char* next = nullptr;
        char* end = nullptr;
    };
    // Never destroyed: objects may end after the static destructors ran.
    static State& TheState()
    {
        static State* state = new State;
        return *state;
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
