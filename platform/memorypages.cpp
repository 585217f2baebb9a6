#include "platform/memorypages.h"

#include <malloc.h>
#include <sys/mman.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Where the next aligned mapping would continue the last one downward, as the system places
// new mappings.
std::atomic<uintptr_t> g_nextAligned{0};

void* MapPages(size_t size, uintptr_t hint = 0)
{
    void* pages = mmap(reinterpret_cast<void*>(hint), size, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : pages;
}

void Unmap(const std::vector<PageRun>& runs)
{
    for (const PageRun& run : runs)
        munmap(run.start, run.size);
    // What was freed on the heap beside them goes back as well.
    malloc_trim(0);
}

// The runs waiting to be given back, and the thread that gives them back. Never destroyed:
// the thread may still be at work when the program ends.
class Unmapper {
public:
    static Unmapper& Get()
    {
        static Unmapper* unmapper = new Unmapper;
        return *unmapper;
    }

    void Add(std::vector<PageRun> runs)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (!m_bStarted) {
                try {
                    std::thread(&Unmapper::Work, this).detach();
                    m_bStarted = true;
                } catch (const std::system_error&) {
                }
            }
            if (m_bStarted) {
                m_waiting.insert(m_waiting.end(), runs.begin(), runs.end());
                ++m_nAdded;
                m_changed.notify_all();
                return;
            }
        }
        Unmap(runs);
    }

    void Wait()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        const uint64_t added = m_nAdded;
        m_changed.wait(hold, [&] { return m_nDone >= added; });
    }

private:
    void Work()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;) {
            m_changed.wait(hold, [&] { return !m_waiting.empty(); });
            std::vector<PageRun> runs;
            runs.swap(m_waiting);
            const uint64_t added = m_nAdded;
            hold.unlock();
            Unmap(runs);
            hold.lock();
            m_nDone = added;
            m_changed.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<PageRun> m_waiting;
    bool m_bStarted = false;
    uint64_t m_nAdded = 0; // batches handed over
    uint64_t m_nDone = 0;  // of those, the batches given back
};

} // namespace

void* MapAlignedPages(size_t size, bool hugePages)
{
    // Asked for just below the last one, a mapping is mostly aligned as that one was, and
    // joins it; otherwise twice the size is mapped and trimmed to it.
    const uintptr_t hint = g_nextAligned.load(std::memory_order_relaxed);
    char* aligned = static_cast<char*>(MapPages(size, hint % size == 0 ? hint : 0));
    if (aligned && reinterpret_cast<uintptr_t>(aligned) % size != 0) {
        munmap(aligned, size);
        char* wide = static_cast<char*>(MapPages(2 * size));
        if (!wide)
            return nullptr;
        const uintptr_t start = reinterpret_cast<uintptr_t>(wide);
        aligned = wide + (size - start % size) % size;
        if (aligned > wide)
            munmap(wide, size_t(aligned - wide));
        if (aligned + size < wide + 2 * size)
            munmap(aligned + size, size_t(wide + 2 * size - (aligned + size)));
    }
    if (!aligned)
        return nullptr;
    g_nextAligned.store(reinterpret_cast<uintptr_t>(aligned) - size, std::memory_order_relaxed);
    // Where the system gives no huge pages, or not to those who ask, the pages stay small.
    if (hugePages)
        madvise(aligned, size, MADV_HUGEPAGE);
    return aligned;
}

void UnmapPagesLater(std::vector<PageRun> runs)
{
    if (!runs.empty())
        Unmapper::Get().Add(std::move(runs));
}

void WaitForUnmappedPages()
{
    Unmapper::Get().Wait();
}
