/*
 * Tests that a process-memory source, opened on this process or on a forked child, lists mapped
 * regions as documents, finds the document that holds an address, reads and writes through it, and
 * says why it could not open a process. Pages maps anonymous memory the tests own, Address turns a
 * pointer into the offset the source takes, and DocTitled looks a document up by title. Each test
 * makes its source with new and releases it with Dispose. SetProcessOpenHook injects an error into
 * the open, and the last test puts back an empty hook.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "document/hexdoc.h"
#include "document/procmemdatasource.h"
#include "support/childprocess.h"
#include "support/doc_fixtures.h"
#include "support/scripted_prompts.h"

namespace {

// The source's offsets are the process's virtual addresses, so a pointer widened to 64 bits is
// what FindDoc, Read and Write take.
uint64_t Address(const void* p)
{
    return uint64_t(reinterpret_cast<uintptr_t>(p));
}

// Returns the first document whose title matches exactly, or null when none does; a region's
// address is not known ahead, so it is found by title.
const HexDoc* DocTitled(const DataSource& source, const wxString& title)
{
    for (const HexDoc* doc : source.GetDocs())
        if (doc->GetTitle() == title)
            return doc;
    return nullptr;
}

// Anonymous pages, unmapped at the end.
struct Pages {
    // The size is a whole number of system pages. The mmap result is kept unchecked, so callers
    // compare data with MAP_FAILED before using it.
    Pages(size_t count, int protection)
        : size(count * size_t(sysconf(_SC_PAGESIZE))),
          data(static_cast<uint8_t*>(
              mmap(nullptr, size, protection, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)))
    {
    }
    ~Pages() { munmap(data, size); }
    size_t size;
    uint8_t* data;
};

} // namespace

TEST(ProcMemDataSource, OwnMappedBufferIsFoundReadAndWritten)
{
    Pages buffer(2, PROT_READ | PROT_WRITE);
    ASSERT_NE(buffer.data, MAP_FAILED);
    for (size_t i = 0; i < buffer.size; ++i)
        buffer.data[i] = uint8_t(i * 29 + 3);
    Pages readOnly(1, PROT_READ);
    ASSERT_NE(readOnly.data, MAP_FAILED);

    // Pids below 1 name this process, as the last test's message shows; false here leaves the
    // source writable, unlike the child's source opened with true.
    auto* source = new ProcMemDataSource(0, "self", false);
    ASSERT_TRUE(source->IsOpen());
    EXPECT_TRUE(source->IsOwnProcess());
    EXPECT_TRUE(source->IsProcessMemory());
    EXPECT_EQ(source->GetTitle(), wxString::Format("self (PID %d)", int(getpid())));

    HexDoc* doc = source->FindDoc(Address(buffer.data));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "Data");
    EXPECT_LE(doc->GetStartInSource(), Address(buffer.data));
    EXPECT_GE(doc->GetStartInSource() + doc->GetSize(), Address(buffer.data) + buffer.size);
    EXPECT_EQ(doc->GetProtection(), 4);
    EXPECT_TRUE(doc->IsWritable());

    uint8_t bytes[64];
    // Reads and writes go straight to live memory, so the patch shows through buffer.data at once,
    // with no save.
    ASSERT_TRUE(source->Read(Address(buffer.data) + 100, sizeof bytes, bytes));
    EXPECT_EQ(0, std::memcmp(bytes, buffer.data + 100, sizeof bytes));
    const uint8_t patch[] = {0xDE, 0xAD, 0xBE, 0xEF};
    ASSERT_TRUE(source->Write(Address(buffer.data) + 7, sizeof patch, patch));
    EXPECT_EQ(0, std::memcmp(buffer.data + 7, patch, sizeof patch));

    HexDoc* readOnlyDoc = source->FindDoc(Address(readOnly.data));
    ASSERT_NE(readOnlyDoc, nullptr);
    EXPECT_EQ(readOnlyDoc->GetProtection(), 2);
    EXPECT_FALSE(readOnlyDoc->IsWritable());
    Dispose(source);
}

TEST(ProcMemDataSource, ModulesGetADocumentAndOneForEachOfTheirRegions)
{
    char exe[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    auto* source = new ProcMemDataSource(-1, "self", true);
    ASSERT_TRUE(source->IsOpen());
    // The test's own function lies in the executable's code, so the document found there is the
    // module's, titled with the path /proc/self/exe resolves to.
    HexDoc* module = source->FindDoc(Address(reinterpret_cast<const void*>(&Address)));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->GetTitle(), "Module: " + wxString(exe));
    EXPECT_EQ(module->GetProtection(), 2);
    EXPECT_FALSE(module->IsWritable());
    // A region's document is titled "- " and the file's base name, and it starts no earlier than
    // its module.
    const HexDoc* region = DocTitled(*source, "- " + wxString(std::strrchr(exe, '/') + 1));
    ASSERT_NE(region, nullptr);
    EXPECT_GE(region->GetStartInSource(), module->GetStartInSource());
    Dispose(source);
}

// Memory that cannot be read fails the read, so that nothing shows or saves it as zeros.
TEST(ProcMemDataSource, UnreadableMemoryFailsTheRead)
{
    Pages pages(3, PROT_READ | PROT_WRITE);
    ASSERT_NE(pages.data, MAP_FAILED);
    // The middle page becomes inaccessible and the last one is unmapped.
    const size_t page = pages.size / 3;
    ASSERT_EQ(0, mprotect(pages.data + page, page, PROT_NONE));
    ASSERT_EQ(0, munmap(pages.data + 2 * page, page));
    // Shrinking the size keeps the destructor from unmapping the page already unmapped here.
    pages.size = 2 * page;

    auto* source = new ProcMemDataSource(0, "self", false);
    ASSERT_TRUE(source->IsOpen());
    EXPECT_NE(source->FindDoc(Address(pages.data)), nullptr);
    EXPECT_EQ(source->FindDoc(Address(pages.data + page)), nullptr)
        << "inaccessible pages are reserved, not committed";
    uint8_t bytes[32];
    // The read starts 16 bytes before the end of the inaccessible page, and its other 16 bytes
    // fall in the unmapped one.
    EXPECT_FALSE(source->Read(Address(pages.data + 2 * page - 16), sizeof bytes, bytes))
        << "the read runs into unmapped memory";
    Dispose(source);
}

TEST(ProcMemDataSource, ChildProcessMemoryIsReadThroughItsRegions)
{
    const size_t size = size_t(sysconf(_SC_PAGESIZE));
    Child child;
    uint64_t address = 0;
    // The child fills a page with 0xC3 ^ i and hands its address back through Start's second
    // argument.
    child.Start([size] {
        // Make the pattern and say where it is.
        void* page = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        auto* bytes = static_cast<uint8_t*>(page);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(0xC3 ^ i);
        return Address(page);
    }, address);
    ASSERT_NE(address, 0u);

    auto* source = new ProcMemDataSource(child.Pid(), "child", true);
    ASSERT_TRUE(source->IsOpen());
    EXPECT_FALSE(source->IsOwnProcess());
    HexDoc* doc = source->FindDoc(address);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "Data");
    EXPECT_FALSE(doc->IsWritable()) << "opened read-only";
    std::vector<uint8_t> bytes(size);
    ASSERT_TRUE(source->Read(address, uint32_t(size), bytes.data()));
    for (size_t i = 0; i < size; ++i)
        ASSERT_EQ(bytes[i], uint8_t(0xC3 ^ i)) << i;
    // The source was opened with true, so the write fails.
    EXPECT_FALSE(source->Write(address, 1, bytes.data()));
    Dispose(source);
}

TEST(ProcMemDataSource, MissingOrRefusedProcessSaysWhy)
{
    struct Case {
        int pid;
        int injected; // 0: the real open
        const char* reason;
    };
    const Case cases[] = {
        {INT_MAX, 0, "Code 2.\nThe process does not exist (any more)."},
        {-1, EACCES, "Code 13.\nAccess to the process's memory was refused (ptrace)."},
        {-1, EPERM, "Code 1.\nAccess to the process's memory was refused (ptrace)."},
    };
    for (const Case& c : cases) {
        // The hook returns the error to inject; 0 lets the real open run, so the pid INT_MAX fails
        // on its own.
        SetProcessOpenHook([&c](int, bool) { return c.injected; });
        ScriptedPrompts prompts;
        auto* source = new ProcMemDataSource(c.pid, "gone", false);
        EXPECT_FALSE(source->IsOpen());
        EXPECT_TRUE(source->GetDocs().empty());
        int pid = c.pid < 1 ? int(getpid()) : c.pid;
        EXPECT_EQ(prompts.Texts("message"),
                  std::vector<std::string>{
                      wxString::Format("OpenProcess(%d) failed.\n%s", pid, c.reason).ToStdString()});
        Dispose(source);
    }
    // An empty hook ends the injection, so later opens are real.
    SetProcessOpenHook(ProcessOpenHook());
}
