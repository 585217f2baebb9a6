/*
 * Unit tests for single data sources and their helpers: MemorySource's document list and
 * serialized id, ModifyBuffer's append-only writes, UnsavedDataSource numbering, and
 * FileDataSource, ProcessFileDataSource and CachedFile opening, reading, writing and resizing.
 * Each test makes a source with new and ends it with Dispose; the tests end a source that failed
 * to open, and the ModifyBuffer, with Release. ScriptedPrompts catches each message a source
 * shows, so a test can check its text and caption. HookGuard puts a file open hook in place for
 * one scope, so a test can refuse read-write or any open.
 */
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "document/cachedfile.h"
#include "document/filedatasource.h"
#include "document/hexdoc.h"
#include "document/modifybuffer.h"
#include "document/unsaveddatasource.h"
#include "platform/pageprotection.h"
#include "support/doc_fixtures.h"
#include "support/scripted_prompts.h"

namespace {

// The hook gets the path and whether read-write access is asked, and returns 0 to let the open go
// on or an error code such as EACCES to refuse it. The destructor puts back an empty hook, so a
// refusing hook never reaches a later test.
struct HookGuard {
    explicit HookGuard(FileOpenHook hook) { SetFileOpenHook(std::move(hook)); }
    ~HookGuard() { SetFileOpenHook(FileOpenHook()); }
};

TEST(DataSource, AddDocKeepsStartOrderAndFindDocUsesHalfOpenRanges)
{
    MemorySource* source = MemorySource::Create(std::vector<uint8_t>(100));
    HexDoc* whole = source->Doc();
    HexDoc* b = source->AddDoc(40, 10, "b");
    HexDoc* a = source->AddDoc(10, 30, "a");
    HexDoc* a2 = source->AddDoc(10, 5, "a2"); // equal start: after the earlier one
    std::vector<HexDoc*> expected = {whole, a, a2, b};
    EXPECT_EQ(source->GetDocs(), expected);
    // a starts at 10, so offset 5 lies only in the whole document [0, 100).
    EXPECT_EQ(source->FindDoc(5), whole);
    source->GetDocs(); // a copy
    delete whole;      // a deleted document leaves the list
    // Offset 39 is the last byte of a, which covers [10, 40); a2 covers only [10, 15).
    EXPECT_EQ(source->FindDoc(39), a);
    EXPECT_EQ(source->FindDoc(40), b); // a's end is b's start
    // 50 is b's end (40 + 10) and lies outside it, and with the whole document deleted nothing
    // else covers it.
    EXPECT_EQ(source->FindDoc(50), nullptr);
    EXPECT_EQ(b->GetTitle(), "b");
    EXPECT_TRUE(b->IsWritable());
    Dispose(source);
}

TEST(DataSource, SerializedIdentityNamesALiveSourceOnly)
{
    MemorySource* source = MemorySource::Create({});
    uint8_t slot[4];
    source->Serialize(slot);
    // The id is rebuilt low byte first; slot[3] is widened to uint32_t before the shift by 24, so
    // a top byte of 128 or more can't overflow a signed int.
    uint32_t id = slot[0] | slot[1] << 8 | slot[2] << 16 | uint32_t(slot[3]) << 24;
    EXPECT_EQ(id, source->GetSourceId());
    EXPECT_EQ(source->GetSerializedSize(), 4u);
    Dispose(source);
    MemorySource* next = MemorySource::Create({});
    EXPECT_NE(next->GetSourceId(), id); // ids are never reused
    Dispose(next);
}

TEST(DataSource, BaseShowsNothingToShow)
{
    ScriptedPrompts prompts;
    MemorySource* source = MemorySource::Create({});
    source->ShowProperties();
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "Nothing to show here.");
    EXPECT_EQ(prompts.shown[0].caption, "Properties");
    Dispose(source);
}

