// What every kind of data source promises, checked against each kind a test can make: its
// length, reads inside and past its end, what IsWritable and IsResizable say against what a
// write and SetSize do, and the file identity it gives. A new kind joins with a factory in
// kKinds at the end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "document/cachedfile.h"
#include "document/diskdatasource.h"
#include "document/filedatasource.h"
#include "document/procmemdatasource.h"
#include "document/unsaveddatasource.h"
#include "support/childprocess.h"
#include "support/doc_fixtures.h"
#include "support/scripted_prompts.h"

namespace {

// Three 4 KiB blocks and a little: a disk image this long ends inside its last sector.
const size_t kFileLength = 3 * 4096 + 123;

// A source over known bytes, what holds those bytes, and what the source must say of itself.
struct Subject {
    Subject() = default;
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;
    // The source goes first, then the child and the folder that hold its bytes.
    ~Subject()
    {
        if (source)
            Dispose(source);
    }

    uint64_t End() const { return base + bytes.size(); }

    TempFolder folder;
    Child child;
    DataSource* source = nullptr;
    // The known bytes lie at [base, End()), and the source ends there.
    uint64_t base = 0;
    std::vector<uint8_t> bytes;
    bool writable = false;
    bool resizable = false;
    // GetLength must answer; whatever it answers must be right in any case.
    bool hasLength = false;
    // The file whose device and inode GetFileIdentity gives; empty when the source has none.
    std::string file;
    // The bytes as the storage under the source holds them, when the test can look.
    std::function<std::vector<uint8_t>()> stored;
};

struct Kind {
    const char* name;
    void (*make)(Subject&);
};

void PrintTo(const Kind& kind, std::ostream* out)
{
    *out << kind.name;
}

// Writes the known bytes into a file of the subject's folder; returns its path.
std::string WriteKnownFile(Subject& s)
{
    std::string path = s.folder.File("data.bin");
    s.bytes = ScrambledBytes(kFileLength, 17);
    WriteWholeFile(path, s.bytes);
    s.stored = [path] { return ReadWholeFile(path); };
    return path;
}

void MakeFile(Subject& s)
{
    s.file = WriteKnownFile(s);
    s.source = new FileDataSource(s.file, false);
    s.writable = s.resizable = s.hasLength = true;
}

void MakeReadOnlyFile(Subject& s)
{
    s.file = WriteKnownFile(s);
    s.source = new FileDataSource(s.file, true);
    s.hasLength = true;
}

// A file that another process holds open for reading and writing: the source still only
// reads it.
void MakeProcessFile(Subject& s)
{
    s.file = WriteKnownFile(s);
    const char* path = s.file.c_str();
    uint64_t fd = 0;
    ASSERT_NO_FATAL_FAILURE(s.child.Start([path] { return uint64_t(open(path, O_RDWR)); }, fd));
    ASSERT_GE(int(fd), 0) << "the child could not open the file";
    s.source = new ProcessFileDataSource(s.child.Pid(), int(fd));
    s.hasLength = true;
}

void MakeUnsaved(Subject& s)
{
    s.source = new UnsavedDataSource;
}

// It keeps a copy of the file and never reads or writes the file again, so it gives no
// identity.
void MakeCachedFile(Subject& s)
{
    s.source = new CachedFile(WriteKnownFile(s));
}

void MakeDiskImage(Subject& s)
{
    s.file = WriteKnownFile(s);
    s.source = new DiskDataSource(s.file, false);
    s.writable = true;
}

void MakeReadOnlyDiskImage(Subject& s)
{
    s.file = WriteKnownFile(s);
    s.source = new DiskDataSource(s.file, true);
}

// Three pages of known bytes in a child, with two unmapped pages right after them.
void StartChildWithPages(Subject& s)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t size = 3 * page;
    s.bytes = ScrambledBytes(size, 29);
    const uint8_t* known = s.bytes.data();
    ASSERT_NO_FATAL_FAILURE(s.child.Start(
        [=] {
            void* p = mmap(nullptr, size + 2 * page, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                return uint64_t(0);
            std::memcpy(p, known, size);
            munmap(static_cast<uint8_t*>(p) + size, 2 * page);
            return uint64_t(reinterpret_cast<uintptr_t>(p));
        },
        s.base));
    ASSERT_NE(s.base, 0u) << "the child could not map its pages";
}

void MakeProcessMemory(Subject& s)
{
    ASSERT_NO_FATAL_FAILURE(StartChildWithPages(s));
    s.source = new ProcMemDataSource(s.child.Pid(), "child", false);
    s.writable = true;
}

void MakeReadOnlyProcessMemory(Subject& s)
{
    ASSERT_NO_FATAL_FAILURE(StartChildWithPages(s));
    s.source = new ProcMemDataSource(s.child.Pid(), "child", true);
}

const Kind kKinds[] = {
    {"File", MakeFile},
    {"ReadOnlyFile", MakeReadOnlyFile},
    {"ProcessFile", MakeProcessFile},
    {"Unsaved", MakeUnsaved},
    {"CachedFile", MakeCachedFile},
    {"DiskImage", MakeDiskImage},
    {"ReadOnlyDiskImage", MakeReadOnlyDiskImage},
    {"ProcessMemory", MakeProcessMemory},
    {"ReadOnlyProcessMemory", MakeReadOnlyProcessMemory},
};

class DataSourceContract : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GetParam().make(m_s));
        ASSERT_NE(m_s.source, nullptr);
        ASSERT_TRUE(m_s.source->IsOpen())
            << (m_prompts.shown.empty() ? "" : m_prompts.shown[0].text);
    }

    void TearDown() override { EXPECT_EQ(m_prompts.Texts("message"), std::vector<std::string>()); }

    // Where the first 4 KiB boundary of the source's offsets lies in the known bytes.
    uint64_t Boundary() const { return (m_s.base / 4096 + 1) * 4096 - m_s.base; }

    // [offset, offset + size) of the known bytes, offsets counted from the base.
    std::vector<uint8_t> Known(uint64_t offset, uint64_t size) const
    {
        return std::vector<uint8_t>(m_s.bytes.begin() + offset, m_s.bytes.begin() + offset + size);
    }

    // Reads [offset, offset + size) through the source; empty when the read fails.
    std::vector<uint8_t> Read(uint64_t offset, uint64_t size) const
    {
        std::vector<uint8_t> got(size);
        if (!m_s.source->Read(offset, uint32_t(size), got.data()))
            return {};
        return got;
    }

    ScriptedPrompts m_prompts; // outlives the subject
    Subject m_s;
};

