// A fixed-seed random edit sequence applied both to a document and to a plain vector; after
// every step the two must hold the same bytes and the segment list must be sound.
// Options after the test program's own: --steps=N for a longer run than the default 4000
// steps. The vector's history keeps edits, not copies of the bytes, so memory grows with the
// steps and not with their square.
#include <algorithm>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "document/hexdoc.h"
#include "document/modifybuffer.h"
#include "document/segment.h"
#include "document/undo.h"
#include "support/doc_fixtures.h"
#include "support/testoptions.h"

namespace {

constexpr int kDefaultSteps = 4000;

int StepCount()
{
    const uint64_t steps = OptionValue("steps", kDefaultSteps);
    if (steps < 1 || steps > 100000000) {
        ADD_FAILURE() << "--steps is not a step count from 1 to 100000000: " << steps;
        return 0;
    }
    return static_cast<int>(steps);
}

// [offset, offset + length) of the document read segment by segment, as ReadAllSegments does.
std::vector<uint8_t> ReadSegmentsIn(HexDoc& doc, uint64_t offset, uint64_t length)
{
    std::vector<uint8_t> out(length);
    uint64_t start = 0;
    const Segment* s = doc.GetSegmentAt(offset, start);
    for (uint64_t done = 0; done < length; s = s->m_pNext) {
        uint64_t within = offset + done - start;
        uint64_t take = std::min(s->m_nLength - within, length - done);
        EXPECT_TRUE(s->Read(within, static_cast<uint32_t>(take), out.data() + done));
        done += take;
        start += s->m_nLength;
    }
    return out;
}

// One undo step of the vector: at `offset`, `bytes` are the side of the edit the vector does not
// hold (what it removed while done, what it inserted while undone) and `length` the side it
// holds. Undoing and redoing are then the same swap.
struct Edit {
    uint64_t offset;
    uint64_t length;
    std::vector<uint8_t> bytes;
};

class Model {
public:
    explicit Model(size_t size, uint32_t seed) : m_rng(seed)
    {
        std::vector<uint8_t> bytes(size);
        for (auto& b : bytes)
            b = static_cast<uint8_t>(m_rng());
        m_expected = bytes;
        m_original = bytes;
        m_source = MemorySource::Create(bytes);
        m_doc = m_source->Doc();
        m_doc->SetView(&m_view);
    }
    ~Model()
    {
        delete m_doc;
        EXPECT_EQ(m_source->GetRefCount(), 1) << "references left on the source";
        m_source->Release();
    }

    uint64_t Pick(uint64_t limit) { return limit == 0 ? 0 : m_rng() % (limit + 1); }

    std::vector<uint8_t> RandomBytes(size_t n)
    {
        std::vector<uint8_t> b(n);
        for (auto& x : b)
            x = static_cast<uint8_t>(m_rng() % 4 == 0 ? 0 : m_rng());
        return b;
    }

    void Step()
    {
        uint64_t size = m_expected.size();
        uint64_t offset = Pick(size);
        uint64_t maxOld = size - offset;
        switch (m_rng() % 10) {
        case 0: { // replace
            uint64_t old = Pick(std::min<uint64_t>(maxOld, 40));
            Replace(offset, old, RandomBytes(Pick(40)), 1);
            break;
        }
        case 1: // insert
            Replace(offset, 0, RandomBytes(1 + Pick(20)), 1);
            break;
        case 2: // delete
            Replace(offset, Pick(std::min<uint64_t>(maxOld, 60)), {}, 0);
            break;
        case 3: { // overwrite-mode delete: a zero fill of the same length
            uint64_t n = Pick(std::min<uint64_t>(maxOld, 60));
            Replace(offset, n, {0}, n);
            break;
        }
        case 4: { // a typed run: consecutive one-byte overwrites or inserts
            bool insert = m_rng() % 2;
            for (int i = 0; i < 8; ++i) {
                uint64_t at = offset + i;
                if (at > m_expected.size() || (!insert && at == m_expected.size()))
                    break;
                Replace(at, insert ? 0 : 1, RandomBytes(1), 1);
            }
            break;
        }
        case 5: { // a pattern of several bytes repeated
            uint64_t old = Pick(std::min<uint64_t>(maxOld, 10));
            Replace(offset, old, RandomBytes(2 + Pick(3)), 1 + Pick(4));
            break;
        }
        case 6: { // paste of a serialised range, over a selection
            uint64_t from = Pick(size);
            uint64_t length = Pick(std::min<uint64_t>(size - from, 300));
            std::string blob = m_doc->SerializeRange(from, length);
            std::vector<uint8_t> piece(m_expected.begin() + from, m_expected.begin() + from + length);
            uint64_t old = Pick(std::min<uint64_t>(maxOld, 30));
            ASSERT_TRUE(m_doc->ReplaceSegments(offset, old, blob, false));
            Apply(offset, old, piece);
            break;
        }
        case 9: // a command that writes in pieces: one undo step for them all
            ReplaceInGroup(offset, Pick(std::min<uint64_t>(maxOld, 300)));
            break;
        case 7: // undo
            if (m_now > 0) {
                ASSERT_TRUE(m_doc->Undo());
                Swap(m_edits[--m_now]);
            } else {
                ASSERT_FALSE(m_doc->Undo());
            }
            break;
        case 8: // redo
            if (m_now < m_edits.size()) {
                ASSERT_TRUE(m_doc->Redo());
                Swap(m_edits[m_now++]);
            } else {
                ASSERT_FALSE(m_doc->Redo());
            }
            break;
        }
    }

