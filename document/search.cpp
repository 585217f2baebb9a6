#include "document/search.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "document/datasource.h"
#include "document/docview.h"
#include "document/hexdoc.h"
#include "document/searchkernel.h"
#include "platform/processors.h"
#include "util/numformat.h"
#include "util/scrollmath.h"
#include "util/userprompts.h"

namespace {

// HexDoc::Read takes 32-bit lengths; blocks for long patterns are read in pieces this size.
constexpr uint64_t kReadPiece = 0x40000000;

// The scan for a pattern's rarest byte gives way to a general search once, after every
// kHitsPerCheck occurrences of that byte that were not a match, they lie less than
// kMinHitDistance bytes apart on average: the scan then costs more than it skips.
constexpr uint64_t kHitsPerCheck = 64;
constexpr uint64_t kMinHitDistance = 48;

// -1: the default (the widest kernel; one thread fewer than the processors, at most three).
std::atomic<int> g_kernel{-1};
std::atomic<int> g_threads{-1};

SearchKernel CurrentKernel()
{
    static const SearchKernel widest = SupportedSearchKernels().back();
    const int chosen = g_kernel.load();
    return chosen < 0 ? widest : SearchKernel(chosen);
}

const CaseFoldTable& FoldTable()
{
    static const CaseFoldTable table;
    return table;
}

uint64_t LoadWord(const uint8_t* p)
{
    uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

void StoreWord(uint8_t* p, uint64_t word)
{
    std::memcpy(p, &word, 8);
}

// The table's mapping applied to the eight bytes of a word at once: a byte below 0x80 whose
// low seven bits lie in 'A'..'Z' gets bit 0x20. No sum carries into the next byte, because
// each adds at most 0x3F to a value of at most 0x7F.
uint64_t FoldWord(uint64_t word)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    uint64_t low7 = word & (0x7F * kOnes);
    uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;
    uint64_t aboveZ = low7 + (0x7F - 'Z') * kOnes;
    uint64_t upper = atLeastA & ~aboveZ & ~word & (0x80 * kOnes);
    return word | (upper >> 2);
}

// Copies `count` bytes, folding letters with kFold, last byte first with kReversed (then
// `target` must not overlap `source`; otherwise it may be `source` itself).
template <bool kFold, bool kReversed>
void CopyBytes(const uint8_t* source, size_t count, uint8_t* target)
{
    const CaseFoldTable& table = FoldTable();
    size_t words = count / 8;
    for (size_t i = 0; i < words; ++i) {
        uint64_t word = kReversed ? __builtin_bswap64(LoadWord(source + count - 8 * (i + 1)))
                                  : LoadWord(source + 8 * i);
        StoreWord(target + 8 * i, kFold ? FoldWord(word) : word);
    }
    for (size_t i = 8 * words; i < count; ++i) {
        uint8_t byte = kReversed ? source[count - 1 - i] : source[i];
        target[i] = kFold ? table[byte] : byte;
    }
}

std::unique_ptr<uint8_t[]> Allocate(uint64_t size)
{
    return std::unique_ptr<uint8_t[]>(size > SIZE_MAX ? nullptr : new (std::nothrow) uint8_t[size]);
}

// Finds one pattern in blocks: the first match forward, the last backward. It scans for the
// pattern's rarest byte (memchr, memrchr) and compares where it occurs; where that byte turns
// out to be common, it hands the rest of the block to the C library's substring search,
// reversing it for a backward search. Either way every candidate position is decided
// exactly, so the result is the same.
class PatternMatcher {
public:
    // `pattern` must outlive the matcher.
    PatternMatcher(const uint8_t* pattern, uint32_t length) : m_pPattern(pattern), m_nLength(length)
    {
        for (uint32_t i = 1; i < length; ++i)
            if (ByteCommonness(pattern[i]) < ByteCommonness(pattern[m_nRare]))
                m_nRare = i;
    }

    bool Find(bool forward, const uint8_t* block, uint64_t blockLength, uint64_t& position);

private:
    // A general search of the candidates [low, high): 1 with the match, 0 when there is
    // none, -1 when there was no memory for the reversed copy that a backward one needs.
    int FindAmong(bool forward, const uint8_t* block, uint64_t low, uint64_t high,
                  uint64_t& position);

