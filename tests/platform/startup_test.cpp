#include "platform/startup.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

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

} // namespace
