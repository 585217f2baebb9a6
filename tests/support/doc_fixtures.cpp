/*
 * Supplies test doubles and checks for the document model. MemorySource keeps bytes in a vector,
 * counts reads, logs writes and can be told to fail in several ways; MemoryDoc attaches a
 * RecordingView to its one document and tears both down. CheckSegmentList walks the segment list
 * and, only once that is sound, checks the offset index tree against it.
 */
#include "support/doc_fixtures.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "document/hexdoc.h"
#include "document/segment.h"
#include "document/segmentblob.h"
#include "document/undo.h"

MemorySource* MemorySource::Create(std::vector<uint8_t> data, bool writable, bool resizable)
{
    return new MemorySource(std::move(data), writable, resizable);
}

MemorySource::MemorySource(std::vector<uint8_t> data, bool writable, bool resizable)
    : bytes(std::move(data))
{
    m_bWriteAccess = writable;
    m_bResizable = resizable;
    m_bOpened = true;
    m_title = "memory";
    AddDoc(0, bytes.size(), "Memory")->SetProtection(4);
}

bool MemorySource::Read(uint64_t offset, uint32_t size, uint8_t* buffer)
{
    // Counted before any check, so refused reads show up in readCalls and bytesRead too.
    ++readCalls;
    bytesRead += size;
    // Written as size > length - offset so that offset plus size cannot wrap; the first test keeps
    // the subtraction from underflowing.
    if (failReads || offset > bytes.size() || size > bytes.size() - offset)
        return false;
    // A half-open overlap test: with an unreadable range of [100, 200), a 60-byte read at 50 ends
    // at 110, past 100, and fails. The default [0, 0) never matches, because no offset is below 0.
    if (offset < unreadableEnd && offset + size > unreadableStart)
        return false;
    std::memcpy(buffer, bytes.data() + offset, size);
    return true;
}

bool MemorySource::Write(uint64_t offset, uint32_t size, const uint8_t* data)
{
    // Recorded before the access check, so refused calls also take an index in writes.
    writes.push_back({offset, size});
    if (!m_bWriteAccess)
        return false;
    // The call just recorded has index writes.size() - 1; with failedWriteCall 2, the third call
    // fails.
    const bool failThisCall = failedWriteCall >= 0 && writes.size() == size_t(failedWriteCall) + 1;
    // With failWritesAfter 10 and 8 bytes already written, a 4-byte write would reach 12 and
    // fails, leaving errno at EIO for callers that inspect it.
    if (failThisCall || (failWritesAfter >= 0 && bytesWritten + size > uint64_t(failWritesAfter))) {
        errno = EIO;
        return false;
    }
    // A write past the end grows the buffer when the source is resizable and is refused otherwise.
    if (offset + size > bytes.size()) {
        if (!m_bResizable && offset + size > bytes.size())
            return false;
        bytes.resize(offset + size);
    }
    std::memcpy(bytes.data() + offset, data, size);
    bytesWritten += size;
    return true;
}

bool MemorySource::SetSize(uint64_t size)
{
    if (size == bytes.size())
        return true;
    if (!m_bResizable)
        return false;
    bytes.resize(size);
    return true;
}

bool MemorySource::GetLength(uint64_t& length) const
{
    length = bytes.size();
    return true;
}

bool MemorySource::GetFileIdentity(FileIdentity& id) const
{
    id = identity;
    // The identity is handed out either way; a Missing kind reports failure.
    return identity.kind != FileKind::Missing;
}

std::vector<uint8_t> CountingBytes(size_t n, uint8_t first)
{
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(first + i);
    return b;
}

std::vector<uint8_t> ScrambledBytes(size_t n, uint8_t first)
{
    std::vector<uint8_t> b(n);
    // Each step adds 3, plus one more every 251 bytes: with first 0, byte 251 is 753 + 1 = 754,
    // which wraps to 242.
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(first + i * 3 + i / 251);
    return b;
}

void Dispose(DataSource* source)
{
    for (HexDoc* doc : source->GetDocs())
        delete doc;
    source->Release();
}

MemoryDoc::MemoryDoc(std::vector<uint8_t> bytes, bool writable, bool resizable)
    : source(MemorySource::Create(std::move(bytes), writable, resizable)), doc(source->Doc())
{
    doc->SetView(&view);
}

MemoryDoc::~MemoryDoc()
{
    for (HexDoc* d : source->GetDocs())
        delete d;
    source->Release();
}

int CountReferencesIn(const HexDoc& doc, const DataSource* source)
{
    int n = 0;
    for (const Segment* s = doc.GetHead()->m_pNext; s != doc.GetTail(); s = s->m_pNext)
        n += s->m_pSource == source;
    // An undo blob counts once if any of its sources is this one, however often it names it.
    auto names = [source](const StoredBlob& blob) {
        SegmentBlob parsed(blob.GetBytes());
        for (uint32_t i = 0; i < parsed.GetSourceCount(); ++i) {
            DataSource* s = nullptr;
            if (parsed.GetSource(i, s) && s == source)
                return 1;
        }
        return 0;
    };
    for (const UndoAction* a = doc.GetUndoList()->GetFirst(); a; a = a->m_pNewer)
        n += names(a->m_removed) + names(a->m_inserted);
    return n;
}