TEST_P(DataSourceContract, LengthIsWhereTheKnownBytesEnd)
{
    uint64_t length = 0;
    bool answered = m_s.source->GetLength(length);
    if (m_s.hasLength) {
        EXPECT_TRUE(answered);
    }
    if (answered) {
        EXPECT_EQ(length, m_s.End());
    }
}

TEST_P(DataSourceContract, ReadsTheKnownBytesAtTheStartTheEndAndAcrossA4KiBBoundary)
{
    const uint64_t n = m_s.bytes.size();
    if (n == 0)
        GTEST_SKIP() << "holds no bytes";
    const uint64_t boundary = Boundary();
    ASSERT_GT(n, boundary + 16);
    struct Range {
        const char* what;
        uint64_t offset, size;
    };
    const Range ranges[] = {
        {"the start", 0, 16},
        {"the end", n - 16, 16},
        {"across a 4 KiB boundary", boundary - 7, 14},
        {"everything", 0, n},
        {"the start again", 0, 1}, // a source that keeps the last block read lets it go
    };
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(Read(m_s.base + r.offset, r.size), Known(r.offset, r.size));
    }
}

TEST_P(DataSourceContract, ReadsPastTheEndFail)
{
    const uint64_t end = m_s.End();
    struct Range {
        const char* what;
        uint64_t offset, size;
    };
    std::vector<Range> ranges = {{"from the end", end, 1}, {"4 KiB past the end", end + 4096, 16}};
    if (m_s.bytes.size() >= 8)
        ranges.push_back({"into the end", end - 8, 16});
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.what);
        std::vector<uint8_t> got(r.size);
        EXPECT_FALSE(m_s.source->Read(r.offset, uint32_t(r.size), got.data()));
    }
}

