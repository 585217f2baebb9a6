// A fixed-seed random edit sequence applied both to a document and to a plain vector; after
// every step the two must hold the same bytes and the segment list must be sound.
#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "document/hexdoc.h"
#include "document/modifybuffer.h"
#include "document/segment.h"
#include "document/undo.h"
#include "support/doc_fixtures.h"

namespace {

class Model {
public:
    explicit Model(size_t size, uint32_t seed) : m_rng(seed)
    {
        std::vector<uint8_t> bytes(size);
        for (auto& b : bytes)
            b = static_cast<uint8_t>(m_rng());
        m_expected = bytes;
        m_states.push_back(bytes);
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
        switch (m_rng() % 9) {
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
        case 7: // undo
            if (m_now > 0) {
                ASSERT_TRUE(m_doc->Undo());
                m_expected = m_states[--m_now];
            } else {
                ASSERT_FALSE(m_doc->Undo());
            }
            break;
        case 8: // redo
            if (m_now + 1 < m_states.size()) {
                ASSERT_TRUE(m_doc->Redo());
                m_expected = m_states[++m_now];
            } else {
                ASSERT_FALSE(m_doc->Redo());
            }
            break;
        }
    }

    // Undoes every step back to the original bytes, then redoes them all.
    void UndoAllRedoAll()
    {
        std::vector<uint8_t> last = m_expected;
        while (m_doc->Undo())
            ;
        ASSERT_EQ(ReadAllSegments(*m_doc), m_states[0]);
        ASSERT_FALSE(m_doc->IsModified());
        ASSERT_EQ(CheckSegmentList(*m_doc), "");
        for (size_t i = 1; i < m_states.size(); ++i)
            ASSERT_TRUE(m_doc->Redo()) << i;
        ASSERT_FALSE(m_doc->Redo());
        ASSERT_EQ(ReadAllSegments(*m_doc), m_states.back());
        ASSERT_EQ(CheckSegmentList(*m_doc), "");
    }

    void Replace(uint64_t offset, uint64_t old, const std::vector<uint8_t>& data, uint64_t count)
    {
        ASSERT_TRUE(m_doc->ReplaceAt(offset, old, data.data(), uint32_t(data.size()), count));
        std::vector<uint8_t> inserted;
        for (uint64_t i = 0; i < count; ++i)
            inserted.insert(inserted.end(), data.begin(), data.end());
        Apply(offset, old, inserted);
    }

    void Apply(uint64_t offset, uint64_t old, const std::vector<uint8_t>& inserted)
    {
        m_expected.erase(m_expected.begin() + offset, m_expected.begin() + offset + old);
        m_expected.insert(m_expected.begin() + offset, inserted.begin(), inserted.end());
        m_states.resize(++m_now);
        m_states.push_back(m_expected);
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

    void Check(bool countReferences)
    {
        ASSERT_EQ(CheckSegmentList(*m_doc), "");
        ASSERT_EQ(m_doc->GetSize(), m_expected.size());
        ASSERT_EQ(ReadAllSegments(*m_doc), m_expected);
        if (m_now == 0) {
            ASSERT_FALSE(m_doc->IsModified());
        }
        if (m_expected != m_states[0]) {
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
    std::vector<std::vector<uint8_t>> m_states; // the bytes after each step, from the original
    size_t m_now = 0;                           // the state the document is in
    std::vector<uint8_t> m_expected;
    MemorySource* m_source;
    HexDoc* m_doc;
    RecordingView m_view;
};

TEST(HexDocModel, RandomEditsMatchAPlainVector)
{
    Model model(3000, 20261215);
    for (int step = 0; step < 4000; ++step) {
        SCOPED_TRACE(step);
        model.Step();
        model.Check(step % 64 == 0);
        model.RandomRead();
        model.RandomRead();
        if (testing::Test::HasFatalFailure())
            return;
    }
    EXPECT_EQ(model.m_view.changes.size(), model.m_doc->GetChangeCount());
    model.UndoAllRedoAll();
}

} // namespace