    const uint8_t* m_pPattern;
    const uint32_t m_nLength;
    uint32_t m_nRare = 0; // the index of the byte that the scan looks for
    std::unique_ptr<uint8_t[]> m_reversedPattern;
    std::unique_ptr<uint8_t[]> m_scratch;
    uint64_t m_nScratchSize = 0;
};

bool PatternMatcher::Find(bool forward, const uint8_t* block, uint64_t blockLength,
                          uint64_t& position)
{
    if (m_nLength == 0 || blockLength < m_nLength)
        return false;
    const uint64_t candidates = blockLength - m_nLength + 1;
    // Match starts not yet ruled out: [low, high). Each occurrence of the rare byte decides
    // one candidate, and every candidate before it (forward) or after it (backward).
    uint64_t low = 0, high = candidates;
    for (uint64_t hits = 1; low < high; ++hits) {
        const uint8_t* from = block + low + m_nRare;
        const void* hit = forward ? memchr(from, m_pPattern[m_nRare], high - low)
                                  : memrchr(from, m_pPattern[m_nRare], high - low);
        if (!hit)
            return false;
        uint64_t at = static_cast<uint64_t>(static_cast<const uint8_t*>(hit) - block) - m_nRare;
        if (std::memcmp(block + at, m_pPattern, m_nLength) == 0) {
            position = at;
            return true;
        }
        if (forward)
            low = at + 1;
        else
            high = at;
        uint64_t scanned = candidates - (high - low);
        bool common = hits % kHitsPerCheck == 0 && scanned < hits * kMinHitDistance;
        if (common && m_nLength > 1 && low < high) {
            int found = FindAmong(forward, block, low, high, position);
            if (found >= 0)
                return found == 1;
        }
    }
    return false;
}

int PatternMatcher::FindAmong(bool forward, const uint8_t* block, uint64_t low, uint64_t high,
                              uint64_t& position)
{
    const uint64_t span = high - low + m_nLength - 1;
    const uint8_t* haystack = block + low;
    const uint8_t* needle = m_pPattern;
    if (!forward) {
        if (!m_reversedPattern) {
            m_reversedPattern = Allocate(m_nLength);
            if (!m_reversedPattern)
                return -1;
            std::reverse_copy(m_pPattern, m_pPattern + m_nLength, m_reversedPattern.get());
        }
        if (m_nScratchSize < span) {
            m_scratch = Allocate(span);
            m_nScratchSize = m_scratch ? span : 0;
            if (!m_scratch)
                return -1;
        }
        CopyBytes<false, true>(haystack, span, m_scratch.get());
        haystack = m_scratch.get();
        needle = m_reversedPattern.get();
    }
    const void* match = memmem(haystack, span, needle, m_nLength);
    if (!match)
        return 0;
    uint64_t at = static_cast<uint64_t>(static_cast<const uint8_t*>(match) - haystack);
    position = low + (forward ? at : span - at - m_nLength);
    return 1;
}

// One block's search with the kernel in use: the vector scan reads the block as it is; the
// plain scan, ignoring case, first folds it into `foldBuffer` (which may be the block).
class BlockMatcher {
public:
    // `needle` is folded already when `fold` is set, and must outlive the matcher.
    BlockMatcher(const uint8_t* needle, uint32_t length, bool fold, SearchKernel kernel)
        : m_kernel(kernel), m_bFold(fold), m_plain(needle, length), m_vector(needle, length, fold)
    {
    }

    bool NeedsFoldBuffer() const { return m_kernel == SearchKernel::Plain && m_bFold; }