TEST(ModifyBuffer, AppendsOnlyAtTheEndAndAcrossBlocks)
{
    // Bytes may only be added where the count ends, by Append or by a Write that starts exactly
    // there.
    ModifyBuffer* buffer = new ModifyBuffer(4);
    uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_TRUE(buffer->Append(data, 3));
    EXPECT_FALSE(buffer->Write(2, 1, data)); // not at the end
    EXPECT_FALSE(buffer->Write(4, 1, data));
    EXPECT_EQ(buffer->GetSize(), 3u);
    EXPECT_TRUE(buffer->Write(3, 6, data)); // crosses into two new blocks
    EXPECT_EQ(buffer->GetSize(), 9u);
    uint8_t out[9];
    EXPECT_TRUE(buffer->Read(0, 9, out)); // ends exactly at the count
    EXPECT_FALSE(buffer->Read(0, 10, out));
    // ~0 + 2 wraps past the top of a 64-bit offset, and the read must fail rather than wrap round
    // to offset 1.
    EXPECT_FALSE(buffer->Read(~0ull, 2, out));
    // The first three bytes come from the Append, the next six from the Write at offset 3.
    std::vector<uint8_t> expected = {1, 2, 3, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(std::vector<uint8_t>(out, out + 9), expected);
    buffer->Release();
}

TEST(UnsavedDataSource, NumbersNewDocumentsAndNeverReads)
{
    UnsavedDataSource* first = new UnsavedDataSource;
    UnsavedDataSource* second = new UnsavedDataSource;
    int n1 = 0, n2 = 0;
    ASSERT_EQ(sscanf(first->GetTitle().utf8_str().data(), "Untitled %d", &n1), 1);
    ASSERT_EQ(sscanf(second->GetTitle().utf8_str().data(), "Untitled %d", &n2), 1);
    // Each new unsaved source takes the next number after the one made before it.
    EXPECT_EQ(n2, n1 + 1);
    ASSERT_EQ(first->GetDocs().size(), 1u);
    HexDoc* doc = first->GetDocs()[0];
    EXPECT_EQ(doc->GetSize(), 0u);
    EXPECT_EQ(doc->GetTitle(), "New document");
    EXPECT_EQ(doc->GetProtection(), 4);
    EXPECT_TRUE(doc->IsWritable());
    EXPECT_FALSE(first->IsWritable()); // saving always asks for a file
    uint8_t b;
    EXPECT_FALSE(first->Read(0, 1, &b));
    Dispose(first);
    Dispose(second);
}

TEST(FileDataSource, OpensReadsWritesAndResizes)
{
    TempFolder folder;
    std::string path = folder.File("data.bin");
    WriteWholeFile(path, {1, 2, 3, 4, 5});
    FileDataSource* source = new FileDataSource(path, false);
    ASSERT_TRUE(source->IsOpen());
    EXPECT_EQ(source->GetTitle(), "data.bin");
    EXPECT_EQ(source->GetFileName(), wxString(path));
    ASSERT_EQ(source->GetDocs().size(), 1u);
    HexDoc* doc = source->GetDocs()[0];
    EXPECT_EQ(doc->GetTitle(), "File: " + wxString(path));
    EXPECT_EQ(doc->GetSize(), 5u);
    EXPECT_TRUE(doc->IsWritable());
    EXPECT_TRUE(doc->IsResizable());
    uint8_t buf[5];
    EXPECT_TRUE(source->Read(1, 4, buf));
    EXPECT_FALSE(source->Read(1, 5, buf)); // short read: a failure, never stale bytes
    uint8_t nine = 9;
    EXPECT_TRUE(source->Write(0, 1, &nine));
    // Setting the size to the current length, 5, must also succeed.
    EXPECT_TRUE(source->SetSize(5));
    EXPECT_TRUE(source->SetSize(3));
    EXPECT_TRUE(source->Flush());
    // The byte written at 0 is kept, and the cut to 3 drops the last two bytes.
    EXPECT_EQ(ReadWholeFile(path), std::vector<uint8_t>({9, 2, 3}));
    Dispose(source);
}

TEST(FileDataSource, ALengthChangedByAnotherIsReportedOnceAndStopsInPlaceWrites)
{
    struct Case {
        const char* name;
        bool byAnother; // else the source cuts the file itself, as a save does
    };
    // Both cases shrink the file to 4096 bytes; only how the cut happens differs.
    for (const Case& c : {Case{"own resize", false}, Case{"cut by another", true}}) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts;
        TempFolder folder;
        std::string path = folder.File("data.bin");
        // 151344 bytes is about 147.8 KiB, which the message rounds to "148 kB".
        WriteWholeFile(path, CountingBytes(151344));
        FileDataSource* source = new FileDataSource(path, false);
        ASSERT_TRUE(source->IsOpen());
        uint8_t buf[4096];
        // The 8 bytes at 151340 reach 4 past the end, so the read fails even before any change.
        EXPECT_FALSE(source->Read(151340, 8, buf)); // past the end of an unchanged file
        if (c.byAnother)
            ASSERT_EQ(truncate(path.c_str(), 4096), 0);
        else
            ASSERT_TRUE(source->SetSize(4096));
        // The first 4096 bytes still read after the cut, but a read at or past the new end fails.
        EXPECT_TRUE(source->Read(0, 4096, buf));
        EXPECT_FALSE(source->Read(4096, 1, buf));
        EXPECT_FALSE(source->Read(8192, 16, buf));
        std::vector<std::string> expected;
        if (c.byAnother)
            expected.push_back("\"" + path + "\" is now 4.00 kB long; it was 148 kB when opened.");
        EXPECT_EQ(prompts.Texts("message"), expected);
        if (c.byAnother) {
            EXPECT_EQ(prompts.shown.back().caption, "Message");
        }
        EXPECT_EQ(source->HasChangedUnderUs(), c.byAnother);
        // A source that saw its file changed under it stops taking writes; after its own SetSize
        // it stays writable.
        EXPECT_EQ(source->IsWritable(), !c.byAnother);
        Dispose(source);
    }
}

