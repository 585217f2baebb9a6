// The launcher of the GUI tests ends with its command, whatever its X server does.
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/doc_fixtures.h"

namespace {

bool Alive(pid_t pid)
{
    return kill(pid, 0) == 0;
}

// Waits for the child, at most far longer than a sound run takes; -1 when it is still running.
int WaitForExit(pid_t pid)
{
    for (int i = 0; i < 1200; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

TEST(XvfbExec, EndsWithItsCommandWhenTheServerIgnoresTerm)
{
    TempFolder folder;
    // A server that gives its display and then ignores TERM, as a loaded Xvfb sometimes does.
    const std::string server = folder.File("Xvfb");
    std::ofstream(server) << "#!/bin/sh\necho $$ >\"" << folder.File("server.pid")
                          << "\"\necho 99 >&3\ntrap '' TERM\nexec sleep 600\n";
    ASSERT_EQ(chmod(server.c_str(), 0755), 0);
    const std::string path = folder.Path() + ":" + getenv("PATH");

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("PATH", path.c_str(), 1);
        execl(OHEX_XVFB_EXEC, OHEX_XVFB_EXEC, "sh", "-c", "exit 3", static_cast<char*>(nullptr));
        _exit(127);
    }
    const int status = WaitForExit(pid);
    pid_t serverPid = 0;
    std::ifstream(folder.File("server.pid")) >> serverPid;
    const bool serverLeft = serverPid > 0 && Alive(serverPid);
    if (status < 0)
        kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
    if (serverLeft)
        kill(serverPid, SIGKILL);
    ASSERT_GT(serverPid, 0) << "the server never started";
    EXPECT_EQ(status, 3) << "the launcher kept waiting for its server";
    EXPECT_FALSE(serverLeft);
}

} // namespace
