#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "document/filedatasource.h"
#include "document/segmentblob.h"
#include "document/sourceregistry.h"
#include "models/shownsource.h"
#include "support/doc_fixtures.h"

namespace {

std::vector<uint8_t> Bytes(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 13 + 1);
    return bytes;
}

// A copy stored from a file (with a typed byte in it) outlives the view that showed the file:
// it keeps the file source and the document's modification buffer alive and reads the same
// bytes after the documents are deleted and the view's reference is gone.
TEST(ShownSourceTest, StoredBlobStaysReadableAfterTheViewLetsGo)
{
    TempFolder folder;
    std::vector<uint8_t> bytes = Bytes(256);
    WriteWholeFile(folder.File("f.bin"), bytes);
    auto* source = new FileDataSource(wxString::FromUTF8(folder.File("f.bin")), false);
    ASSERT_TRUE(source->IsOpen());
    uint32_t id = source->GetSourceId();

    ShownSource shown;
    shown.Take(source);
    HexDoc* doc = shown.Docs().front();
    ASSERT_TRUE(doc->PutByte(3, 0xEE));
    bytes[3] = 0xEE;
    auto stored = std::make_unique<StoredBlob>(doc->SerializeRange(0, 32));
    ASSERT_TRUE(stored->IsValid());

    shown.LetGo(nullptr);
    EXPECT_EQ(shown.Source(), nullptr);
    EXPECT_EQ(SourceRegistry::Find(id), source);

    SegmentBlob blob(stored->GetBytes());
    ASSERT_TRUE(blob.IsValid());
    std::vector<uint8_t> read(32);
    ASSERT_TRUE(blob.ReadData(32, read.data()));
    EXPECT_EQ(read, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 32));

    stored.reset();
    EXPECT_EQ(SourceRegistry::Find(id), nullptr);
}

// Every document goes, also one the source listed after the view took its copy; the closing
// call sees them all while they stand; a source owned elsewhere keeps its owner's reference.
TEST(ShownSourceTest, LetGoAnnouncesAndDeletesEveryDocument)
{
    MemorySource* source = MemorySource::Create(Bytes(64));
    source->AddRef();
    ShownSource shown;
    shown.Take(source);
    source->AddDoc(16, 16, "late");
    uint64_t generation = shown.Generation();

    std::vector<uint64_t> sizes;
    shown.LetGo([&](const std::vector<HexDoc*>& docs) {
        for (HexDoc* doc : docs)
            sizes.push_back(doc->GetSize());
    });
    EXPECT_EQ(sizes, (std::vector<uint64_t>{64, 16}));
    EXPECT_TRUE(source->GetDocs().empty());
    EXPECT_EQ(source->GetRefCount(), 1);
    EXPECT_GT(shown.Generation(), generation);
    EXPECT_TRUE(shown.Docs().empty());
    source->Release();
}

TEST(ShownSourceTest, DeleteDocumentsKeepsTheSource)
{
    MemorySource* source = MemorySource::Create(Bytes(64));
    ShownSource shown;
    shown.Take(source);
    shown.SetCurrent(shown.EntryOf(shown.Docs().front()));
    shown.DeleteDocuments(nullptr);
    EXPECT_EQ(shown.Source(), source);
    EXPECT_TRUE(shown.States().empty());
    EXPECT_EQ(shown.Current(), -1);
    EXPECT_EQ(shown.CurrentEntry(), nullptr);
    EXPECT_EQ(source->GetRefCount(), 1);
}

TEST(ShownSourceTest, ANewEntryHoldsTheEmptyState)
{
    MemorySource* source = MemorySource::Create(Bytes(64));
    source->AddDoc(8, 8, "second");
    ShownSource shown;
    shown.Take(source);
    int first = shown.EntryOf(shown.Docs()[0]);
    int second = shown.EntryOf(shown.Docs()[1]);
    EXPECT_NE(first, second);
    EXPECT_EQ(shown.EntryOf(shown.Docs()[0]), first);
    const DOC_INFO& entry = shown.Entry(second);
    EXPECT_EQ(entry.doc, shown.Docs()[1]);
    EXPECT_EQ(entry.selection.anchor, 0u);
    EXPECT_EQ(entry.selection.cursor, 0u);
    EXPECT_EQ(entry.selection.pane, -1);
    EXPECT_EQ(entry.selection.digit, -1);
    EXPECT_EQ(entry.topLine, 0u);
}

} // namespace