    bool Find(bool forward, const uint8_t* block, uint64_t count, uint8_t* foldBuffer,
              uint64_t& position)
    {
        if (m_kernel != SearchKernel::Plain)
            return m_vector.Find(m_kernel, forward, block, count, position);
        if (m_bFold) {
            CopyBytes<true, false>(block, count, foldBuffer);
            block = foldBuffer;
        }
        return m_plain.Find(forward, block, count, position);
    }

private:
    const SearchKernel m_kernel;
    const bool m_bFold;
    PatternMatcher m_plain;
    VectorNeedle m_vector;
};

// Block buffers for searches with threads, kept from one search to the next: a fresh buffer
// costs a page fault for each of its pages when it is first filled, which over a few
// hundred MiB takes longer than the search.
class KeptBuffers {
public:
    // `count` buffers of kSearchBlockSize bytes; fewer when memory ran out.
    explicit KeptBuffers(size_t count)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        std::vector<std::unique_ptr<uint8_t[]>>& kept = Kept();
        while (m_buffers.size() < count && !kept.empty()) {
            m_buffers.push_back(std::move(kept.back()));
            kept.pop_back();
        }
        while (m_buffers.size() < count) {
            m_buffers.push_back(Allocate(kSearchBlockSize));
            if (!m_buffers.back()) {
                m_buffers.pop_back();
                break;
            }
        }
        m_bComplete = m_buffers.size() == count;
    }
    ~KeptBuffers()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        for (std::unique_ptr<uint8_t[]>& buffer : m_buffers)
            Kept().push_back(std::move(buffer));
    }
    KeptBuffers(const KeptBuffers&) = delete;
    KeptBuffers& operator=(const KeptBuffers&) = delete;

    bool IsComplete() const { return m_bComplete; }
    uint8_t* operator[](size_t i) const { return m_buffers[i].get(); }

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::unique_ptr<uint8_t[]>>& Kept()
    {
        static std::vector<std::unique_ptr<uint8_t[]>> kept;
        return kept;
    }

    std::vector<std::unique_ptr<uint8_t[]>> m_buffers;
    bool m_bComplete = false;
};

// Threads that search blocks beside the calling thread, each block in a slot of its own. A
// block that one plain piece of the document's own source holds, when the source reads from
// any thread, is read by the thread that searches it, into that thread's own buffer, so that
// its bytes never pass between processors; any other block the caller reads into the slot's
// buffer first. The caller takes the outcomes in its own order, and does a block itself when
// no thread has started on it yet, so that a busy machine never makes it wait for one to get
// a turn.
class ScanPool {
public:
    struct Outcome {
        bool found = false;
        bool readFailed = false; // a block to read here did not read: the caller reads it
        uint64_t position = 0;
    };
    // Where a block's bytes are: read already into the slot's `buffer`, or (with none) to be
    // read from the source.
    struct Job {
        uint8_t* buffer = nullptr;
        uint64_t sourceOffset = 0;
        uint64_t count = 0;
    };

    // `buffers` holds one block-sized buffer for each thread and one for the caller, last.
    ScanPool(unsigned threads, size_t slots, DataSource& source, std::vector<uint8_t*> buffers,
             const uint8_t* needle, uint32_t length, bool fold, bool forward)
        : m_slots(slots), m_source(source), m_buffers(std::move(buffers)), m_pNeedle(needle),
          m_nLength(length), m_bFold(fold), m_bForward(forward),
          m_callerMatcher(needle, length, fold, CurrentKernel())
    {
        // Without threads the caller searches every block itself.
        try {
            for (unsigned i = 0; i < threads; ++i)
                m_threads.emplace_back(&ScanPool::Work, this, m_buffers[i]);
        } catch (const std::system_error&) {
        }
    }

    ~ScanPool()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStopping = true;
        }
        m_work.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    void Submit(size_t slot, const Job& job)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            Slot& s = m_slots[slot];
            s = {job, false, {}, s.round + 1};
            m_queue.push_back(slot);
        }
        m_work.notify_one();
    }

    // While the slot's block is not done, the caller does the next block no thread has
    // started on (the slot's own first, when it is among them). When every block has been
    // started, it reads and searches the slot's block itself too, if a thread reads it, and
    // takes whichever outcome comes first: a thread that the system has stopped for another
    // program then never holds the search up.
    Outcome Wait(size_t slot)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        bool doneHere = false;
        while (!m_slots[slot].finished) {
            size_t taken = slot;
            if (!m_queue.empty()) {
                auto queued = std::find(m_queue.begin(), m_queue.end(), slot);
                taken = queued != m_queue.end() ? *queued : m_queue.front();
                m_queue.erase(queued != m_queue.end() ? queued : m_queue.begin());
            } else if (doneHere || m_slots[slot].job.buffer) {
                // A block read already may be folded in place by the thread searching it.
                m_done.wait(lock);
                continue;
            } else {
                doneHere = true;
            }
            const Job job = m_slots[taken].job;
            const uint64_t round = m_slots[taken].round;
            lock.unlock();
            const Outcome outcome = Do(job, m_callerMatcher, m_buffers.back());
            lock.lock();
            Finish(taken, round, outcome);
        }
        return m_slots[slot].outcome;
    }