    // Undoes every step back to the original bytes, then redoes them all.
    void UndoAllRedoAll()
    {
        for (size_t i = 0; i < m_now; ++i)
            ASSERT_TRUE(m_doc->Undo()) << i;
        ASSERT_FALSE(m_doc->Undo());
        ASSERT_EQ(ReadAllSegments(*m_doc), m_original);
        ASSERT_FALSE(m_doc->IsModified());
        ASSERT_EQ(CheckSegmentList(*m_doc), "");
        for (size_t i = 0; i < m_edits.size(); ++i)
            ASSERT_TRUE(m_doc->Redo()) << i;
        ASSERT_FALSE(m_doc->Redo());
        // The vector follows to the end of the history; the document is past the bytes between.
        m_checkEachEdit = false;
        while (m_now < m_edits.size())
            Swap(m_edits[m_now++]);
        ASSERT_EQ(ReadAllSegments(*m_doc), m_expected);
        ASSERT_EQ(CheckSegmentList(*m_doc), "");
    }

    void Replace(uint64_t offset, uint64_t old, const std::vector<uint8_t>& data, uint64_t count)
    {
        ASSERT_TRUE(m_doc->ReplaceAt(offset, old, data.data(), uint32_t(data.size()), count));
        std::vector<uint8_t> inserted;
        for (uint64_t i = 0; i < count; ++i)
            inserted.insert(inserted.end(), data.begin(), data.end());
        Apply(offset, old, std::move(inserted));
    }

    // Replaces, inserts and deletes inside [offset, offset + window) and pastes over it,
    // in an undo group; its window is the vector's one edit.
    void ReplaceInGroup(uint64_t offset, uint64_t window)
    {
        std::vector<uint8_t> before(m_expected.begin() + offset,
                                    m_expected.begin() + offset + window);
        uint64_t length = window;
        {
            HexDoc::UndoGroup group(*m_doc);
            const int edits = 1 + int(m_rng() % 6);
            for (int i = 0; i < edits; ++i) {
                const uint64_t at = offset + Pick(length);
                const uint64_t old = Pick(std::min<uint64_t>(offset + length - at, 40));
                std::vector<uint8_t> data = RandomBytes(Pick(30));
                if (m_rng() % 4 == 0) { // a paste of a range from elsewhere
                    const uint64_t from = Pick(m_expected.size());
                    const uint64_t n = Pick(std::min<uint64_t>(m_expected.size() - from, 30));
                    data.assign(m_expected.begin() + from, m_expected.begin() + from + n);
                    ASSERT_TRUE(m_doc->ReplaceSegments(at, old, m_doc->SerializeRange(from, n),
                                                       false));
                } else {
                    ASSERT_TRUE(m_doc->ReplaceAt(at, old, data.data(), uint32_t(data.size())));
                }
                Splice(at, old, data);
                length = length - old + data.size();
            }
        }
        m_edits.resize(m_now);
        m_edits.push_back({offset, length, std::move(before)});
        ++m_now;
        if (m_checkEachEdit)
            CheckAround(offset, length);
    }

    void Apply(uint64_t offset, uint64_t old, std::vector<uint8_t> inserted)
    {
        m_edits.resize(m_now);
        m_edits.push_back({offset, old, std::move(inserted)});
        Swap(m_edits[m_now++]);
    }

    // Puts the side of `edit` the vector does not hold in place of the one it holds; checks the
    // bytes around it when the whole is not checked every step.
    void Swap(Edit& edit)
    {
        std::vector<uint8_t> out(m_expected.begin() + edit.offset,
                                 m_expected.begin() + edit.offset + edit.length);
        Splice(edit.offset, edit.length, edit.bytes);
        edit.length = edit.bytes.size();
        edit.bytes = std::move(out);
        if (m_checkEachEdit)
            CheckAround(edit.offset, edit.length);
    }

