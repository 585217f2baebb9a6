/*
 * Keeps the list of every pool for ReleaseFreePoolChunks, and maps, lists and takes back the
 * chunks of each pool. A chunk's head sits at the start of its pages, where ChunkOf finds it by
 * masking a block's address down to the chunk size. AddChunk lays out blocks after that head, List
 * and Unlist keep each pool's list of chunks with room, and TakeFree removes empty chunks, which
 * ReleaseFreePoolChunks unmaps after letting go of every lock.
 */
#include "document/objectpool.h"

#include "platform/memorypages.h"

namespace pooling {

namespace {

// Every pool made so far, each listed once by its constructor.
struct PoolList {
    std::mutex lock;
    ChunkList* first = nullptr;
};

PoolList& Pools()
{
    // Never destroyed, as the pools themselves.
    static PoolList* pools = new PoolList;
    return *pools;
}

// Blocks start past the chunk's head, aligned for any type.
constexpr size_t kHeadSize = (sizeof(Chunk) + alignof(std::max_align_t) - 1) /
                             alignof(std::max_align_t) * alignof(std::max_align_t);

} // namespace

ChunkList::ChunkList(size_t blockSize) : m_nBlock(blockSize)
{
    PoolList& pools = Pools();
    std::lock_guard<std::mutex> hold(pools.lock);
    // Pools are never destroyed, so the list never points at a pool that is gone.
    nextPool = pools.first;
    pools.first = this;
}

void ChunkList::List(Chunk* c)
{
    c->prev = nullptr;
    c->next = m_first;
    if (m_first)
        m_first->prev = c;
    m_first = c;
    c->listed = true;
}

void ChunkList::Unlist(Chunk* c)
{
    (c->prev ? c->prev->next : m_first) = c->next;
    if (c->next)
        c->next->prev = c->prev;
    c->prev = c->next = nullptr;
    c->listed = false;
}

Chunk* ChunkList::AddChunk()
{
    // The flag is false only for a pool's first chunk.
    void* pages = MapAlignedPages(kChunkSize, m_pKept != nullptr);
    if (!pages)
        throw std::bad_alloc();
    Chunk* c = new (pages) Chunk;
    c->fresh = static_cast<char*>(pages) + kHeadSize;
    // Rounds down to whole blocks: with a 48-byte head and 48-byte blocks, (2097152 - 48) / 48 =
    // 43689 blocks fit, leaving 32 bytes unused.
    c->end = c->fresh + (kChunkSize - kHeadSize) / m_nBlock * m_nBlock;
    g_pooledChunkBytes.fetch_add(kChunkSize, std::memory_order_relaxed);
    g_pooledFreeBytes.fetch_add(uint64_t(c->end - c->fresh), std::memory_order_relaxed);
    if (!m_pKept)
        m_pKept = c;
    List(c);
    return c;
}

void ChunkList::TakeFree(std::vector<PageRun>& taken)
{
    for (Chunk* c = m_first; c;) {
        // Taken first, because Unlist clears the chunk's links.
        Chunk* next = c->next;
        // An empty chunk is always on this list, since Put lists any chunk it frees into.
        if (c->used == 0 && c != m_pKept) {
            Unlist(c);
            // The same block bytes that AddChunk added to the free count; with none in use, all of
            // them are free.
            const uint64_t blockBytes = uint64_t(c->end - reinterpret_cast<char*>(c)) - kHeadSize;
            g_pooledFreeBytes.fetch_sub(blockBytes, std::memory_order_relaxed);
            g_pooledChunkBytes.fetch_sub(kChunkSize, std::memory_order_relaxed);
            taken.push_back({c, kChunkSize});
        }
        c = next;
    }
}

} // namespace pooling

uint64_t ReleaseFreePoolChunks()
{
    std::vector<PageRun> taken;
    {
        pooling::PoolList& pools = pooling::Pools();
        std::lock_guard<std::mutex> hold(pools.lock);
        for (pooling::ChunkList* pool = pools.first; pool; pool = pool->nextPool) {
            std::lock_guard<std::mutex> holdPool(pool->lock);
            pool->TakeFree(taken);
        }
    }
    // Whole chunks: three empty chunks give 3 × 2097152 = 6291456 bytes.
    const uint64_t released = taken.size() * pooling::kChunkSize;
    UnmapPagesLater(std::move(taken));
    return released;
}
