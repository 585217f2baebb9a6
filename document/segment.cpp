#include "document/segment.h"

#include <algorithm>
#include <cstring>

#include <wx/debug.h>

#include "document/datasource.h"
#include "document/objectpool.h"

uint64_t SegmentIndexNode::GetTotal() const
{
    uint64_t total = 0;
    for (int i = 0; i < count; ++i)
        total += lengths[i];
    return total;
}

int SegmentIndexNode::IndexOf(const void* child) const
{
    for (int i = 0; i < count; ++i)
        if (children[i] == child)
            return i;
    wxFAIL_MSG("a child of the segment index is missing from its node");
    return 0;
}

using SegmentPool = ObjectPool<Segment>;
using NodePool = ObjectPool<SegmentIndexNode>;

namespace {

// The references of many segments that go at once, let go of with one count per source.
class SourceTally {
public:
    SourceTally() = default;
    ~SourceTally() { Flush(); }
    SourceTally(const SourceTally&) = delete;
    SourceTally& operator=(const SourceTally&) = delete;

    void Add(DataSource* source)
    {
        for (int i = 0; i < m_used; ++i) {
            if (m_entries[i].source == source) {
                ++m_entries[i].count;
                return;
            }
        }
        if (m_used == kEntries)
            Flush();
        m_entries[m_used++] = {source, 1};
    }

private:
    void Flush()
    {
        for (int i = 0; i < m_used; ++i)
            m_entries[i].source->Release(m_entries[i].count);
        m_used = 0;
    }

    static constexpr int kEntries = 8;
    struct Entry {
        DataSource* source;
        int count;
    };
    Entry m_entries[kEntries];
    int m_used = 0;
};

} // namespace

// The structure changes of the index. Lengths move with their children; a node split or
// merged keeps the total its parent holds for the two, so only adding and removing a segment,
// and a length change, touch the lengths above.
class SegmentIndex {
public:
    using Node = SegmentIndexNode;
    static constexpr int kWidth = Node::kWidth;
    // Below this many children a node is merged into a neighbour that has room.
    static constexpr int kMinFill = kWidth / 4;

    // Adds `delta` (modulo 2^64) to child i of `n` and to every length above it.
    static void AddUp(Node* n, int i, uint64_t delta)
    {
        n->lengths[i] += delta;
        for (Node* parent = n->parent; parent; n = parent, parent = n->parent)
            parent->lengths[parent->IndexOf(n)] += delta;
    }

    static void Adopt(Node* n, int from, int to)
    {
        for (int i = from; i < to; ++i) {
            if (n->leaf)
                static_cast<Segment*>(n->children[i])->m_pLeaf = n;
            else
                static_cast<Node*>(n->children[i])->parent = n;
        }
    }

    // Puts `child` at position `at` of `n`, which has room; the lengths above are left.
    static void PutEntry(Node* n, int at, void* child, uint64_t length)
    {
        std::memmove(n->children + at + 1, n->children + at, sizeof(void*) * (n->count - at));
        std::memmove(n->lengths + at + 1, n->lengths + at, sizeof(uint64_t) * (n->count - at));
        n->children[at] = child;
        n->lengths[at] = length;
        ++n->count;
        Adopt(n, at, at + 1);
    }

    static void EraseEntry(Node* n, int at)
    {
        std::memmove(n->children + at, n->children + at + 1, sizeof(void*) * (n->count - at - 1));
        std::memmove(n->lengths + at, n->lengths + at + 1, sizeof(uint64_t) * (n->count - at - 1));
        --n->count;
    }

    // Makes room for one more child at position `at` of `n`, splitting it (and its parents)
    // when full; returns the node that now takes that position, `at` moved with it.
    static Node* MakeRoom(Node* n, int& at)
    {
        if (n->count < kWidth)
            return n;
        Node* parent = n->parent;
        if (!parent) {
            parent = new Node(false);
            parent->children[0] = n;
            parent->lengths[0] = n->GetTotal();
            parent->count = 1;
            n->parent = parent;
        }
        int rightAt = parent->IndexOf(n) + 1;
        Node* holder = MakeRoom(parent, rightAt);
        constexpr int half = kWidth / 2;
        Node* right = new Node(n->leaf);
        right->count = kWidth - half;
        std::memcpy(right->children, n->children + half, sizeof(void*) * right->count);
        std::memcpy(right->lengths, n->lengths + half, sizeof(uint64_t) * right->count);
        n->count = half;
        Adopt(right, 0, right->count);
        const uint64_t moved = right->GetTotal();
        n->parent->lengths[n->parent->IndexOf(n)] -= moved;
        PutEntry(holder, rightAt, right, moved);
        if (at > half) {
            at -= half;
            return right;
        }
        return n;
    }