// An edited file read through its document: the pieces between typed bytes and beside a
// deleted range go straight to their places, more of them in one span than one system call
// takes. Once the file is cut short, what reaches past the cut fails and the rest still reads.
TEST(FileDataSource, EditedDocumentsReadTheirPiecesInPlace)
{
    ScriptedPrompts prompts;
    TempFolder folder;
    std::string path = folder.File("data.bin");
    const std::vector<uint8_t> bytes = ScrambledBytes(0x300000);
    WriteWholeFile(path, bytes);
    FileDataSource* source = new FileDataSource(path, false);
    HexDoc* doc = source->GetDocs()[0];
    std::vector<uint8_t> expected = bytes;
    const uint8_t typed = 0xEE;
    // One typed byte goes in every 0x400 bytes, 2557 in all. The offsets fall from 0x280000, so an
    // insert never moves the place of the next, lower insert. The loop stops at 0xC00 before it
    // could wrap below zero.
    for (uint64_t at = 0x280000; at >= 0x1000; at -= 0x400) {
        ASSERT_TRUE(doc->ReplaceAt(at, 0, &typed, 1));
        expected.insert(expected.begin() + long(at), typed);
    }
    // The offset counts in the edited document, after the inserts.
    ASSERT_TRUE(doc->DeleteRange(0x100000, 0x2000));
    expected.erase(expected.begin() + 0x100000, expected.begin() + 0x102000);

    std::vector<uint8_t> all(expected.size());
    ASSERT_TRUE(doc->ReadFromSegments(0, uint32_t(all.size()), all.data()));
    EXPECT_EQ(all, expected);
    // This read starts 0x1000 before the point where the deleted range was taken out.
    std::vector<uint8_t> part(HexDoc::kDirectRead);
    ASSERT_TRUE(doc->Read(0xFF000, uint32_t(part.size()), part.data()));
    EXPECT_TRUE(std::equal(part.begin(), part.end(), expected.begin() + 0xFF000));

    // File offsets at 0x200000 and beyond are gone, so any piece that maps there now fails.
    ASSERT_EQ(truncate(path.c_str(), 0x200000), 0);
    EXPECT_FALSE(doc->ReadFromSegments(0, uint32_t(all.size()), all.data()));
    // Inserts only move bytes later, so a document offset below 0x100000 maps to a file offset no
    // higher than itself, inside what is left after the cut.
    ASSERT_TRUE(doc->ReadFromSegments(0, 0x100000, all.data()));
    EXPECT_TRUE(std::equal(all.begin(), all.begin() + 0x100000, expected.begin()));
    // The cut is reported once, though a read failed because of it.
    EXPECT_EQ(prompts.Texts("message").size(), 1u);
    Dispose(source);
}

