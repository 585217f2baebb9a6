/*
 * Tests how HexDoc saves and writes out. This covers in-place saves that write only changed bytes
 * or truncate, and whole rewrites to a chosen file or over the document's own file. It also covers
 * Save As onto the document's own file, a symlink or a hard link, refusals for replaced or
 * shortened files and FIFOs, sparse output, cancellation, multi-range output, Adler-32 and the doc
 * stream classes. MemoryFixture builds on MemoryDoc, whose source counts writes, reads and flushes
 * and can be set to fail; FileFixture opens a real file through FileDataSource with a
 * RecordingView. ScriptedPrompts supplies file names, answers and progress cancellation, and
 * records each prompt's text by kind. The Undo and Redo calls after saves check that segments
 * still read valid bytes.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>
#include <zlib.h>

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
    // The resizable flag is passed on to MemoryDoc; false gives a source that cannot change size.
    explicit MemoryFixture(std::vector<uint8_t> bytes, bool resizable = true)
        : MemoryDoc(std::move(bytes), true, resizable)
    {
    }
};

struct FileFixture {
    // Members are initialised in declaration order, so folder exists before path is built from it.
    // The destructor body disposes the source before folder is destroyed.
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
    // Exactly one write, of one byte, at the changed offset: the unchanged 3 MiB are not written.
    ASSERT_EQ(f.source->writes.size(), 1u);
    EXPECT_EQ(f.source->writes[0].offset, 0x123456u);
    EXPECT_EQ(f.source->writes[0].size, 1u);
    EXPECT_EQ(f.source->bytes.size(), 0x300000u);
    EXPECT_EQ(f.source->bytes[0x123456], 0xEE);
    EXPECT_GE(f.source->flushes, 1u);
    EXPECT_FALSE(f.doc->IsModified());
    // Head and tail are bounds around the segment list, so head->next->next == tail means one
    // segment remains after the save.
    EXPECT_EQ(f.doc->GetHead()->m_pNext->m_pNext, f.doc->GetTail()); // one segment again
    // The view is told the whole document, offset 0 for 0x300000 bytes, may have changed.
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
    // Removing the last 1000 bytes is saved by truncating, with no write at all.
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
    // Inserting at offset 0 shifts every following byte, so the save cannot be done in place. With
    // no scripted file name, the Save File prompt ends in Cancelled.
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
    // Even when the document allows resizing, a source that cannot change size blocks an in-place
    // save that makes it longer.
    f.doc->SetResizable(true); // as if the document allowed it: the source still cannot
    uint8_t b = 1;
    ASSERT_TRUE(f.doc->ReplaceAt(100, 0, &b, 1)); // appended: nothing moved
    EXPECT_FALSE(f.doc->CanSaveInPlace());
    EXPECT_EQ(f.doc->Save(), SaveResult::Cancelled);
    EXPECT_EQ(prompts.Texts("save").size(), 1u);
    EXPECT_EQ(f.source->bytes.size(), 100u);
    MemoryFixture fixed(ScrambledBytes(100), false);
    // Replacing one byte with two is refused outright on a fixed-size document; a same-size
    // overwrite still saves in place.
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
    // The chosen file receives the bytes, but the document stays modified because its source is
    // still the unsaved one.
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
    // A CachedFile holds the file in memory, so Save asks for a name and leaves the input file
    // untouched.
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
    // This deletes the second MiB. The save truncates the file to 1 MiB, yet two Undo steps must
    // bring back the original 2 MiB. The deleted bytes are still held by the document after the
    // file lost them, and the segment list checks clean.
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
    // Inserting at 0 forces a whole rewrite of the file. Undo must still reach the original bytes,
    // although the file now holds the shifted copy.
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
    // b takes a copy of a's bytes 20..29 as segments. a then overwrites those bytes in place and
    // saves, and b must keep the old values, also across Undo and Redo.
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
    // With 0 the first write fails. One message is shown, and the document keeps its bytes and its
    // modified state.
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
    // Saving onto the document's own path keeps the file mode 0640. The document then reads the
    // new file, so a later in-place save works and Undo can still restore the removed 1000 bytes.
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
    // Writing through a symlink keeps the link and changes the file it points to.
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
    // A hard link is a second name for the same file. Saving to it must count as saving the
    // document's own file: no replacement, no message, and in-place saves still possible.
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
    // A second source on the same file. When the first replaces the file with WriteRange, the
    // second reports IsReplaced and refuses an in-place save. It shows one "was replaced" message
    // and then the save prompt, and still reads the old contents.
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
        // This cuts 151,344 bytes down to 4096 under an open document. The message gives 4096 as
        // 4.00 kB and 151,344 (147.8 × 1024) as 148 kB.
        ASSERT_EQ(truncate(f.path.c_str(), 4096), 0);
        std::vector<uint8_t> left = ReadWholeFile(f.path);
        uint8_t buf[16];
        if (noticed) {
            // Offset 8192 lies past the new end, so this read fails. The test expects it to report
            // the change, and the later save not to repeat it.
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
    // The first document's source claims the FIFO as its input, so writing into it by path, or
    // through an open descriptor, must fail.
    reader.source->identity = IdentifyPath(fifo);
    MemoryFixture f(ScrambledBytes(10));
    EXPECT_EQ(f.doc->WriteRange(fifo, 0, 10), SaveResult::Failed);
    ASSERT_EQ(prompts.Texts("message").size(), 1u);
    // O_RDWR together with O_NONBLOCK opens a FIFO without waiting for a reader.
    int fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(f.doc->WriteRangeToHandle(fd, 0, 10, "x"), SaveResult::Failed);
    close(fd);
}

TEST(HexDocSave, AbortLeavesNoPartialOutput)
{
    ScriptedPrompts prompts;
    // The save is cancelled at the first progress update, and the abort question is answered yes.
    // The result is Cancelled and the output file does not exist.
    prompts.cancelProgressAtUpdate = 0;
    prompts.yesNoAnswers.push_back(true);
    TempFolder folder;
    std::string out = folder.File("partial.bin");
    MemoryFixture f(ScrambledBytes(0x30000));
    EXPECT_EQ(f.doc->WriteRange(out, 0, 0x30000), SaveResult::Cancelled);
    EXPECT_EQ(prompts.Texts("question"), std::vector<std::string>({"Are you sure you want to abort?"}));
    EXPECT_EQ(access(out.c_str(), F_OK), -1);
    // The progress text gives 0x30000 as 196,608 bytes.
    EXPECT_EQ(prompts.Texts("progress")[0], "Saving 196,608 bytes to \n" + out);
}

// Saving, writing out and the checksum read a long range straight from the segments in pieces
// of 1 MiB: the cache keeps what the view shows, and no piece is reported on the console.
TEST(HexDocSave, LongCopiesReadPastTheCacheInPiecesOfAMebibyte)
{
    const uint8_t typed = 0xEE;
    const auto insertAtStart = [&](HexDoc& doc) { return doc.ReplaceAt(0, 0, &typed, 1); };
    enum class Output { File, Source, Checksum };
    struct Case {
        const char* what;
        std::function<bool(HexDoc&)> edit;
        // Copies [start, size) to the file `path`, into the source or into `sum`.
        std::function<bool(HexDoc&, const std::string& path, uint32_t& sum)> copy;
        uint64_t start;
        Output output;
        // One for each piece of the source's bytes; -1 where the save reads the source for a
        // copy of what it writes over.
        int sourceReads;
        bool keepsCache; // a save clears it first
    };
    const auto save = [](HexDoc& doc, const std::string&, uint32_t&) {
        return doc.Save() == SaveResult::Saved;
    };
    // The document is 3 MiB + 100 bytes, plus one inserted byte. A full save or checksum reads the
    // source in 4 pieces: three of 1 MiB and one of 100 bytes. From 0x1234, the copy starts at
    // source offset 0x1233, which leaves 3,141,169 bytes, or 3 pieces. A value of -1 leaves the
    // read count unchecked.
    const Case cases[] = {
        {"a whole-file save with a shift", insertAtStart, save, 0, Output::File, 4, false},
        {"a save in place of a long overwrite",
         [&](HexDoc& doc) { return doc.ReplaceAt(5, 3 << 20, &typed, 1, 3 << 20); }, save, 0,
         Output::Source, -1, false},
        {"a write of a range to a file", insertAtStart,
         [](HexDoc& doc, const std::string& path, uint32_t&) {
             return doc.WriteRange(path, 0x1234, doc.GetSize() - 0x1234) == SaveResult::Saved;
         },
         0x1234, Output::File, 3, true},
        {"the checksum", insertAtStart,
         [](HexDoc& doc, const std::string&, uint32_t& sum) {
             return doc.ComputeAdler32(0, doc.GetSize(), sum);
         },
         0, Output::Checksum, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrompts prompts;
        TempFolder folder;
        const std::string path = folder.File("out.bin");
        prompts.saveFileNames.push_back(path);
        MemoryFixture f(ScrambledBytes((3 << 20) + 100));
        ASSERT_TRUE(c.edit(*f.doc));
        std::vector<uint8_t> expected = ReadAllSegments(*f.doc);
        expected.erase(expected.begin(), expected.begin() + c.start);
        uint8_t shown[0x800];
        // Fills the cache the way the view does. IsCached afterwards tells whether the copy kept
        // it or, for a save, cleared it.
        ASSERT_TRUE(f.doc->Read(0x2000, sizeof shown, shown)); // as the view paints
        const unsigned readsBefore = f.source->readCalls;

        uint32_t sum = 0;
        // Stdout is captured to check that no "Cache filled" line is printed, which shows the long
        // copy bypassed the cache.
        testing::internal::CaptureStdout();
        const bool copied = c.copy(*f.doc, path, sum);
        const std::string console = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(copied);
        EXPECT_EQ(console.find("Cache filled"), std::string::npos) << console.substr(0, 200);
        EXPECT_EQ(f.doc->IsCached(0x2000, sizeof shown), c.keepsCache);
        if (c.sourceReads >= 0) {
            EXPECT_EQ(f.source->readCalls - readsBefore, unsigned(c.sourceReads));
        }
        switch (c.output) {
        case Output::File: EXPECT_TRUE(ReadWholeFile(path) == expected); break;
        case Output::Source: EXPECT_TRUE(f.source->bytes == expected); break;
        case Output::Checksum:
            EXPECT_EQ(sum, adler32(0, expected.data(), uInt(expected.size())));
            break;
        }
    }
}

TEST(HexDocSave, UnwritableOutputIsReported)
{
    ScriptedPrompts prompts;
    MemoryFixture f(ScrambledBytes(10));
    EXPECT_EQ(f.doc->WriteRange("/nonexistent-folder/x", 0, 10), SaveResult::Failed);
    EXPECT_EQ(prompts.Texts("message"), std::vector<std::string>({"Couldn't open file for output."}));
}

uint64_t AllocatedBytes(const std::string& path)
{
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    // st_blocks counts 512-byte units, so this is the space the file really takes, holes excluded.
    return uint64_t(st.st_blocks) * 512;
}

struct DataRun {
    uint64_t offset;
    std::vector<uint8_t> bytes;
};

// A file of `size` bytes holding `runs` and holes everywhere else.
void MakeSparseFile(const std::string& path, uint64_t size, const std::vector<DataRun>& runs)
{
    // ftruncate sets the length without writing data, so everything outside the runs stays a hole
    // where the file system supports it.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t(size)), 0);
    for (const DataRun& run : runs)
        ASSERT_EQ(pwrite(fd, run.bytes.data(), run.bytes.size(), off_t(run.offset)),
                  ssize_t(run.bytes.size()));
    close(fd);
}

bool KeepsHoles(const TempFolder& folder)
{
    const std::string probe = folder.File("probe");
    MakeSparseFile(probe, 1 << 20, {{0, {1}}});
    // Only one byte of the 1 MiB probe is written; less than 512 KiB allocated shows the file
    // system keeps holes. Otherwise the sparse tests are skipped.
    const bool holes = AllocatedBytes(probe) < (512 << 10);
    unlink(probe.c_str());
    return holes;
}

// A disk image with a byte inserted near its start is rewritten whole, to a new name and over
// itself: the zero blocks of both stay holes, and the zeros at its end still count.
TEST(HexDocSave, ARewrittenSparseFileStaysSparse)
{
    ScriptedPrompts prompts;
    TempFolder folder;
    if (!KeepsHoles(folder))
        GTEST_SKIP() << "the temporary folder's file system keeps no holes";
    const std::string path = folder.File("disk.img");
    const uint64_t size = 32 << 20;
    const std::vector<DataRun> runs = {{0, ScrambledBytes(4096)},
                                       {(5 << 20) + 4096, ScrambledBytes(8192, 1)},
                                       {(20 << 20) + 1234, ScrambledBytes(100, 2)},
                                       {30 << 20, ScrambledBytes(4096, 3)}};
    // 32 MiB with four short data runs; the rest is holes.
    MakeSparseFile(path, size, runs);
    const uint64_t sourceAllocated = AllocatedBytes(path);
    FileDataSource* source = new FileDataSource(path, false);
    ASSERT_TRUE(source->IsOpen());
    HexDoc* doc = source->GetDocs()[0];
    RecordingView view;
    doc->SetView(&view);
    const uint8_t inserted = 0x5A;
    ASSERT_TRUE(doc->ReplaceAt(10, 0, &inserted, 1));
    std::vector<uint8_t> expected(size);
    for (const DataRun& run : runs)
        std::copy(run.bytes.begin(), run.bytes.end(), expected.begin() + long(run.offset));
    expected.insert(expected.begin() + 10, inserted);
    // Shifted by one byte, each block of data lands in two blocks of the copy.
    const uint64_t allowed = 2 * sourceAllocated + (64 << 10);

    const std::string copy = folder.File("copy.img");
    // Allowed is twice the source's allocation because the one-byte shift makes each data block
    // straddle two blocks of the copy; 64 KiB covers the rest.
    EXPECT_EQ(doc->WriteRange(copy, 0, doc->GetSize()), SaveResult::Saved);
    std::vector<uint8_t> saved = ReadWholeFile(copy);
    EXPECT_EQ(saved.size(), size + 1);
    EXPECT_TRUE(saved == expected);
    EXPECT_LE(AllocatedBytes(copy), allowed);

    // The shifted document cannot be saved in place, so Save asks for a name. Giving it its own
    // path makes it rewrite itself.
    prompts.saveFileNames.push_back(path);
    EXPECT_EQ(doc->Save(), SaveResult::Saved);
    EXPECT_EQ(prompts.Texts("save"), std::vector<std::string>({"Save File"}));
    saved = ReadWholeFile(path);
    EXPECT_EQ(saved.size(), size + 1);
    EXPECT_TRUE(saved == expected);
    EXPECT_LE(AllocatedBytes(path), allowed);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(prompts.Texts("message").empty());
    Dispose(source);
}

// Zeros are left as holes only where the file would read zeros there anyway: never over bytes
// the file holds, never through a descriptor that appends, never into a pipe.
TEST(HexDocSave, ZerosAreWrittenWhereverTheyCannotBeHoles)
{
    TempFolder folder;
    if (!KeepsHoles(folder))
        GTEST_SKIP() << "the temporary folder's file system keeps no holes";
    std::vector<uint8_t> bytes = ScrambledBytes(5000);
    bytes.resize(75000);
    const std::vector<uint8_t> middle = ScrambledBytes(3000, 4);
    bytes.insert(bytes.end(), middle.begin(), middle.end());
    // Data of 5000 bytes, zeros up to 75,000, 3000 more data bytes, then zeros up to 128,000. The
    // trailing zeros must still make the output that long.
    bytes.resize(128000); // ends in zeros
    MemoryDoc f(bytes);
    struct Case {
        const char* name;
        std::vector<uint8_t> existing;
        off_t start;
        int flags;
        bool holes;
    };
    // Holes are only expected where the file held nothing before: a new file, or past the end of a
    // short file. Over existing bytes the zeros must replace them, and with O_APPEND the writer
    // cannot skip ahead.
    const Case cases[] = {
        {"a new file", {}, 0, 0, true},
        {"past the end of a file", ScrambledBytes(100, 5), 5000, 0, true},
        {"over a longer file", ScrambledBytes(200000, 6), 0, 0, false},
        {"over the tail of a file", ScrambledBytes(20000, 7), 4096, 0, false},
        {"appending to an empty file", {}, 0, O_APPEND, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts;
        const std::string path = folder.File("out.bin");
        WriteWholeFile(path, c.existing);
        const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | c.flags);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(lseek(fd, c.start, SEEK_SET), c.start);
        EXPECT_EQ(f.doc->WriteRangeToHandle(fd, 0, bytes.size(), "x"), SaveResult::Saved);
        close(fd);
        std::vector<uint8_t> expected = c.existing;
        // The expected file is the longer of the old contents and start + 128,000. Writing over
        // the 200,000-byte file keeps its old tail.
        expected.resize(std::max<size_t>(expected.size(), size_t(c.start) + bytes.size()));
        std::copy(bytes.begin(), bytes.end(), expected.begin() + c.start);
        const std::vector<uint8_t> written = ReadWholeFile(path);
        EXPECT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected);
        if (c.holes) {
            // Holes may only be skipped where the file was empty, so allocation must stay within
            // the old size plus 48 KiB, which covers the 8000 data bytes and rounding to blocks.
            EXPECT_LE(AllocatedBytes(path), c.existing.size() + (48 << 10));
        }
        EXPECT_TRUE(prompts.Texts("message").empty());
    }

    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    // The pipe is enlarged to hold all 128,000 bytes, so the write completes with no reader.
    // Reading one byte more than was sent shows nothing extra came through.
    ASSERT_GE(fcntl(ends[1], F_SETPIPE_SZ, 1 << 20), int(bytes.size()));
    EXPECT_EQ(f.doc->WriteRangeToHandle(ends[1], 0, bytes.size(), "x"), SaveResult::Saved);
    close(ends[1]);
    std::vector<uint8_t> piped(bytes.size() + 1);
    EXPECT_EQ(read(ends[0], piped.data(), piped.size()), ssize_t(bytes.size()));
    close(ends[0]);
    piped.resize(bytes.size());
    EXPECT_TRUE(piped == bytes);
}

// A cancelled write keeps what it wrote, so the output is as long as that, zeros included.
TEST(HexDocSave, ACancelledWriteLeavesTheOutputAsLongAsWhatItWrote)
{
    TempFolder folder;
    if (!KeepsHoles(folder))
        GTEST_SKIP() << "the temporary folder's file system keeps no holes";
    ScriptedPrompts prompts;
    prompts.cancelProgressAtUpdate = 2;
    prompts.yesNoAnswers.push_back(true);
    std::vector<uint8_t> bytes = ScrambledBytes(4096);
    // Only the first 4096 bytes are non-zero; the rest of the four pieces of kMaxLoad are zeros.
    bytes.resize(4 * HexDoc::kMaxLoad);
    MemoryDoc f(bytes);
    const std::string path = folder.File("cancelled.bin");
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(f.doc->WriteRangeToHandle(fd, 0, bytes.size(), "x"), SaveResult::Cancelled);
    close(fd);
    bytes.resize(3 * HexDoc::kMaxLoad); // three pieces went out before the answer
    const std::vector<uint8_t> written = ReadWholeFile(path);
    // The output is three pieces long even though the last two are all zeros. It is extended to
    // full length rather than cut short, yet stays within 16 KiB of allocated space.
    EXPECT_EQ(written.size(), bytes.size());
    EXPECT_TRUE(written == bytes);
    EXPECT_LE(AllocatedBytes(path), uint64_t(16 << 10));
}

TEST(HexDocSave, RangesAreWrittenOneAfterTheOtherAsOneFile)
{
    const std::vector<uint8_t> bytes = ScrambledBytes(100);
    MemoryDoc f(bytes);
    TempFolder folder;
    const std::string path = folder.File("pieces.bin");
    // Ranges are start/end pairs written in the given order, not sorted: 60..70, then 10..20, then
    // 95..100. A range ending at 101, past the 100-byte end, fails and leaves no file behind.
    EXPECT_EQ(f.doc->WriteRanges(path, {{60, 70}, {10, 20}, {95, 100}}), SaveResult::Saved);
    std::vector<uint8_t> expected(bytes.begin() + 60, bytes.begin() + 70);
    expected.insert(expected.end(), bytes.begin() + 10, bytes.begin() + 20);
    expected.insert(expected.end(), bytes.begin() + 95, bytes.end());
    EXPECT_EQ(ReadWholeFile(path), expected);
    EXPECT_EQ(f.doc->WriteRanges(folder.File("past.bin"), {{10, 20}, {95, 101}}),
              SaveResult::Failed);
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>({"pieces.bin"}));
}

TEST(HexDocChecksum, Adler32FoldedFromZero)
{
    MemoryFixture f({'a', 'b', 'c'});
    // The incoming value 1 is ignored: the sum starts from 0, not the usual Adler-32 start of 1.
    // For "abc", a = 97 + 98 + 99 = 294 (0x126) and b = 97 + 195 + 294 = 586 (0x24A), giving
    // 0x024A0126.
    uint32_t sum = 1;
    ASSERT_TRUE(f.doc->ComputeAdler32(0, 3, sum));
    EXPECT_EQ(sum, 0x024A0126u);
    ASSERT_TRUE(f.doc->ComputeAdler32(1, 0, sum));
    EXPECT_EQ(sum, 0u);
    // A range running past the end fails. A cancel at the first progress update also fails,
    // without the abort question.
    EXPECT_FALSE(f.doc->ComputeAdler32(1, 3, sum));
    ScriptedPrompts prompts;
    prompts.cancelProgressAtUpdate = 0;
    EXPECT_FALSE(f.doc->ComputeAdler32(0, 3, sum));
    EXPECT_TRUE(prompts.Texts("question").empty());
}

TEST(DocStreams, InputStreamDeliversItsRangeThenEnd)
{
    MemoryFixture f(ScrambledBytes(300));
    // The test expects this selection to give a 50-byte range starting at document offset 100.
    // Stream offsets are relative to that range.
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
    // From the end, -10 gives 40; +5 then gives 45; 51 lies past the length and is invalid. GetC
    // then reads document byte 100 + 45 = 145.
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
    // A failing source read sets wxSTREAM_READ_ERROR rather than ending the stream.
    EXPECT_EQ(in.GetLastError(), wxSTREAM_READ_ERROR);
    oxNullOutputStream out;
    out.Write(buffer, 10);
    out.Write(buffer, 5);
    // The null stream discards bytes but still counts them: 10 + 5 = 15.
    EXPECT_EQ(out.TellO(), 15);
}

} // namespace