TEST_P(DataSourceContract, AWriteIsTakenAndReadsBackExactlyWhenTheSourceSaysItIsWritable)
{
    const bool writable = m_s.source->IsWritable();
    EXPECT_EQ(writable, m_s.writable);
    const uint64_t n = m_s.bytes.size();
    struct Patch {
        uint64_t offset, size;
    };
    std::vector<Patch> patches = {{0, 1}};
    if (n > Boundary() + 16)
        patches = {{Boundary() - 3, 6}, {n - 5, 5}, {0, 2}};
    std::vector<uint8_t> expected = m_s.bytes;
    for (const Patch& p : patches) {
        std::vector<uint8_t> data(p.size);
        for (uint64_t i = 0; i < p.size; ++i)
            data[i] = uint8_t((p.offset + i < n ? expected[p.offset + i] : 0) ^ 0xA5);
        bool wrote = m_s.source->Write(m_s.base + p.offset, uint32_t(p.size), data.data());
        EXPECT_EQ(wrote, writable) << "at " << p.offset;
        if (wrote && p.offset + p.size <= n)
            std::copy(data.begin(), data.end(), expected.begin() + p.offset);
    }
    if (writable) {
        EXPECT_TRUE(m_s.source->Flush());
    }
    if (n > 0) {
        EXPECT_EQ(Read(m_s.base, n), expected);
    }
    if (m_s.stored) {
        EXPECT_EQ(m_s.stored(), expected);
    }
}

TEST_P(DataSourceContract, SetSizeChangesTheLengthExactlyWhenTheSourceSaysItIsResizable)
{
    const bool resizable = m_s.source->IsResizable();
    EXPECT_EQ(resizable, m_s.resizable);
    const uint64_t n = m_s.bytes.size();
    const uint64_t end = m_s.End();
    uint64_t length = 0;
    if (resizable) {
        ASSERT_TRUE(m_s.source->SetSize(end + 100));
        if (m_s.source->GetLength(length)) {
            EXPECT_EQ(length, end + 100);
        }
        EXPECT_FALSE(Read(end - 1, 101).empty()) << "the grown part reads";
        ASSERT_GE(n, 100u);
        ASSERT_TRUE(m_s.source->SetSize(end - 100));
        if (m_s.source->GetLength(length)) {
            EXPECT_EQ(length, end - 100);
        }
        EXPECT_EQ(Read(m_s.base, n - 100), Known(0, n - 100));
        EXPECT_TRUE(Read(end - 100, 1).empty());
        if (m_s.stored) {
            EXPECT_EQ(m_s.stored(), Known(0, n - 100));
        }
        return;
    }
    EXPECT_FALSE(m_s.source->SetSize(end + 100));
    if (n >= 100) {
        EXPECT_FALSE(m_s.source->SetSize(end - 100));
    }
    if (n > 0) {
        EXPECT_EQ(Read(m_s.base, n), m_s.bytes);
    }
    // Nor does a write past the end make it longer.
    if (m_s.source->IsWritable() && n >= 4) {
        const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        EXPECT_FALSE(m_s.source->Write(end - 4, sizeof data, data));
    }
    if (m_s.source->GetLength(length)) {
        EXPECT_EQ(length, end);
    }
    EXPECT_TRUE(Read(end, 1).empty());
    if (m_s.stored) {
        EXPECT_EQ(m_s.stored().size(), n);
    }
}

TEST_P(DataSourceContract, FileIdentityIsTheDeviceAndInodeOfTheFileRead)
{
    FileIdentity identity;
    bool given = m_s.source->GetFileIdentity(identity);
    if (m_s.file.empty()) {
        EXPECT_FALSE(given) << "it reads no file";
        return;
    }
    ASSERT_TRUE(given);
    struct stat st {};
    ASSERT_EQ(stat(m_s.file.c_str(), &st), 0);
    EXPECT_EQ(identity.device, uint64_t(st.st_dev));
    EXPECT_EQ(identity.inode, uint64_t(st.st_ino));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DataSourceContract, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
