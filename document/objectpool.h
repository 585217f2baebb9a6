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
