/*
 * Tests the system helpers: error text, plural words, bit counts, file names from descriptors and
 * mapped addresses, and console opening. TempFile and OwnExecutable give real paths to compare
 * with. The console tests install RecordConsoleWindow through SetConsoleWindowOpener to see
 * whether a window would open. The terminal case runs in a death-test child, so pointing standard
 * output at a pseudo-terminal does not reach the other tests.
 */
#include "util/sysutil.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <stdio_ext.h>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

std::string Utf8(const wxString& text) { return text.utf8_string(); }

std::string OwnExecutable()
{
    char path[PATH_MAX];
    // readlink adds no terminating null, so the returned length bounds the string; an error gives
    // an empty string.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    return length > 0 ? std::string(path, length) : std::string();
}

// A file under the test temporary folder, removed at the end.
class TempFile {
public:
    // The process id in the name keeps parallel runs apart, and the normalised path is what
    // GetFileNameFromHandle is compared with.
    TempFile(const std::string& name, const std::string& content)
        : m_path((std::filesystem::path(testing::TempDir()) /
                  ("sysutil_" + std::to_string(getpid()) + "_" + name))
                     .lexically_normal())
    {
        FILE* file = std::fopen(m_path.c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
        // The read-only descriptor is what the tests pass as a handle; O_CLOEXEC keeps it from
        // being inherited across exec.
        m_fd = open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    ~TempFile()
    {
        close(m_fd);
        unlink(m_path.c_str());
    }
    const std::string& Path() const { return m_path; }
    int Fd() const { return m_fd; }

private:
    std::string m_path;
    int m_fd;
};

TEST(SysUtil, ErrorText)
{
    struct Row {
        int code;
        const char* expected;
    } rows[] = {
        {ENOENT, "Code 2: No such file or directory\n"},
        {EIO, "Code 5: Input/output error\n"},
        {EACCES, "Code 13: Permission denied\n"},
        {99999, "UNKNOWN_EXCEPTION(99999)\n"},
        {-3, "UNKNOWN_EXCEPTION(-3)\n"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Utf8(GetErrorText(row.code)), row.expected) << row.code;

    // 0 stands for the current errno.
    errno = 0;
    // With errno at 0 there is no error, and the text is empty.
    EXPECT_EQ(Utf8(GetErrorText(0)), "");
    errno = ENOENT;
    EXPECT_EQ(Utf8(GetErrorText(0)), "Code 2: No such file or directory\n");
}

TEST(SysUtil, Plural)
{
    struct Row {
        int64_t count;
        bool force;
        const char* singular;
        const char* plural;
        const char* expected;
    } rows[] = {
        {2, false, "file", "", "files"},
        {1, false, "file", "", "file"},
        {1, true, "file", "", "files"},
        {0, false, "file", "", "files"},
        {0, false, "", "", "s"},
        {1, false, "", "", ""},
        {2, false, "entry", "entries", "entries"},
        {1, false, "entry", "entries", "entry"},
        {1, true, "entry", "entries", "entries"},
        {-1, false, "byte", "", "bytes"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Utf8(Plural(row.count, row.force, row.singular, row.plural)), row.expected)
            << row.count << " " << row.singular;
}

TEST(SysUtil, CountBits)
{
    struct Row {
        uint64_t value;
        int bits;
    } rows[] = {{0, 0}, {1, 1}, {0x80, 1}, {0xFF, 8}, {0x8000000000000001ull, 2},
                {0xFFFFFFFFFFFFFFFFull, 64}, {0xAAAAAAAAAAAAAAAAull, 32}};
    for (const Row& row : rows)
        EXPECT_EQ(CountBits(row.value), row.bits) << row.value;
}

TEST(SysUtil, FileNameFromHandle)
{
    TempFile full("full", "some bytes");
    TempFile empty("empty", "");
    EXPECT_EQ(Utf8(GetFileNameFromHandle(full.Fd())), full.Path());
    // An empty file is named by its length rather than its path.
    EXPECT_EQ(Utf8(GetFileNameFromHandle(empty.Fd())), "length=0");

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    EXPECT_EQ(Utf8(GetFileNameFromHandle(pipeFds[0])), ""); // a pipe has no path
    close(pipeFds[0]);
    close(pipeFds[1]);
    // The descriptor is already closed here, so no name is found.
    EXPECT_EQ(Utf8(GetFileNameFromHandle(pipeFds[0])), ""); // no longer open
}

TEST(SysUtil, MappedFileName)
{
    TempFile existing("existing", "x");
    const wxString missing = "/no/such/file/anywhere";
    // An address inside this test binary, so the file mapped there is the binary itself.
    uint64_t ownCode = reinterpret_cast<uint64_t>(&OwnExecutable);

    // An existing file is taken as it is.
    EXPECT_EQ(Utf8(GetMappedFileDosName(existing.Path(), getpid(), ownCode)), existing.Path());
    // Otherwise the file mapped at the address.
    EXPECT_EQ(Utf8(GetMappedFileDosName(missing, getpid(), ownCode)), OwnExecutable());
    // A folder is no file.
    EXPECT_EQ(Utf8(GetMappedFileDosName(testing::TempDir(), getpid(), ownCode)), OwnExecutable());
    // Nothing mapped there, or no such process: the default.
    EXPECT_EQ(GetMappedFileDosName(missing, getpid(), 0), missing);
    // No process has the largest pid, so the given name comes back.
    EXPECT_EQ(GetMappedFileDosName(missing, INT_MAX, ownCode), missing);
}

TEST(SysUtil, NoDriveLetters)
{
    wxString rest = "untouched";
    EXPECT_EQ(DevicePathToDriveLetter("/dev/sda1/file", rest), 0);
    EXPECT_EQ(rest, "untouched");
}

TEST(SysUtil, NoFileDescriptions) { EXPECT_EQ(GetFileDescription(OwnExecutable()), ""); }

TEST(SysUtilDeathTest, FatalErrorFailsTheProcess)
{
    // FatalError exits with code 1 and prints its message to standard error; the dot is escaped
    // because the match is a regular expression.
    EXPECT_EXIT(FatalError("Something broke."), testing::ExitedWithCode(1), "Something broke\\.");
}

wxString g_openedWindow;

void RecordConsoleWindow(const wxString& title) { g_openedWindow = title; }

// In a child: the console on a terminal gets its title set and printed, and is unbuffered; the
// terminal stays the console, no window opens.
int CheckConsoleOnTerminal()
{
    int master, slave;
    // Duplicating the pty slave onto descriptor 1 makes standard output a terminal; each failure
    // returns its own code so the exit status tells which check failed.
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 || dup2(slave, 1) != 1)
        return 2;
    SetConsoleWindowOpener(&RecordConsoleWindow);
    OpenConsole("OX Console");
    if (!g_openedWindow.empty())
        return 6;
    // A buffer size above 1 means stdout or stderr still buffers.
    if (__fbufsize(stdout) > 1 || __fbufsize(stderr) > 1)
        return 3;
    // The terminal turns the printed newline into a carriage return and newline.
    const std::string expected = "\033]0;OX Console\007OX Console\r\n";
    std::string got;
    char buffer[256];
    // The bytes can arrive over several reads, so reading goes on until enough have come.
    while (got.size() < expected.size()) {
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0)
            return 4;
        got.append(buffer, n);
    }
    return got == expected ? 0 : 5;
}

TEST(SysUtilDeathTest, ConsoleTitleOnATerminal)
{
    // std::_Exit passes the check's code as the exit status without running exit handlers; the
    // test expects 0.
    EXPECT_EXIT(std::_Exit(CheckConsoleOnTerminal()), testing::ExitedWithCode(0), "");
}

TEST(SysUtil, ConsoleTitleOnAPipe)
{
    // Captured output is no terminal, so only the title and a newline are printed.
    testing::internal::CaptureStdout();
    OpenConsole("OX Console");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "OX Console\n");
}

// Not on a terminal (a start from a desktop), the console's own window opens first, so that
// the title line shows there.
TEST(SysUtil, ConsoleWindowOpensWhenStandardOutputIsNoTerminal)
{
    // The previous opener is put back afterwards, and the value returned then proves
    // RecordConsoleWindow was the one installed.
    ConsoleWindowOpener previous = SetConsoleWindowOpener(&RecordConsoleWindow);
    g_openedWindow.clear();
    testing::internal::CaptureStdout();
    OpenConsole("OX Console");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(SetConsoleWindowOpener(previous), &RecordConsoleWindow);
    EXPECT_EQ(g_openedWindow, "OX Console");
    EXPECT_EQ(printed, "OX Console\n");
}

} // namespace
