// A named pipe or a character device read into a document: all a writer gives until it goes,
// bytes for bytes, also past the memory limit; what was read when the user stops; a path that
// cannot be opened.
#include "document/streamcapture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

#include "document/datasource.h"
#include "document/hexdoc.h"
#include "document/spillbuffer.h"
#include "support/doc_fixtures.h"
#include "support/scripted_prompts.h"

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

TEST(StreamCapture, APathThatCannotBeOpenedIsSaid)
{
    ScriptedPrompts prompts;
    EXPECT_EQ(CaptureStream("/nonexistent-folder/pipe"), nullptr);
    ASSERT_EQ(prompts.Texts("message").size(), 1u);
    EXPECT_NE(prompts.Texts("message")[0].find("Couldn't open \"/nonexistent-folder/pipe\""),
              std::string::npos);
}

} // namespace