    // After `n` lost a child: an empty node goes, a sparse one joins a neighbour with room,
    // and a root above a single node gives way to it.
    static void Settle(Node* n)
    {
        Node* parent = n->parent;
        if (!parent) {
            if (n->count == 0) {
                delete n;
            } else if (!n->leaf && n->count == 1) {
                static_cast<Node*>(n->children[0])->parent = nullptr;
                delete n;
            }
            return;
        }
        if (n->count >= kMinFill)
            return;
        const int at = parent->IndexOf(n);
        if (n->count > 0) {
            const int sideAt = at > 0 ? at - 1 : at + 1;
            if (sideAt >= parent->count)
                return;
            Node* side = static_cast<Node*>(parent->children[sideAt]);
            if (side->count + n->count > kWidth)
                return;
            if (sideAt < at) {
                std::memcpy(side->children + side->count, n->children, sizeof(void*) * n->count);
                std::memcpy(side->lengths + side->count, n->lengths, sizeof(uint64_t) * n->count);
                Adopt(side, side->count, side->count + n->count);
            } else {
                std::memmove(side->children + n->count, side->children, sizeof(void*) * side->count);
                std::memmove(side->lengths + n->count, side->lengths, sizeof(uint64_t) * side->count);
                std::memcpy(side->children, n->children, sizeof(void*) * n->count);
                std::memcpy(side->lengths, n->lengths, sizeof(uint64_t) * n->count);
                Adopt(side, 0, n->count);
            }
            side->count += n->count;
            parent->lengths[sideAt] += parent->lengths[at];
        }
        EraseEntry(parent, at);
        delete n;
        Settle(parent);
    }

    static void Insert(Segment* after, Segment* s)
    {
        if (!after->m_pLeaf) {
            Node* leaf = new Node(true);
            PutEntry(leaf, 0, after, after->m_nLength);
        }
        int at = after->m_pLeaf->IndexOf(after) + 1;
        Node* leaf = MakeRoom(after->m_pLeaf, at);
        PutEntry(leaf, at, s, 0);
        AddUp(leaf, at, s->m_nLength);
    }

    static void Remove(Segment* s)
    {
        Node* leaf = s->m_pLeaf;
        const int at = leaf->IndexOf(s);
        AddUp(leaf, at, 0 - leaf->lengths[at]);
        EraseEntry(leaf, at);
        s->m_pLeaf = nullptr;
        Settle(leaf);
    }

    // The blocks and references that the deletion of a whole index lets go of.
    struct Freed {
        SourceTally references;
        SegmentPool::FreeBatch segments;
        NodePool::FreeBatch nodes;
    };

    // Deletes the nodes under `n`, and the segments in them but the two given. The segments
    // skip their destructor, which would unlink them from a list and an index that go as a
    // whole: only each one's source is read, and its block is freed in the same cache line.
    // The list's order is not the order of memory, so the misses are made to overlap: a
    // leaf's segments are asked for together, a child's lines two children ahead and a
    // leaf's segments once more one child ahead.
    static void DeleteNodes(Node* n, const Segment* head, const Segment* tail, Freed& freed)
    {
        if (n->leaf) {
            PrefetchSegments(n);
            for (int i = 0; i < n->count; ++i) {
                Segment* s = static_cast<Segment*>(n->children[i]);
                if (s == head || s == tail)
                    continue;
                if (s->m_pSource)
                    freed.references.Add(s->m_pSource);
                freed.segments.Add(s);
            }
        } else {
            for (int i = 0; i < n->count; ++i) {
                if (i + 2 < n->count)
                    PrefetchNode(static_cast<const Node*>(n->children[i + 2]));
                if (i + 1 < n->count) {
                    const Node* next = static_cast<const Node*>(n->children[i + 1]);
                    if (next->leaf)
                        PrefetchSegments(next);
                }
                DeleteNodes(static_cast<Node*>(n->children[i]), head, tail, freed);
            }
        }
        freed.nodes.Add(n);
    }

private:
    // Asks for the lines of a node that a walk of its children reads.
    static void PrefetchNode(const Node* n)
    {
        __builtin_prefetch(&n->count);
        const char* first = reinterpret_cast<const char*>(n->children);
        for (const char* p = first; p < first + sizeof n->children; p += 64)
            __builtin_prefetch(p);
        __builtin_prefetch(first + sizeof n->children - 1);
    }

    static void PrefetchSegments(const Node* leaf)
    {
        for (int i = 0; i < leaf->count; ++i)
            __builtin_prefetch(leaf->children[i]);
    }
};

