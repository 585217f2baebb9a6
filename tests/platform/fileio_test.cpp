#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/fileio.h"
#include "support/doc_fixtures.h"

namespace {

// A read into more parts than one system call takes, with empty parts among them, gives
// each part its bytes in order; one that reaches past the end of the file fails with EIO.
TEST(ReadScatteredAt, FillsEveryPartInOrderAndFailsPastTheEnd)
{
    TempFolder folder;
    const std::string path = folder.File("data.bin");
    const std::vector<uint8_t> bytes = ScrambledBytes(0x20000);
    WriteWholeFile(path, bytes);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);

    const uint64_t from = 7;
    std::vector<uint8_t> got(bytes.size() - from);
    std::vector<ReadPart> parts;
    for (size_t at = 0, n = 0; at < got.size(); ++n) {
        const size_t length = std::min(got.size() - at, n % 5 == 0 ? size_t(0) : n % 61);
        parts.push_back({got.data() + at, length});
        at += length;
    }
    ASSERT_GT(parts.size(), size_t(IOV_MAX) * 2);
    ASSERT_TRUE(ReadScatteredAt(fd, from, parts.data(), parts.size()));
    EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + long(from)));

    uint8_t tail[16];
    const ReadPart pastTheEnd[] = {{tail, 8}, {tail + 8, 8}};
    errno = 0;
    EXPECT_FALSE(ReadScatteredAt(fd, bytes.size() - 12, pastTheEnd, 2));
    EXPECT_EQ(errno, EIO);
    close(fd);
}

// A rewrite killed half way leaves the file as it was and nothing else in its folder; a
// completed one leaves only the new file under the name.
TEST(ReplacementFile, AKilledWriteLeavesNothingBehind)
{
    TempFolder folder;
    const std::string path = folder.File("k.bin");
    WriteWholeFile(path, ScrambledBytes(100));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ReplacementFile replacement(path);
        int error = 0;
        int fd = replacement.Create(error);
        std::vector<uint8_t> bytes = ScrambledBytes(0x100000, 3);
        if (fd >= 0)
            (void)WriteAll(fd, bytes.data(), bytes.size());
        kill(getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>({"k.bin"}));
    EXPECT_EQ(ReadWholeFile(path), ScrambledBytes(100));

    ReplacementFile replacement(path);
    int error = 0;
    int fd = replacement.Create(error);
    ASSERT_GE(fd, 0) << error;
    ASSERT_TRUE(WriteAll(fd, "new", 3));
    ASSERT_TRUE(replacement.Commit(error)) << error;
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>({"k.bin"}));
    EXPECT_EQ(ReadWholeFile(path), std::vector<uint8_t>({'n', 'e', 'w'}));
}

} // namespace
