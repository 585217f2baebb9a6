// A named pipe or a character device read into a document: all a writer gives until it goes,
// bytes for bytes, also past the memory limit; what was read when the user stops; a path that
// cannot be opened; a source that never ends, stopped before the temporary storage would
// leave less than its reserve free.
#include "document/streamcapture.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "document/datasource.h"
#include "document/hexdoc.h"
#include "document/spillbuffer.h"
#include "platform/fileio.h"
#include "support/doc_fixtures.h"
#include "support/scripted_prompts.h"
#include "util/numformat.h"

namespace {

std::vector<uint8_t> Captured(DataSource* source)
{
    EXPECT_EQ(source->GetDocs().size(), 1u);
    HexDoc* doc = source->GetDocs()[0];
    std::vector<uint8_t> bytes(size_t(doc->GetSize()));
    EXPECT_TRUE(doc->Read(0, uint32_t(bytes.size()), bytes.data()));
    return bytes;
}

TEST(StreamCapture, APipeIsReadUntilItsWriterGoes)
{
    for (uint64_t memoryLimit : {uint64_t(0), uint64_t(0x1000)}) {
        SCOPED_TRACE(memoryLimit ? "past the memory limit" : "in memory");
        SpillBuffer::SetMemoryLimit(memoryLimit);
        TempFolder folder;
        const std::string fifo = folder.File("pipe");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const std::vector<uint8_t> sent = ScrambledBytes(300000);
        // The writer comes after the reader waits, as a command started later does.
        std::thread writer([&] {
            const int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            for (size_t at = 0; at < sent.size();) {
                const ssize_t n = write(fd, sent.data() + at, std::min<size_t>(7000, sent.size() - at));
                ASSERT_GT(n, 0);
                at += size_t(n);
            }
            close(fd);
        });
        ScriptedPrompts prompts;
        DataSource* source = CaptureStream(fifo);
        writer.join();
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->GetTitle(), "pipe");
        EXPECT_TRUE(Captured(source) == sent);
        EXPECT_FALSE(source->GetDocs()[0]->IsWritable());
        EXPECT_TRUE(prompts.Texts("message").empty());
        Dispose(source);
    }
    SpillBuffer::SetMemoryLimit(0);
}

TEST(StreamCapture, StoppingKeepsWhatWasRead)
{
    ScriptedPrompts prompts;
    prompts.cancelProgressAtUpdate = 3;
    DataSource* source = CaptureStream("/dev/zero");
    ASSERT_NE(source, nullptr);
    const std::vector<uint8_t> bytes = Captured(source);
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), std::ptrdiff_t(bytes.size()));
    EXPECT_TRUE(prompts.Texts("message").empty());
    Dispose(source);
}

TEST(StreamCapture, TheReserveIsTheLesserOfOneGibibyteAndFivePercent)
{
    const uint64_t MiB = uint64_t(1) << 20, GiB = uint64_t(1) << 30;
    EXPECT_EQ(SpillBuffer::SafeReserve(100 * GiB), GiB);
    EXPECT_EQ(SpillBuffer::SafeReserve(20 * GiB), GiB);
    EXPECT_EQ(SpillBuffer::SafeReserve(10 * GiB), 512 * MiB);
    EXPECT_EQ(SpillBuffer::SafeReserve(40 * MiB), 2 * MiB);
    EXPECT_EQ(SpillBuffer::SafeReserve(0), 0u);
}

// A source that never ends stops before its bytes, in memory or in the temporary file, would
// leave less than the reserve free; what was read stays, and the message says why it stopped.
TEST(StreamCapture, ASourceThatNeverEndsStopsAtTheReserveAndKeepsWhatWasRead)
{
    const uint64_t MiB = uint64_t(1) << 20, GiB = uint64_t(1) << 30;
    SetFreeSpaceHook([=] { return FileSystemSpace{GiB + MiB, 100 * GiB}; });
    ScriptedPrompts prompts;
    prompts.cancelProgressAtUpdate = 2000; // without the reserve, the run would not end
    DataSource* source = CaptureStream("/dev/zero");
    SetFreeSpaceHook(nullptr);
    ASSERT_NE(source, nullptr);
    const std::vector<uint8_t> bytes = Captured(source);
    EXPECT_LE(bytes.size(), MiB);
    EXPECT_GT(bytes.size(), MiB - 0x10000);
    EXPECT_EQ(prompts.Texts("message"),
              std::vector<std::string>{
                  "Stopped reading \"/dev/zero\" after " +
                  FormatByteSize(bytes.size()).utf8_string() +
                  ": keeping more would leave less than 1.00 GB free where the temporary folder " +
                  TempFolderPath() + " lies.\nThe document holds what was read before."});
    Dispose(source);
}

// The same on a real file system, once the bytes have gone to the temporary file.
TEST(StreamCapture, TheTemporaryFileLeavesTheReserveFree)
{
    TempFolder folder;
    if (mount("tmpfs", folder.Path().c_str(), "tmpfs", 0, "size=40m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const char* previous = std::getenv("TMPDIR");
    const std::string previousTmp = previous ? previous : "";
    setenv("TMPDIR", folder.Path().c_str(), 1);
    SpillBuffer::SetMemoryLimit(0x1000);
    ScriptedPrompts prompts;
    prompts.cancelProgressAtUpdate = 2000;
    DataSource* source = CaptureStream("/dev/zero");
    struct statvfs st;
    ASSERT_EQ(statvfs(folder.Path().c_str(), &st), 0);
    const uint64_t size = uint64_t(st.f_blocks) * st.f_frsize;
    const uint64_t available = uint64_t(st.f_bavail) * st.f_frsize;
    ASSERT_NE(source, nullptr);
    const uint64_t captured = source->GetDocs()[0]->GetSize();
    Dispose(source);
    SpillBuffer::SetMemoryLimit(0);
    previous ? setenv("TMPDIR", previousTmp.c_str(), 1) : unsetenv("TMPDIR");
    umount2(folder.Path().c_str(), MNT_DETACH);

    EXPECT_GE(available, SpillBuffer::SafeReserve(size));
    EXPECT_LT(available, SpillBuffer::SafeReserve(size) + 0x20000);
    EXPECT_GT(captured, size - SpillBuffer::SafeReserve(size) - 0x20000);
    ASSERT_EQ(prompts.Texts("message").size(), 1u);
    EXPECT_EQ(prompts.Texts("message")[0].rfind("Stopped reading \"/dev/zero\"", 0), 0u);
}

TEST(StreamCapture, APathThatCannotBeOpenedIsSaid)
{
    ScriptedPrompts prompts;
    EXPECT_EQ(CaptureStream("/nonexistent-folder/pipe"), nullptr);
    ASSERT_EQ(prompts.Texts("message").size(), 1u);
    EXPECT_NE(prompts.Texts("message")[0].find("Couldn't open \"/nonexistent-folder/pipe\""),
              std::string::npos);
}

} // namespace