TEST(FileDataSource, RefusedReadWriteOpenFallsBackToReadOnly)
{
    TempFolder folder;
    std::string path = folder.File("locked.bin");
    WriteWholeFile(path, {7});
    ScriptedPrompts prompts;
    // Read-write opens are refused and read-only opens are let through, so the source must try
    // read-only by itself and show no message.
    HookGuard hook([](const wxString&, bool readWrite) { return readWrite ? EACCES : 0; });
    FileDataSource* source = new FileDataSource(path, false);
    ASSERT_TRUE(source->IsOpen());
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_FALSE(source->HasWriteAccess());
    HexDoc* doc = source->GetDocs()[0];
    EXPECT_FALSE(doc->IsWritable());
    EXPECT_FALSE(doc->PutByte(0, 1));
    uint8_t b = 1;
    EXPECT_FALSE(source->Write(0, 1, &b));
    Dispose(source);
}

// The region list's access column shows the document's protection: the access the file got.
TEST(FileDataSource, ProtectionFollowsTheAccessGot)
{
    TempFolder folder;
    std::string path = folder.File("access.bin");
    WriteWholeFile(path, {7});
    const struct {
        const char* name;
        bool readOnly;
        bool refuseWrite;
        int32_t protection;
    } cases[] = {
        {"read/write", false, false, kPageReadWrite},
        {"opened read-only", true, false, kPageReadOnly},
        {"write refused", false, true, kPageReadOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts;
        const bool refuse = c.refuseWrite;
        // Each case has its own hook; refuse is copied into the lambda.
        HookGuard hook([refuse](const wxString&, bool readWrite) {
            return refuse && readWrite ? EACCES : 0;
        });
        FileDataSource* source = new FileDataSource(path, c.readOnly);
        ASSERT_TRUE(source->IsOpen());
        EXPECT_EQ(source->GetDocs()[0]->GetProtection(), c.protection);
        Dispose(source);
    }
}

TEST(FileDataSource, RefusedReadOnlyOpenIsReported)
{
    TempFolder folder;
    std::string path = folder.File("gone.bin");
    WriteWholeFile(path, {7});
    ScriptedPrompts prompts;
    // Both access modes are refused, so there is nothing left to fall back to.
    HookGuard hook([](const wxString&, bool) { return EACCES; });
    FileDataSource* source = new FileDataSource(path, false);
    EXPECT_FALSE(source->IsOpen());
    ASSERT_EQ(prompts.Texts("message").size(), 1u);
    // The message gives the path in quotes and the number of the refusing code.
    EXPECT_EQ(prompts.shown[0].text,
              "Couldn't open \"" + path + "\".\nCode " + std::to_string(EACCES) + ".");
    EXPECT_EQ(prompts.shown[0].caption, "Message");
    source->Release();
}

TEST(FileDataSource, SpecialFilesAreRefusedWithoutBlocking)
{
    TempFolder folder;
    std::string fifo = folder.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string sock = folder.File("sock");
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock.c_str());
    // When bind fails the socket case below is skipped, not failed.
    bool haveSocket = bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    struct Case {
        std::string path;
        const char* kind;
    } cases[] = {{folder.Path(), "a folder"}, {fifo, "a named pipe (FIFO)"}, {sock, "a socket"}};
    for (const Case& c : cases) {
        if (c.path == sock && !haveSocket)
            continue;
        // A plain open of a FIFO for reading waits until a writer turns up, so a source that did
        // not refuse it first would hang the test.
        for (bool readOnly : {false, true}) {
            ScriptedPrompts prompts;
            FileDataSource* source = new FileDataSource(c.path, readOnly);
            EXPECT_FALSE(source->IsOpen()) << c.path;
            ASSERT_EQ(prompts.Texts("message").size(), 1u) << c.path;
            // The message must name which kind of special file was refused.
            EXPECT_NE(prompts.shown[0].text.find(c.kind), std::string::npos)
                << prompts.shown[0].text;
            source->Release();
        }
    }
    close(s);
}