    // Replaces `old` bytes at `offset` with `inserted`, moving the bytes after them once.
    void Splice(uint64_t offset, uint64_t old, const std::vector<uint8_t>& inserted)
    {
        size_t after = m_expected.size() - offset - old;
        if (inserted.size() > old)
            m_expected.resize(m_expected.size() + inserted.size() - old);
        std::memmove(m_expected.data() + offset + inserted.size(), m_expected.data() + offset + old,
                     after);
        m_expected.resize(offset + inserted.size() + after);
        std::copy(inserted.begin(), inserted.end(), m_expected.begin() + offset);
    }

    // The document's bytes from a little before an edit's new bytes to a little after them.
    void CheckAround(uint64_t offset, uint64_t length)
    {
        constexpr uint64_t kMargin = 16;
        ASSERT_EQ(m_doc->GetSize(), m_expected.size());
        uint64_t from = offset > kMargin ? offset - kMargin : 0;
        uint64_t to = std::min<uint64_t>(offset + length + kMargin, m_expected.size());
        ASSERT_TRUE(ReadSegmentsIn(*m_doc, from, to - from) ==
                    std::vector<uint8_t>(m_expected.begin() + from, m_expected.begin() + to))
            << "the bytes around an edit of " << length << " at " << offset << " differ";
    }

    // A random read through the cache (or past it), compared with the vector.
    void RandomRead()
    {
        uint64_t size = m_expected.size();
        uint64_t offset = Pick(size);
        uint32_t length = static_cast<uint32_t>(Pick(std::min<uint64_t>(size - offset, 9000)));
        std::vector<uint8_t> buffer(length + 1, 0xEE), flags(length + 1, 0xEE);
        if (m_rng() % 3 == 0) {
            const uint8_t* p = m_doc->Load(offset, length);
            ASSERT_NE(p, nullptr);
            ASSERT_TRUE(std::equal(p, p + length, m_expected.begin() + offset));
            return;
        }
        ASSERT_TRUE(m_doc->Read(offset, length, buffer.data(), flags.data()));
        ASSERT_TRUE(std::equal(buffer.begin(), buffer.begin() + length, m_expected.begin() + offset));
        ASSERT_EQ(buffer[length], 0xEE);
        ASSERT_EQ(flags[length], 0xEE);
        ASSERT_FALSE(m_doc->Read(offset, length + 1 + uint32_t(size - offset), buffer.data()));
    }

    // `whole`: the list's soundness and every byte; otherwise the size and the modified state
    // alone, the bytes around each edit having been checked as it was made.
    void Check(bool whole, bool countReferences)
    {
        if (whole) {
            ASSERT_EQ(CheckSegmentList(*m_doc), "");
        }
        ASSERT_EQ(m_doc->GetSize(), m_expected.size());
        if (whole) {
            ASSERT_EQ(ReadAllSegments(*m_doc), m_expected);
        }
        if (m_now == 0) {
            ASSERT_FALSE(m_doc->IsModified());
        }
        if (m_expected != m_original) {
            ASSERT_TRUE(m_doc->IsModified());
        }
        // Every reference belongs to the creator, the document, a segment or an undo step.
        if (countReferences) {
            ASSERT_EQ(m_doc->GetModifyBuffer()->GetRefCount(),
                      1 + CountReferencesIn(*m_doc, m_doc->GetModifyBuffer()));
            ASSERT_EQ(m_source->GetRefCount(), 2 + CountReferencesIn(*m_doc, m_source));
        }
    }

    std::mt19937 m_rng;
    std::vector<uint8_t> m_original;
    std::vector<Edit> m_edits; // the undo history
    size_t m_now = 0;          // the edits done
    std::vector<uint8_t> m_expected;
    bool m_checkEachEdit = false;
    MemorySource* m_source;
    HexDoc* m_doc;
    RecordingView m_view;
};

// The default run compares the whole document and checks its list after every step, and counts
// the references at every 64th. A longer run begins with those steps, checked so; after them
// the whole, O(size) while the size grows with the steps, is checked 1000 times more in all,
// and every edit has the bytes around it compared as it is made.
TEST(HexDocModel, RandomEditsMatchAPlainVector)
{
    const int steps = StepCount();
    const int wholeEvery = std::max(1, (steps - kDefaultSteps) / 1000);
    Model model(3000, 20261215);
    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE(step);
        model.m_checkEachEdit = step >= kDefaultSteps;
        model.Step();
        const bool last = step + 1 == steps;
        if (step < kDefaultSteps)
            model.Check(true, step % 64 == 0 || last);
        else if ((step - kDefaultSteps) % wholeEvery == 0 || last)
            model.Check(true, (step - kDefaultSteps) / wholeEvery % 64 == 0 || last);
        else
            model.Check(false, false);
        model.RandomRead();
        model.RandomRead();
        if (testing::Test::HasFatalFailure())
            return;
    }
    EXPECT_EQ(model.m_view.changes.size(), model.m_doc->GetChangeCount());
    model.UndoAllRedoAll();
}

} // namespace