private:
    struct Slot {
        Job job;
        bool finished = false;
        Outcome outcome;
        uint64_t round = 0; // counts the jobs the slot has had
    };

    // The first outcome of the slot's job of that round counts.
    void Finish(size_t slot, uint64_t round, const Outcome& outcome)
    {
        Slot& s = m_slots[slot];
        if (s.round != round || s.finished)
            return;
        s.outcome = outcome;
        s.finished = true;
        m_done.notify_all();
    }

    Outcome Do(const Job& job, BlockMatcher& matcher, uint8_t* own)
    {
        Outcome outcome;
        // Folding in place is safe: either buffer is the pool's own.
        uint8_t* bytes = job.buffer;
        if (!bytes) {
            bytes = own;
            if (!m_source.ReadConcurrently(job.sourceOffset, uint32_t(job.count), bytes)) {
                outcome.readFailed = true;
                return outcome;
            }
        }
        outcome.found = matcher.Find(m_bForward, bytes, job.count, bytes, outcome.position);
        return outcome;
    }

    void Work(uint8_t* own)
    {
        BlockMatcher matcher(m_pNeedle, m_nLength, m_bFold, CurrentKernel());
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [&] { return m_bStopping || !m_queue.empty(); });
            if (m_bStopping)
                return;
            const size_t slot = m_queue.front();
            m_queue.pop_front();
            const Job job = m_slots[slot].job;
            const uint64_t round = m_slots[slot].round;
            lock.unlock();
            const Outcome outcome = Do(job, matcher, own);
            lock.lock();
            Finish(slot, round, outcome);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_work, m_done;
    std::deque<size_t> m_queue;
    std::vector<Slot> m_slots;
    DataSource& m_source;
    const std::vector<uint8_t*> m_buffers;
    const uint8_t* const m_pNeedle;
    const uint32_t m_nLength;
    const bool m_bFold, m_bForward;
    bool m_bStopping = false;
    BlockMatcher m_callerMatcher;
    std::vector<std::thread> m_threads;
};

wxString OffsetMessage(const char* format, uint64_t value)
{
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return wxString::FromUTF8(text);
}

// One search over [low, high) of a document, block by block, in the search's direction.
// Blocks are searched in the cache, or in a buffer of the search's own when a block is
// longer than the cache or the plain scan must fold it. A long range is read and searched
// by other threads beside this one, a few blocks ahead of it (ScanPool); the outcomes are
// still taken in order, so the match, the progress and an abort are those of one thread.
class RangeSearch {
public:
    RangeSearch(HexDoc& doc, uint32_t length, bool fold, bool backward, uint64_t low,
                uint64_t high)
        : m_doc(doc), m_nLength(length), m_bFold(fold), m_bBackward(backward), m_nLow(low),
          m_nHigh(high), m_nWindow(std::max<uint64_t>(kSearchBlockSize, 2 * uint64_t(length)))
    {
    }

    // The result of the search, filling start and end on a match.
    int Run(const uint8_t* pattern, uint64_t& start, uint64_t& end, wxString* errorText);

private:
    struct Block {
        uint64_t start, count;
    };