TEST(FileDataSource, EmptyFileGivesOneEmptyDocument)
{
    TempFolder folder;
    std::string path = folder.File("empty");
    WriteWholeFile(path, {});
    FileDataSource* source = new FileDataSource(path, true);
    ASSERT_TRUE(source->IsOpen());
    EXPECT_EQ(source->GetDocs()[0]->GetSize(), 0u);
    // A file opened read-only gives a document that can't be written, even when it is empty.
    EXPECT_FALSE(source->GetDocs()[0]->IsWritable());
    Dispose(source);
}

TEST(ProcessFileDataSource, ReadsWithoutMovingTheOwnersPosition)
{
    TempFolder folder;
    std::string path = folder.File("foreign.bin");
    WriteWholeFile(path, {10, 11, 12, 13, 14, 15});
    int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The owner's position is moved to 3 so that the test can see whether the source's read moves
    // it.
    ASSERT_EQ(lseek(fd, 3, SEEK_SET), 3);
    ScriptedPrompts prompts;
    // The test's own process stands as the owner of the descriptor.
    ProcessFileDataSource* source = new ProcessFileDataSource(getpid(), fd);
    ASSERT_TRUE(source->IsOpen()) << (prompts.shown.empty() ? "" : prompts.shown[0].text);
    EXPECT_EQ(source->GetTitle(), "foreign.bin");
    HexDoc* doc = source->GetDocs()[0];
    EXPECT_EQ(doc->GetProtection(), 2);
    EXPECT_FALSE(doc->IsWritable());
    uint8_t buf[4];
    ASSERT_TRUE(source->Read(1, 4, buf));
    // The read at offset 1 gets 11, not the 13 at the owner's position, and the position is
    // unchanged afterwards.
    EXPECT_EQ(buf[0], 11);
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 3);
    Dispose(source);
    close(fd);
}

TEST(ProcessFileDataSource, ReadsAFileTheOwnerOpenedWriteOnly)
{
    TempFolder folder;
    std::string path = folder.File("log.bin");
    WriteWholeFile(path, {20, 21, 22});
    // The owner can only write through this descriptor, yet the source must still read the bytes.
    int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ScriptedPrompts prompts;
    ProcessFileDataSource* source = new ProcessFileDataSource(getpid(), fd);
    ASSERT_TRUE(source->IsOpen()) << (prompts.shown.empty() ? "" : prompts.shown[0].text);
    uint8_t buf[3] = {};
    EXPECT_TRUE(source->Read(0, 3, buf));
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 3), std::vector<uint8_t>({20, 21, 22}));
    Dispose(source);
    close(fd);
}

TEST(ProcessFileDataSource, MissingDescriptorIsReported)
{
    ScriptedPrompts prompts;
    // The test takes 987654 to be a descriptor its own process has not opened.
    ProcessFileDataSource* source = new ProcessFileDataSource(getpid(), 987654);
    EXPECT_FALSE(source->IsOpen());
    ASSERT_EQ(prompts.Texts("message").size(), 1u);
    // rfind with a start of 0 matches only at position 0, so this checks that the text begins with
    // the prefix.
    EXPECT_EQ(prompts.shown[0].text.rfind("DuplicateHandle() failed.  Code ", 0), 0u);
    source->Release();
}

TEST(CachedFile, ReadsTheWholeFileIntoMemory)
{
    TempFolder folder;
    std::string path = folder.File("cached");
    WriteWholeFile(path, {4, 5, 6});
    CachedFile* source = new CachedFile(path);
    ASSERT_TRUE(source->IsOpen());
    EXPECT_EQ(source->GetTitle(), wxString(path));
    uint8_t buf[3];
    EXPECT_TRUE(source->Read(0, 3, buf));
    // Three bytes from offset 1 reach one past the end of the three cached bytes.
    EXPECT_FALSE(source->Read(1, 3, buf));
    // buf[2] is checked after the failing read, so it also shows that read did not change the
    // third byte left by the first read.
    EXPECT_EQ(buf[2], 6);
    Dispose(source);
}

} // namespace
