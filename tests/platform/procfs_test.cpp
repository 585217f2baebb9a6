/*
 * Tests the reading of a process table rooted at a folder: parsing one line of a maps file into a
 * MapRecord, listing process ids, and reading a process's executable link, command name, mappings
 * and descriptor links. The default-constructed ProcFs is checked against the test's own process,
 * and one built on a temporary folder checks which entry names count as process ids. Each failing
 * read returns false and, when given an error pointer, stores the errno value.
 */
#include "platform/procfs.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

TEST(ProcFs, ParseMapsLine)
{
    // A path may be empty, may contain spaces, and keeps a suffix such as "(deleted)" whole; a
    // trailing space after the inode still gives an empty path. Lines missing fields, with
    // permissions that are not four characters, with start above end, with a non-hex address or
    // with a non-decimal inode are rejected.
    struct Row {
        const char* line;
        bool ok;
        MapRecord expected;
    } rows[] = {
        {"55d4c8a00000-55d4c8a21000 r-xp 00002000 08:01 1835012    /usr/bin/cat", true,
         {0x55d4c8a00000, 0x55d4c8a21000, "r-xp", 0x2000, "08:01", 1835012, "/usr/bin/cat"}},
        {"7ffd1c5e0000-7ffd1c601000 rw-p 00000000 00:00 0                          [stack]",
         true, {0x7ffd1c5e0000, 0x7ffd1c601000, "rw-p", 0, "00:00", 0, "[stack]"}},
        {"7f0000000000-7f0000001000 rw-s 00000000 00:05 42 ", true,
         {0x7f0000000000, 0x7f0000001000, "rw-s", 0, "00:05", 42, ""}},
        {"7f0000000000-7f0000001000 ---p 00000000 00:00 0", true,
         {0x7f0000000000, 0x7f0000001000, "---p", 0, "00:00", 0, ""}},
        {"1000-2000 r--p 00000000 fd:00 77 /home/a b/file name (deleted)", true,
         {0x1000, 0x2000, "r--p", 0, "fd:00", 77, "/home/a b/file name (deleted)"}},
        {"ffffffffff600000-ffffffffff601000 --xp 00000000 00:00 0 [vsyscall]", true,
         {0xffffffffff600000, 0xffffffffff601000, "--xp", 0, "00:00", 0, "[vsyscall]"}},
        {"", false, {}},
        {"1000 r--p 00000000 fd:00 77 /x", false, {}},
        {"1000-2000 r--p", false, {}},
        {"1000-2000 rw 00000000 fd:00 77 /x", false, {}},
        {"2000-1000 r--p 00000000 fd:00 77 /x", false, {}},
        {"zz-2000 r--p 00000000 fd:00 77 /x", false, {}},
        {"1000-2000 r--p 00000000 fd:00 x7 /x", false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        MapRecord record;
        // A wrong parse result stops the row here, and rows that must fail have their record left
        // unchecked.
        ASSERT_EQ(ParseMapsLine(row.line, record), row.ok);
        if (!row.ok)
            continue;
        EXPECT_EQ(record.start, row.expected.start);
        EXPECT_EQ(record.end, row.expected.end);
        EXPECT_EQ(record.permissions, row.expected.permissions);
        EXPECT_EQ(record.offset, row.expected.offset);
        EXPECT_EQ(record.device, row.expected.device);
        EXPECT_EQ(record.inode, row.expected.inode);
        EXPECT_EQ(record.path, row.expected.path);
    }
}

TEST(ProcFs, OwnProcess)
{
    ProcFs procfs;
    std::vector<int> pids;
    // The list must come back sorted, which lets binary_search find the test's own pid.
    ASSERT_TRUE(procfs.ListPids(pids));
    EXPECT_TRUE(std::is_sorted(pids.begin(), pids.end()));
    EXPECT_TRUE(std::binary_search(pids.begin(), pids.end(), getpid()));

    char expectedExe[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", expectedExe, sizeof expectedExe);
    ASSERT_GT(length, 0);
    std::string exe, comm;
    ASSERT_TRUE(procfs.ReadExe(getpid(), exe));
    EXPECT_EQ(exe, std::string(expectedExe, length));
    ASSERT_TRUE(procfs.ReadComm(getpid(), comm));
    // The command name is the executable's base name cut to 15 characters, the kernel's limit for
    // it.
    EXPECT_EQ(comm, exe.substr(exe.rfind('/') + 1).substr(0, 15));

    std::vector<MapRecord> maps;
    ASSERT_TRUE(procfs.ReadMaps(getpid(), maps));
    // The address of a function in the test binary must fall in a mapping of that executable whose
    // third permission character marks it executable.
    uint64_t code = reinterpret_cast<uint64_t>(&ParseMapsLine);
    auto hit = std::find_if(maps.begin(), maps.end(), [code](const MapRecord& record) {
        return code >= record.start && code < record.end;
    });
    ASSERT_NE(hit, maps.end());
    EXPECT_EQ(hit->path, exe);
    EXPECT_EQ(hit->permissions[2], 'x');
}

// Entries that are no process id are passed over, whatever they hold; the others are listed.
TEST(ProcFs, ListPidsSkipsNamesThatAreNoProcessId)
{
    // A fake root of plain folders stands in for the process table. The name too large for an int,
    // 2147483648 (one past INT_MAX), 0, "self" and "7a" are all skipped, and the result comes out
    // sorted even though "12" is created before "3".
    char root[] = "/tmp/procfs_test.XXXXXX";
    ASSERT_NE(mkdtemp(root), nullptr);
    const std::string folder = root;
    const char* names[] = {"12", "3", "99999999999999999999999", "2147483648", "0", "self", "7a"};
    for (const char* name : names)
        ASSERT_EQ(mkdir((folder + "/" + name).c_str(), 0700), 0) << name;
    std::vector<int> pids;
    int error = 0;
    EXPECT_TRUE(ProcFs(folder).ListPids(pids, &error)) << error;
    EXPECT_EQ(pids, (std::vector<int>{3, 12}));
    // This cleanup runs only when the checks above that assert did not stop the test.
    for (const char* name : names)
        rmdir((folder + "/" + name).c_str());
    rmdir(root);
}

TEST(ProcFs, FailuresGiveTheErrorCode)
{
    ProcFs missing("/no/such/proc");
    std::vector<int> pids;
    int error = 0;
    // A root that does not exist fails with ENOENT written through the error pointer.
    EXPECT_FALSE(missing.ListPids(pids, &error));
    EXPECT_EQ(error, ENOENT);

    ProcFs procfs;
    std::string text;
    error = 0;
    // No process has id INT_MAX, and the test process has no descriptor 987654, so both reads fail
    // with ENOENT.
    EXPECT_FALSE(procfs.ReadComm(INT_MAX, text, &error));
    EXPECT_EQ(error, ENOENT);
    error = 0;
    EXPECT_FALSE(procfs.ReadFdLink(getpid(), 987654, text, &error));
    EXPECT_EQ(error, ENOENT);
}

} // namespace