    bool Prepare(const uint8_t* pattern);
    // The block the search takes after one ending (forward) or starting (backward) at `edge`.
    Block BlockAt(uint64_t edge) const;
    uint64_t NextEdge(const Block& block) const;
    bool IsLast(const Block& block) const;
    // The bytes of [offset, offset + count); none when unreadable.
    const uint8_t* GetBlock(uint64_t offset, uint64_t count);
    // For a block that did not read: how much of it does on the side the search comes from
    // (its start forward, its end backward), found by halving.
    uint64_t ReadableLength(uint64_t offset, uint64_t count);
    int Found(uint64_t matchStart, uint64_t& start, uint64_t& end) const;
    // A block that does not read is searched up to its first offset that does not, in the
    // search's direction; the search fails there unless it finds a match before.
    int SearchUnreadable(Block block, BlockMatcher& matcher, uint64_t& start, uint64_t& end,
                         wxString* errorText);
    // After a block without a match: false when the user stopped the search.
    bool GoOn(const Block& block, ProgressSink* progress);
    int RunHere(BlockMatcher& matcher, ProgressSink* progress, uint64_t& start, uint64_t& end,
                wxString* errorText);
    // kNoPool when the pool could not get its buffers, so that the caller searches alone.
    static constexpr int kNoPool = -100;
    int RunWithPool(unsigned threads, BlockMatcher& matcher, ProgressSink* progress,
                    uint64_t& start, uint64_t& end, wxString* errorText);

    HexDoc& m_doc;
    const uint32_t m_nLength;
    const bool m_bFold, m_bBackward;
    const uint64_t m_nLow, m_nHigh;
    const uint64_t m_nWindow;
    const uint8_t* m_pNeedle = nullptr;
    std::unique_ptr<uint8_t[]> m_foldedPattern;
    std::unique_ptr<uint8_t[]> m_buffer;
    bool m_bFoldInBuffer = false;
};

bool RangeSearch::Prepare(const uint8_t* pattern)
{
    m_pNeedle = pattern;
    if (m_bFold) {
        m_foldedPattern = Allocate(m_nLength);
        if (!m_foldedPattern)
            return false;
        std::copy(pattern, pattern + m_nLength, m_foldedPattern.get());
        FoldTable().Fold(m_foldedPattern.get(), m_nLength);
        m_pNeedle = m_foldedPattern.get();
    }
    m_bFoldInBuffer = m_bFold && CurrentKernel() == SearchKernel::Plain;
    if (m_bFoldInBuffer || m_nWindow > HexDoc::kMaxLoad) {
        m_buffer = Allocate(std::min(m_nWindow, m_nHigh - m_nLow));
        if (!m_buffer)
            return false;
    }
    return true;
}

RangeSearch::Block RangeSearch::BlockAt(uint64_t edge) const
{
    const uint64_t count = std::min(m_nWindow, m_bBackward ? edge - m_nLow : m_nHigh - edge);
    return {m_bBackward ? edge - count : edge, count};
}

uint64_t RangeSearch::NextEdge(const Block& block) const
{
    // Each block after the first reaches back over the previous one by the pattern's length
    // less one. Every block but the last is a whole window of at least twice that length, so
    // the search always advances, and no block leaves [low, high).
    return m_bBackward ? block.start + (m_nLength - 1) : block.start + block.count - (m_nLength - 1);
}

bool RangeSearch::IsLast(const Block& block) const
{
    return m_bBackward ? block.start == m_nLow : block.start + block.count == m_nHigh;
}

const uint8_t* RangeSearch::GetBlock(uint64_t offset, uint64_t count)
{
    if (count <= HexDoc::kMaxLoad)
        return m_doc.Load(offset, static_cast<uint32_t>(count));
    uint8_t* buffer = m_buffer.get();
    for (uint64_t done = 0; done < count;) {
        uint32_t piece = static_cast<uint32_t>(std::min(kReadPiece, count - done));
        if (!m_doc.Read(offset + done, piece, buffer + done))
            return nullptr;
        done += piece;
    }
    return buffer;
}

uint64_t RangeSearch::ReadableLength(uint64_t offset, uint64_t count)
{
    uint64_t reads = 0, fails = count;
    while (fails - reads > 1) {
        uint64_t mid = reads + (fails - reads) / 2;
        bool read = GetBlock(m_bBackward ? offset + count - mid : offset, mid) != nullptr;
        (read ? reads : fails) = mid;
    }
    return reads;
}

int RangeSearch::Found(uint64_t matchStart, uint64_t& start, uint64_t& end) const
{
    start = m_bBackward ? matchStart + m_nLength : matchStart;
    end = m_bBackward ? matchStart : matchStart + m_nLength;
    return kSearchFound;
}