Segment::Segment(uint64_t storedLength, uint64_t sourceOffset, DataSource* source, uint64_t count)
    : m_pSource(source),
      m_nSourceOffset(sourceOffset),
      m_nLength(storedLength * count),
      m_bRepeat(count > 1)
{
    wxASSERT_MSG(count <= 1 || storedLength == 1, "a repeated pattern is one byte long");
    if (m_pSource)
        m_pSource->AddRef();
}

Segment::~Segment()
{
    Unlink();
    if (m_pSource)
        m_pSource->Release();
}

void Segment::LinkAfter(Segment* s)
{
    wxASSERT(!s->m_pPrev && !s->m_pNext && !s->m_pLeaf);
    s->m_pPrev = this;
    s->m_pNext = m_pNext;
    if (m_pNext)
        m_pNext->m_pPrev = s;
    m_pNext = s;
    SegmentIndex::Insert(this, s);
}

void Segment::Unlink()
{
    if (m_pLeaf)
        SegmentIndex::Remove(this);
    if (m_pPrev)
        m_pPrev->m_pNext = m_pNext;
    if (m_pNext)
        m_pNext->m_pPrev = m_pPrev;
    m_pPrev = m_pNext = nullptr;
}

void Segment::DeleteBetween(Segment* head, Segment* tail)
{
    if (head->m_pLeaf) {
        SegmentIndex::Freed freed;
        SegmentIndex::DeleteNodes(const_cast<SegmentIndexNode*>(head->GetIndexRoot()), head,
                                  tail, freed);
    }
    head->m_pLeaf = tail->m_pLeaf = nullptr;
    head->m_pNext = tail->m_pPrev = nullptr;
    head->LinkAfter(tail);
}

void Segment::SetLength(uint64_t length)
{
    const uint64_t delta = length - m_nLength;
    m_nLength = length;
    if (m_pLeaf)
        SegmentIndex::AddUp(m_pLeaf, m_pLeaf->IndexOf(this), delta);
}

const SegmentIndexNode* Segment::GetIndexRoot() const
{
    const SegmentIndexNode* n = m_pLeaf;
    while (n && n->parent)
        n = n->parent;
    return n;
}

Segment* Segment::FindInIndex(const SegmentIndexNode* root, uint64_t offset, uint64_t& start)
{
    uint64_t base = 0;
    for (const SegmentIndexNode* n = root; n;) {
        int i = 0;
        while (i < n->count && offset - base >= n->lengths[i])
            base += n->lengths[i++];
        if (i == n->count)
            return nullptr;
        if (n->leaf) {
            start = base;
            return static_cast<Segment*>(n->children[i]);
        }
        n = static_cast<const SegmentIndexNode*>(n->children[i]);
    }
    return nullptr;
}

Segment* Segment::Split(uint64_t at, uint64_t gap)
{
    if (at > m_nLength || gap > m_nLength - at)
        return nullptr;
    uint64_t rest = m_nLength - at - gap;
    Segment* tail;
    if (m_bRepeat) {
        // Patterns are one byte long, so every cut keeps the phase.
        tail = new Segment(1, m_nSourceOffset, m_pSource, 2);
        tail->SetLength(rest);
    } else {
        tail = new Segment(rest, m_nSourceOffset + at + gap, m_pSource, 1);
    }
    SetLength(at);
    return tail;
}

bool Segment::RemoveFront(uint64_t n)
{
    if (n > m_nLength)
        return false;
    SetLength(m_nLength - n);
    if (!m_bRepeat)
        m_nSourceOffset += n;
    return true;
}

void Segment::ExtendEnd(uint64_t n)
{
    SetLength(m_nLength + n);
}

void Segment::ExtendFront(uint64_t n)
{
    if (!m_bRepeat)
        m_nSourceOffset -= n;
    SetLength(m_nLength + n);
}

bool Segment::IsContinuedBy(const Segment& next) const
{
    return m_pSource && m_pSource == next.m_pSource && !m_bRepeat && !next.m_bRepeat &&
           m_nSourceOffset + m_nLength == next.m_nSourceOffset;
}

bool Segment::Read(uint64_t offset, uint32_t length, uint8_t* buffer) const
{
    if (length == 0)
        return true;
    if (!m_pSource || offset > m_nLength || length > m_nLength - offset)
        return false;
    if (!m_bRepeat)
        return m_pSource->Read(m_nSourceOffset + offset, length, buffer);
    // A pattern: its one byte throughout.
    if (!m_pSource->Read(m_nSourceOffset, 1, buffer))
        return false;
    std::memset(buffer + 1, buffer[0], length - 1);
    return true;
}

const uint8_t* Segment::GetBasePointer(uint64_t offset, uint64_t length) const
{
    if (!m_pSource || m_bRepeat || offset > m_nLength || length > m_nLength - offset)
        return nullptr;
    return m_pSource->GetBasePointer(m_nSourceOffset + offset, length);
}
