#include "platform/startup.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <wx/strconv.h>
#include <wx/string.h>

#include "platform/beep.h"

namespace {

// In a child: with descriptors 0 and 2 closed, start-up reopens them, and a write to a pipe
// without reader fails with EPIPE instead of killing the process.
int CheckStartUp()
{
    close(0);
    close(2);
    if (!PrepareProcessStart())
        return 2;
    if (fcntl(0, F_GETFD) == -1 || fcntl(2, F_GETFD) == -1)
        return 3;
    int fds[2];
    if (pipe(fds) != 0 || fds[0] <= 2)
        return 4; // new descriptors must not take the standard slots
    close(fds[0]);
    if (write(fds[1], "x", 1) != -1 || errno != EPIPE)
        return 5;
    return 0;
}

TEST(StartUpDeathTest, StandardDescriptorsAndBrokenPipes)
{
    EXPECT_EXIT(std::_Exit(CheckStartUp()), testing::ExitedWithCode(0), "");
}

int g_beeps = 0;

TEST(Beep, CallsTheInstalledHook)
{
    Beep(); // silent without a hook
    BeepHook previous = SetBeepHook([] { ++g_beeps; });
    Beep();
    Beep();
    EXPECT_EQ(g_beeps, 2);
    SetBeepHook(previous);
    Beep();
    EXPECT_EQ(g_beeps, 2);
}

// A name whose bytes are not UTF-8 reaches the toolkit as text that file names turn back into
// the same bytes; other arguments pass unchanged.
TEST(StartUp, ArgumentsThatAreNotUtf8ReachTheToolkitWhole)
{
    ASSERT_TRUE(std::setlocale(LC_CTYPE, "C.UTF-8"));
    char program[] = "ohex", latin1[] = "\xE9t\xE9.bin", plain[] = "-p";
    char* argv[] = {program, latin1, plain, nullptr};
    const std::vector<std::string> arguments = ArgumentsForToolkit(3, argv);
    ASSERT_EQ(arguments.size(), 3u);
    EXPECT_EQ(arguments[0], "ohex");
    EXPECT_EQ(arguments[2], "-p");
    const wxString text = wxString::FromUTF8(arguments[1]);
    ASSERT_FALSE(text.empty());
    const wxMBConvUTF8 fileNames(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    EXPECT_EQ(std::string(text.mb_str(fileNames)), latin1);
}

} // namespace
