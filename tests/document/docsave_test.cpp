#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "document/cachedfile.h"
#include "document/docstreams.h"
#include "document/filedatasource.h"
#include "document/hexdoc.h"
#include "document/segment.h"
#include "document/unsaveddatasource.h"
#include "support/doc_fixtures.h"
#include "support/scripted_prompts.h"

namespace {

struct MemoryFixture : MemoryDoc {
    explicit MemoryFixture(std::vector<uint8_t> bytes, bool resizable = true)
        : MemoryDoc(std::move(bytes), true, resizable)
    {
    }
};

struct FileFixture {
    FileFixture(const std::string& name, const std::vector<uint8_t>& bytes) : path(folder.File(name))
    {
        WriteWholeFile(path, bytes);
        source = new FileDataSource(path, false);
        EXPECT_TRUE(source->IsOpen());
        doc = source->GetDocs()[0];
        doc->SetView(&view);
    }
    ~FileFixture() { Dispose(source); }
    TempFolder folder;
    std::string path;
    FileDataSource* source;
    HexDoc* doc;
    RecordingView view;
};

TEST(HexDocSave, OneChangedByteIsOneSmallWrite)
{
    MemoryFixture f(ScrambledBytes(0x300000));
    ASSERT_TRUE(f.doc->PutByte(0x123456, 0xEE));
    EXPECT_TRUE(f.doc->CanSaveInPlace());
    EXPECT_TRUE(f.doc->IsModified());
    EXPECT_EQ(f.doc->Save(), SaveResult::Saved);
    ASSERT_EQ(f.source->writes.size(), 1u);
    EXPECT_EQ(f.source->writes[0].offset, 0x123456u);
    EXPECT_EQ(f.source->writes[0].size, 1u);
    EXPECT_EQ(f.source->bytes.size(), 0x300000u);
    EXPECT_EQ(f.source->bytes[0x123456], 0xEE);
    EXPECT_GE(f.source->flushes, 1u);
    EXPECT_FALSE(f.doc->IsModified());
    EXPECT_EQ(f.doc->GetHead()->m_pNext->m_pNext, f.doc->GetTail()); // one segment again
    EXPECT_EQ(f.view.changes.back().offset, 0u);
    EXPECT_EQ(f.view.changes.back().newLength, 0x300000u);
}

TEST(HexDocSave, ScatteredEditsInABigFileWriteOnlyThemselves)
{
    MemoryFixture f(ScrambledBytes(0x400000));
    for (uint64_t i = 0; i < 10; ++i)
        ASSERT_TRUE(f.doc->PutByte(i * 0x61234 + 7, uint8_t(i)));
    EXPECT_EQ(f.doc->Save(), SaveResult::Saved);
    EXPECT_EQ(f.source->bytesWritten, 10u);
}

TEST(HexDocSave, DeletingTheTailTruncatesInPlace)
{
    MemoryFixture f(ScrambledBytes(5000));
    ASSERT_TRUE(f.doc->DeleteRange(4000, 1000));
    EXPECT_EQ(f.doc->Save(), SaveResult::Saved);
    EXPECT_EQ(f.source->bytes, ScrambledBytes(4000));
    EXPECT_TRUE(f.source->writes.empty());
}

TEST(HexDocSave, MovedBytesInALargeDocumentAskForAFile)
{
    ScriptedPrompts prompts;
    MemoryFixture f(ScrambledBytes(0x200000));
    uint8_t b = 1;
    ASSERT_TRUE(f.doc->ReplaceAt(0, 0, &b, 1));
    EXPECT_FALSE(f.doc->CanSaveInPlace());
    EXPECT_EQ(f.doc->Save(), SaveResult::Cancelled); // no file name given
    ASSERT_EQ(prompts.Texts("save"), std::vector<std::string>({"Save File"}));
    EXPECT_TRUE(f.source->writes.empty());
    EXPECT_TRUE(f.doc->IsModified());
}

TEST(HexDocSave, FixedSizeSourceNeverChangesSizeInPlace)
{
    ScriptedPrompts prompts;
    MemoryFixture f(ScrambledBytes(100), false);
    f.doc->SetResizable(true); // as if the document allowed it: the source still cannot
    uint8_t b = 1;
    ASSERT_TRUE(f.doc->ReplaceAt(100, 0, &b, 1)); // appended: nothing moved
    EXPECT_FALSE(f.doc->CanSaveInPlace());
    EXPECT_EQ(f.doc->Save(), SaveResult::Cancelled);
    EXPECT_EQ(prompts.Texts("save").size(), 1u);
    EXPECT_EQ(f.source->bytes.size(), 100u);
    MemoryFixture fixed(ScrambledBytes(100), false);
    EXPECT_FALSE(fixed.doc->CanReplace(0, 1, 2));
    ASSERT_TRUE(fixed.doc->PutByte(3, 9));
    EXPECT_EQ(fixed.doc->Save(), SaveResult::Saved); // same size: in place
}

TEST(HexDocSave, NewDocumentsAlwaysAskForAFile)
{
    ScriptedPrompts prompts;
    TempFolder folder;
    std::string out = folder.File("new.bin");
    prompts.saveFileNames.push_back(out);
    UnsavedDataSource* source = new UnsavedDataSource;
    HexDoc* doc = source->GetDocs()[0];
    uint8_t data[] = {1, 2, 3};
    ASSERT_TRUE(doc->ReplaceAt(0, 0, data, 3));
    EXPECT_EQ(doc->Save(), SaveResult::Saved);
    EXPECT_EQ(ReadWholeFile(out), std::vector<uint8_t>({1, 2, 3}));
    EXPECT_TRUE(doc->IsModified()); // it still belongs to its own, unsaved source
    Dispose(source);
}

TEST(HexDocSave, AFileReadIntoMemoryAsksForAFile)
{
    ScriptedPrompts prompts;
    TempFolder folder;
    std::string in = folder.File("in.bin");
    std::string out = folder.File("out.bin");
    WriteWholeFile(in, {4, 5, 6});
    prompts.saveFileNames.push_back(out);
    CachedFile* source = new CachedFile(in);
    ASSERT_TRUE(source->IsOpen());
    HexDoc* doc = source->GetDocs()[0];
    ASSERT_TRUE(doc->PutByte(1, 9));
    EXPECT_EQ(doc->Save(), SaveResult::Saved);
    EXPECT_EQ(prompts.Texts("save"), std::vector<std::string>({"Save File"}));
    EXPECT_EQ(ReadWholeFile(out), std::vector<uint8_t>({4, 9, 6}));
    EXPECT_EQ(ReadWholeFile(in), std::vector<uint8_t>({4, 5, 6}));
    Dispose(source);
}

TEST(HexDocSave, UndoAfterInPlaceSaveRestoresTheOldBytes)
{
    std::vector<uint8_t> original = ScrambledBytes(0x200000);
    FileFixture f("inplace.bin", original);
    ASSERT_TRUE(f.doc->PutByte(10, 0xAB));
    ASSERT_TRUE(f.doc->DeleteRange(0x100000, 0x100000)); // truncates
    EXPECT_EQ(f.doc->Save(), SaveResult::Saved);
    EXPECT_EQ(ReadWholeFile(f.path).size(), 0x100000u);
    ASSERT_TRUE(f.doc->Undo());
    ASSERT_TRUE(f.doc->Undo());
    EXPECT_EQ(ReadAllSegments(*f.doc), original);
    EXPECT_EQ(CheckSegmentList(*f.doc), "");
    EXPECT_EQ(f.doc->Save(), SaveResult::Saved);
    EXPECT_EQ(ReadWholeFile(f.path), original);
}

TEST(HexDocSave, UndoAfterWholeRewriteRestoresTheOldBytes)
{
    std::vector<uint8_t> original = ScrambledBytes(5000);
    FileFixture f("rewrite.bin", original);
    uint8_t b = 0x77;
    ASSERT_TRUE(f.doc->ReplaceAt(0, 0, &b, 1)); // everything moves
    EXPECT_FALSE(f.doc->CanSaveInPlace());
    EXPECT_EQ(f.doc->Save(), SaveResult::Saved);
    std::vector<uint8_t> saved = ReadWholeFile(f.path);
    ASSERT_EQ(saved.size(), 5001u);
    EXPECT_EQ(saved[0], 0x77);
    ASSERT_TRUE(f.doc->Undo());
    EXPECT_EQ(ReadAllSegments(*f.doc), original);
    EXPECT_EQ(f.doc->Save(), SaveResult::Saved);
    EXPECT_EQ(ReadWholeFile(f.path), original);
    ASSERT_TRUE(f.doc->Redo());
    EXPECT_EQ(f.doc->GetAt(0), 0x77);
}

TEST(HexDocSave, OtherDocumentsKeepTheBytesASaveOverwrites)
{
    MemoryFixture a(ScrambledBytes(100));
    MemoryFixture b(ScrambledBytes(10, 200));
    ASSERT_TRUE(b.doc->ReplaceSegments(0, 0, a.doc->SerializeRange(20, 10), false));
    std::vector<uint8_t> before = ReadAllSegments(*b.doc);
    for (int i = 20; i < 30; ++i)
        ASSERT_TRUE(a.doc->PutByte(i, 0));
    EXPECT_EQ(a.doc->Save(), SaveResult::Saved);
    EXPECT_EQ(ReadAllSegments(*b.doc), before);
    EXPECT_EQ(CheckSegmentList(*b.doc), "");
    ASSERT_TRUE(b.doc->Undo());
    ASSERT_TRUE(b.doc->Redo());
    EXPECT_EQ(ReadAllSegments(*b.doc), before);
}

TEST(HexDocSave, FailedRewriteKeepsTheDocumentInMemory)
{
    ScriptedPrompts prompts;
    MemoryFixture f(ScrambledBytes(3000));
    uint8_t b = 5;
    ASSERT_TRUE(f.doc->ReplaceAt(0, 0, &b, 1));
    std::vector<uint8_t> expected = ReadAllSegments(*f.doc);
    f.source->failWritesAfter = 0;
    EXPECT_EQ(f.doc->Save(), SaveResult::Failed);
    EXPECT_EQ(prompts.Texts("message").size(), 1u);
    EXPECT_EQ(ReadAllSegments(*f.doc), expected);
    EXPECT_TRUE(f.doc->IsModified());
}

TEST(HexDocSave, SaveAsOntoItsOwnFileKeepsBothAndTheMode)
{
    ScriptedPrompts prompts;
    std::vector<uint8_t> original = ScrambledBytes(3000);
    FileFixture f("own.bin", original);
    ASSERT_EQ(chmod(f.path.c_str(), 0640), 0);
    ASSERT_TRUE(f.doc->DeleteRange(0, 1000));
    std::vector<uint8_t> edited(original.begin() + 1000, original.end());
    EXPECT_EQ(f.doc->WriteRange(f.path, 0, f.doc->GetSize()), SaveResult::Saved);
    EXPECT_EQ(ReadWholeFile(f.path), edited);
    struct stat st;
    ASSERT_EQ(stat(f.path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(ReadAllSegments(*f.doc), edited);
    EXPECT_FALSE(f.doc->IsModified());
    EXPECT_TRUE(f.doc->CanSaveInPlace()); // it reads the new file now
    ASSERT_TRUE(f.doc->Undo());
    EXPECT_EQ(ReadAllSegments(*f.doc), original);
    EXPECT_EQ(f.doc->Save(), SaveResult::Saved);
    EXPECT_EQ(ReadWholeFile(f.path), original);
    EXPECT_TRUE(prompts.Texts("message").empty());
}

TEST(HexDocSave, SaveAsThroughALinkReplacesTheFileItNames)
{
    FileFixture f("target.bin", ScrambledBytes(50));
    std::string link = f.folder.File("link.bin");
    ASSERT_EQ(symlink(f.path.c_str(), link.c_str()), 0);
    ASSERT_TRUE(f.doc->PutByte(0, 0x99));
    EXPECT_EQ(f.doc->WriteRange(link, 0, 50), SaveResult::Saved);
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadWholeFile(f.path)[0], 0x99);
    EXPECT_FALSE(f.doc->IsModified());
}

TEST(HexDocSave, SaveAsOntoAnotherNameOfItsFileSavesTheFile)
{
    ScriptedPrompts prompts;
    std::vector<uint8_t> original = ScrambledBytes(64);
    FileFixture f("la.bin", original);
    std::string other = f.folder.File("lb.bin");
    ASSERT_EQ(link(f.path.c_str(), other.c_str()), 0);
    ASSERT_TRUE(f.doc->PutByte(0, 0xEE));
    std::vector<uint8_t> edited = ReadAllSegments(*f.doc);
    EXPECT_EQ(f.doc->WriteRange(other, 0, 64), SaveResult::Saved);
    // One file under two names: both show the save.
    EXPECT_EQ(ReadWholeFile(other), edited);
    EXPECT_EQ(ReadWholeFile(f.path), edited);
    // The document stays on its own name and reads the file it saved.
    EXPECT_EQ(f.source->GetFileName(), wxString(f.path));
    EXPECT_FALSE(f.source->IsReplaced());
    EXPECT_FALSE(f.doc->IsModified());
    EXPECT_TRUE(f.doc->CanSaveInPlace());
    ASSERT_TRUE(f.doc->Undo());
    EXPECT_EQ(f.doc->Save(), SaveResult::Saved);
    EXPECT_EQ(ReadWholeFile(other), original);
    EXPECT_TRUE(prompts.Texts("message").empty());
}

TEST(HexDocSave, ASourceOnAReplacedFileRefusesInPlaceSaves)
{
    ScriptedPrompts prompts;
    std::vector<uint8_t> original = ScrambledBytes(100);
    FileFixture first("shared.bin", original);
    FileDataSource* second = new FileDataSource(first.path, false);
    HexDoc* other = second->GetDocs()[0];
    ASSERT_TRUE(first.doc->PutByte(0, 1));
    EXPECT_EQ(first.doc->WriteRange(first.path, 0, 100), SaveResult::Saved);
    EXPECT_TRUE(second->IsReplaced());
    ASSERT_TRUE(other->PutByte(1, 2));
    EXPECT_FALSE(other->CanSaveInPlace());
    EXPECT_EQ(other->Save(), SaveResult::Cancelled);
    ASSERT_EQ(prompts.Texts("message").size(), 1u);
    EXPECT_NE(prompts.Texts("message")[0].find("was replaced"), std::string::npos);
    EXPECT_EQ(prompts.Texts("save").size(), 1u);
    EXPECT_EQ(other->GetAt(0), original[0]); // it still reads the old file
    Dispose(second);
}

TEST(HexDocSave, AFileCutShortUnderTheDocumentAsksForAFile)
{
    // Whether a read of the lost part noticed the change before the save or not.
    for (bool noticed : {true, false}) {
        SCOPED_TRACE(noticed ? "noticed" : "not noticed");
        ScriptedPrompts prompts;
        FileFixture f("cut.bin", ScrambledBytes(151344));
        ASSERT_EQ(truncate(f.path.c_str(), 4096), 0);
        std::vector<uint8_t> left = ReadWholeFile(f.path);
        uint8_t buf[16];
        if (noticed) {
            EXPECT_FALSE(f.doc->Read(8192, 16, buf));
        }
        ASSERT_TRUE(f.doc->PutByte(10, 0xEE));
        EXPECT_EQ(f.doc->Save(), SaveResult::Cancelled);
        EXPECT_EQ(prompts.Texts("save").size(), 1u);
        // Said once, by the read or by the save.
        ASSERT_EQ(prompts.Texts("message").size(), 1u);
        EXPECT_EQ(prompts.Texts("message")[0],
                  "\"" + f.path + "\" is now 4.00 kB long; it was 148 kB when opened.");
        EXPECT_EQ(ReadWholeFile(f.path), left);
    }
}

TEST(HexDocSave, AFifoThatADocumentReadsIsNeverOutput)
{
    ScriptedPrompts prompts;
    TempFolder folder;
    std::string fifo = folder.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    MemoryFixture reader(ScrambledBytes(10));
    reader.source->identity = IdentifyPath(fifo);
    MemoryFixture f(ScrambledBytes(10));
    EXPECT_EQ(f.doc->WriteRange(fifo, 0, 10), SaveResult::Failed);
    ASSERT_EQ(prompts.Texts("message").size(), 1u);
    int fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(f.doc->WriteRangeToHandle(fd, 0, 10, "x"), SaveResult::Failed);
    close(fd);
}

TEST(HexDocSave, AbortLeavesNoPartialOutput)
{
    ScriptedPrompts prompts;
    prompts.cancelProgressAtUpdate = 0;
    prompts.yesNoAnswers.push_back(true);
    TempFolder folder;
    std::string out = folder.File("partial.bin");
    MemoryFixture f(ScrambledBytes(0x30000));
    EXPECT_EQ(f.doc->WriteRange(out, 0, 0x30000), SaveResult::Cancelled);
    EXPECT_EQ(prompts.Texts("question"), std::vector<std::string>({"Are you sure you want to abort?"}));
    EXPECT_EQ(access(out.c_str(), F_OK), -1);
    EXPECT_EQ(prompts.Texts("progress")[0], "Saving 196,608 bytes to \n" + out);
}

TEST(HexDocSave, UnwritableOutputIsReported)
{
    ScriptedPrompts prompts;
    MemoryFixture f(ScrambledBytes(10));
    EXPECT_EQ(f.doc->WriteRange("/nonexistent-folder/x", 0, 10), SaveResult::Failed);
    EXPECT_EQ(prompts.Texts("message"), std::vector<std::string>({"Couldn't open file for output."}));
}

TEST(HexDocChecksum, Adler32FoldedFromZero)
{
    MemoryFixture f({'a', 'b', 'c'});
    uint32_t sum = 1;
    ASSERT_TRUE(f.doc->ComputeAdler32(0, 3, sum));
    EXPECT_EQ(sum, 0x024A0126u);
    ASSERT_TRUE(f.doc->ComputeAdler32(1, 0, sum));
    EXPECT_EQ(sum, 0u);
    EXPECT_FALSE(f.doc->ComputeAdler32(1, 3, sum));
    ScriptedPrompts prompts;
    prompts.cancelProgressAtUpdate = 0;
    EXPECT_FALSE(f.doc->ComputeAdler32(0, 3, sum));
    EXPECT_TRUE(prompts.Texts("question").empty());
}

TEST(DocStreams, InputStreamDeliversItsRangeThenEnd)
{
    MemoryFixture f(ScrambledBytes(300));
    Selection selection(150, 100, 0, 0);
    oxDocInputStream in(f.doc, &selection);
    EXPECT_TRUE(in.IsOk());
    EXPECT_EQ(in.GetLength(), 50);
    uint8_t buffer[80];
    in.Read(buffer, sizeof buffer);
    EXPECT_EQ(in.LastRead(), 50u);
    EXPECT_TRUE(std::equal(buffer, buffer + 50, f.source->bytes.begin() + 100));
    in.Read(buffer, 1);
    EXPECT_EQ(in.LastRead(), 0u);
    EXPECT_TRUE(in.Eof());
    EXPECT_EQ(in.SeekI(-10, wxFromEnd), 40);
    EXPECT_EQ(in.SeekI(5, wxFromCurrent), 45);
    EXPECT_EQ(in.SeekI(51, wxFromStart), wxInvalidOffset);
    EXPECT_EQ(in.GetC(), f.source->bytes[145]);
}

TEST(DocStreams, ReadErrorsAreNotTheEnd)
{
    MemoryFixture f(ScrambledBytes(300));
    f.source->failReads = true;
    oxDocInputStream in(f.doc);
    uint8_t buffer[10];
    in.Read(buffer, sizeof buffer);
    EXPECT_EQ(in.GetLastError(), wxSTREAM_READ_ERROR);
    oxNullOutputStream out;
    out.Write(buffer, 10);
    out.Write(buffer, 5);
    EXPECT_EQ(out.TellO(), 15);
}

} // namespace