int RangeSearch::SearchUnreadable(Block block, BlockMatcher& matcher, uint64_t& start,
                                  uint64_t& end, wxString* errorText)
{
    const uint64_t readable = ReadableLength(block.start, block.count);
    const uint64_t failedAt =
        m_bBackward ? block.start + block.count - readable - 1 : block.start + readable;
    if (m_bBackward)
        block.start += block.count - readable;
    block.count = readable;
    const uint8_t* bytes = GetBlock(block.start, block.count);
    uint64_t position;
    if (bytes && matcher.Find(!m_bBackward, bytes, block.count, m_buffer.get(), position))
        return Found(block.start + position, start, end);
    if (errorText)
        *errorText = OffsetMessage("Couldn't read the document at 0x%" PRIX64 ".", failedAt);
    return kSearchFailed;
}

bool RangeSearch::GoOn(const Block& block, ProgressSink* progress)
{
    const uint64_t searched = m_bBackward ? m_nHigh - block.start : block.start - m_nLow;
    if (progress && !progress->UpdateProgress(searched, true) && AskAbort()) {
        if (DocView* view = m_doc.GetView())
            view->ScrollToRange(block.start, block.start, ScrollMath::kScrollToCursor, -1);
        return false;
    }
    return true;
}

int RangeSearch::RunHere(BlockMatcher& matcher, ProgressSink* progress, uint64_t& start,
                         uint64_t& end, wxString* errorText)
{
    for (Block block = BlockAt(m_bBackward ? m_nHigh : m_nLow);;
         block = BlockAt(NextEdge(block))) {
        const uint8_t* bytes = GetBlock(block.start, block.count);
        if (!bytes)
            return SearchUnreadable(block, matcher, start, end, errorText);
        uint64_t position;
        if (matcher.Find(!m_bBackward, bytes, block.count, m_buffer.get(), position))
            return Found(block.start + position, start, end);
        if (!GoOn(block, progress))
            return kSearchAborted;
        if (IsLast(block))
            return kSearchNotFound;
    }
}

int RangeSearch::RunWithPool(unsigned threads, BlockMatcher& matcher, ProgressSink* progress,
                             uint64_t& start, uint64_t& end, wxString* errorText)
{
    // A buffer for each thread and for the caller, and one for each slot unless one plain
    // piece of the file holds the whole range, so that every block is read where it is
    // searched. Enough slots that reading runs ahead of every thread by one block; slots
    // without buffers cost nothing, so then the threads get four blocks each ahead, and seldom
    // find the queue empty and sleep.
    uint64_t sourceOffset;
    const bool allDirect = m_doc.FindSourceSpan(m_nLow, m_nHigh - m_nLow, sourceOffset);
    const size_t slotCount = allDirect ? 4 * (threads + 1) : threads + 2;
    KeptBuffers buffers(threads + 1 + (allDirect ? 0 : slotCount));
    if (!buffers.IsComplete())
        return kNoPool;
    std::vector<uint8_t*> own;
    for (size_t i = 0; i <= threads; ++i)
        own.push_back(buffers[i]);
    ScanPool pool(threads, slotCount, *m_doc.GetSource(), std::move(own), m_pNeedle, m_nLength,
                  m_bFold, !m_bBackward);
    struct Pending {
        Block block;
        size_t slot;
    };
    std::deque<Pending> pending;
    std::vector<size_t> freeSlots;
    for (size_t i = 0; i < slotCount; ++i)
        freeSlots.push_back(i);
    Block next = BlockAt(m_bBackward ? m_nHigh : m_nLow);
    bool allRead = false;
    bool readFailed = false;
    for (;;) {
        while (!freeSlots.empty() && !allRead && !readFailed) {
            const size_t slot = freeSlots.back();
            ScanPool::Job job;
            job.count = next.count;
            if (!m_doc.FindSourceSpan(next.start, next.count, job.sourceOffset)) {
                job.buffer = buffers[threads + 1 + slot];
                if (!m_doc.ReadFromSegments(next.start, uint32_t(next.count), job.buffer)) {
                    readFailed = true;
                    break;
                }
            }
            freeSlots.pop_back();
            pool.Submit(slot, job);
            pending.push_back({next, slot});
            if (IsLast(next))
                allRead = true;
            else
                next = BlockAt(NextEdge(next));
        }
        if (pending.empty())
            // Every block before the one that did not read is searched.
            return SearchUnreadable(next, matcher, start, end, errorText);
        const Pending oldest = pending.front();
        pending.pop_front();
        ScanPool::Outcome outcome = pool.Wait(oldest.slot);
        freeSlots.push_back(oldest.slot);
        if (outcome.readFailed) {
            // Read here, as a search without threads would, to fail as it does.
            const uint8_t* bytes = GetBlock(oldest.block.start, oldest.block.count);
            if (!bytes)
                return SearchUnreadable(oldest.block, matcher, start, end, errorText);
            outcome.found = matcher.Find(!m_bBackward, bytes, oldest.block.count, m_buffer.get(),
                                         outcome.position);
        }
        if (outcome.found)
            return Found(oldest.block.start + outcome.position, start, end);
        if (!GoOn(oldest.block, progress))
            return kSearchAborted;
        if (IsLast(oldest.block))
            return kSearchNotFound;
    }
}