namespace {

// Checks the subtree of the offset index under `n` and that its segments, in order, are the
// list's from `expected` on; `expected` moves past them. `depth` counts down to the leaves,
// which all lie at the same depth.
std::string CheckIndexNode(const SegmentIndexNode* n, int depth, const Segment*& expected,
                           uint64_t& length)
{
    if (n->count < 1 || n->count > SegmentIndexNode::kWidth)
        return "index: a node's child count is out of bounds";
    if (n->leaf != (depth == 0))
        return "index: the leaves lie at different depths";
    length = 0;
    for (int i = 0; i < n->count; ++i) {
        uint64_t childLength = 0;
        // At a leaf, each child must be the next segment of the list and name this leaf; expected
        // then advances, so the walk visits segments in list order.
        if (n->leaf) {
            const Segment* s = static_cast<const Segment*>(n->children[i]);
            if (s != expected)
                return "index: the order differs from the list";
            if (s->GetIndexLeaf() != n)
                return "index: a segment does not name its leaf";
            expected = s->m_pNext;
            childLength = s->m_nLength;
        } else {
            const SegmentIndexNode* child = static_cast<const SegmentIndexNode*>(n->children[i]);
            if (child->parent != n)
                return "index: a child does not name its parent";
            std::string problem = CheckIndexNode(child, depth - 1, expected, childLength);
            if (!problem.empty())
                return problem;
        }
        // The length a node stores for each child must equal what that child's subtree adds up to.
        if (n->lengths[i] != childLength)
            return "index: a child's length is wrong";
        length += childLength;
    }
    return std::string();
}

// The offset index holds every segment of the list, sentinels included, in list order, with
// sound links and lengths.
std::string CheckSegmentIndex(const HexDoc& doc)
{
    const SegmentIndexNode* root = doc.GetHead()->GetIndexRoot();
    if (!root || root != doc.GetTail()->GetIndexRoot())
        return "index: the sentinels are in different trees";
    if (root->parent)
        return "index: the root has a parent";
    int depth = 0;
    // The depth is taken down the leftmost path; CheckIndexNode then requires every leaf to lie at
    // that depth.
    for (const SegmentIndexNode* n = root; !n->leaf; n = static_cast<const SegmentIndexNode*>(n->children[0]))
        ++depth;
    // The walk starts at the head because the sentinels are in the index too; their zero lengths
    // leave the total unchanged.
    const Segment* expected = doc.GetHead();
    uint64_t length = 0;
    std::string problem = CheckIndexNode(root, depth, expected, length);
    if (!problem.empty())
        return problem;
    // expected ends as the tail's next, which CheckSegmentList requires to be null; anything else
    // means the index stopped early.
    if (expected != nullptr)
        return "index: segments of the list are missing from it";
    if (length != doc.GetSize())
        return "index: the total length is not the size";
    return std::string();
}

} // namespace

std::string CheckSegmentList(const HexDoc& doc)
{
    const Segment* head = doc.GetHead();
    const Segment* tail = doc.GetTail();
    if (head->m_pPrev || tail->m_pNext || head->m_nLength || tail->m_nLength || head->m_pSource ||
        tail->m_pSource)
        return "sentinels damaged";
    uint64_t sum = 0;
    bool currentFound = false;
    for (const Segment* s = head; s != tail; s = s->m_pNext) {
        const Segment* next = s->m_pNext;
        if (!next || next->m_pPrev != s)
            return "broken links";
        if (s == doc.GetCurrentSegment()) {
            currentFound = true;
            // sum holds the lengths of the segments before s, which is the offset where s starts.
            if (sum != doc.GetCurrentStart())
                return "current start disagrees with the current segment";
        }
        if (s == head)
            continue;
        if (s->m_nLength == 0)
            return "empty segment";
        if (!s->m_pSource)
            return "segment without a source";
        if (s->IsContinuedBy(*next))
            return "joinable neighbours";
        sum += s->m_nLength;
    }
    // The loop stops before the tail, so a current segment at the tail is checked here, where its
    // start must be the whole size.
    if (doc.GetCurrentSegment() == tail) {
        currentFound = true;
        if (sum != doc.GetCurrentStart())
            return "current start at the tail is not the size";
    }
    if (!currentFound)
        return "current segment not in the list";
    if (sum != doc.GetSize())
        return "lengths do not add up to the size";
    // The index is checked only once the list is sound, because the index check follows the list's
    // links.
    return CheckSegmentIndex(doc);
}

std::vector<uint8_t> ReadAllSegments(const HexDoc& doc)
{
    std::vector<uint8_t> out;
    for (const Segment* s = doc.GetHead()->m_pNext; s != doc.GetTail(); s = s->m_pNext) {
        std::vector<uint8_t> piece(s->m_nLength);
        // Each segment is read from its own start over its whole length; a failed read records a
        // test failure and leaves zeros in that piece.
        EXPECT_TRUE(s->Read(0, static_cast<uint32_t>(piece.size()), piece.data()));
        out.insert(out.end(), piece.begin(), piece.end());
    }
    return out;
}

TempFolder::TempFolder()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "doc";
    // Parameterised test names contain '/', which would otherwise make nested folders.
    for (char& c : name)
        if (c == '/')
            c = '_';
    // The process id keeps concurrent test programs apart; remove_all clears anything left by an
    // earlier run with the same path.
    m_path = testing::TempDir() + "ohexdoc-" + std::to_string(getpid()) + "-" + name;
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> FolderEntriesButFuseHidden(const std::string& folder)
{
    std::vector<std::string> names = FolderEntries(folder);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& name) {
                                   // rfind from position 0 matches only at the start, so this is a
                                   // prefix test.
                                   return name.rfind(".fuse_hidden", 0) == 0;
                               }),
                names.end());
    return names;
}