int RangeSearch::Run(const uint8_t* pattern, uint64_t& start, uint64_t& end, wxString* errorText)
{
    if (!Prepare(pattern)) {
        if (errorText)
            *errorText = OffsetMessage("Not enough memory to search for %" PRIu64 " bytes.",
                                       m_nLength);
        return kSearchFailed;
    }
    BlockMatcher matcher(m_pNeedle, m_nLength, m_bFold, CurrentKernel());
    const uint64_t total = m_nHigh - m_nLow;
    std::unique_ptr<ProgressSink> progress;
    if (total > kSearchBlockSize)
        progress = Prompts().StartProgress(total, "Searching...", "O. Hex", 1000);
    // Threads pay off over a few blocks of the cache's size.
    const unsigned threads = SearchHelperThreads();
    if (threads > 0 && m_nWindow == kSearchBlockSize && total > 2 * m_nWindow) {
        const int result = RunWithPool(threads, matcher, progress.get(), start, end, errorText);
        if (result != kNoPool)
            return result;
    }
    return RunHere(matcher, progress.get(), start, end, errorText);
}

} // namespace

CaseFoldTable::CaseFoldTable()
{
    for (int i = 0; i < 256; ++i)
        m_table[i] = static_cast<uint8_t>(i >= 'A' && i <= 'Z' ? i | 0x20 : i);
}

void CaseFoldTable::Fold(uint8_t* bytes, size_t count) const
{
    CopyBytes<true, false>(bytes, count, bytes);
}

bool FindInBlock(bool forward, const uint8_t* pattern, uint32_t length, const uint8_t* block,
                 uint64_t blockLength, uint64_t& position)
{
    return BlockMatcher(pattern, length, false, CurrentKernel())
        .Find(forward, block, blockLength, nullptr, position);
}

void SetSearchKernel(SearchKernel kernel)
{
    g_kernel = int(kernel);
}

void SetSearchThreads(int threads)
{
    g_threads = threads;
}

unsigned SearchHelperThreads()
{
    const int chosen = g_threads.load();
    if (chosen >= 0)
        return unsigned(chosen);
    return std::min(UsableProcessorCount() - 1, 3u);
}

int SearchRange(HexDoc& doc, const uint8_t* pattern, uint32_t length, uint64_t& start,
                uint64_t& end, bool matchCase, wxString* errorText)
{
    const bool backward = start > end;
    const uint64_t low = backward ? end : start;
    const uint64_t high = std::min(backward ? start : end, doc.GetSize());
    if (length == 0 || !pattern || low > high || !IsSumWithin(low, length, high))
        return kSearchNotFound;
    RangeSearch search(doc, length, !matchCase, backward, low, high);
    return search.Run(pattern, start, end, errorText);
}

int HexDoc::Find(const uint8_t* pattern, uint32_t length, uint32_t reserved, bool matchCase,
                 uint64_t& start, uint64_t& end, wxString* errorText)
{
    if (reserved != 0)
        return kSearchNotFound;
    return SearchRange(*this, pattern, length, start, end, matchCase, errorText);
}
