// The capture of standard output and error: what is written to descriptors 1 and 2, by the
// process or a child, reaches the sink and still where they led before; Stop puts them back.
#include "platform/console.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

extern char** environ;

namespace {

// Descriptors 1 and 2 lead into pipes of the test's own while it runs, so that what the
// capture copies to "where they led before" can be read back; the real ones come back after.
// Checks wait for the end: a failure's message written meanwhile would land in the pipes.
class ConsoleCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 2; ++i) {
            m_saved[i] = fcntl(i + 1, F_DUPFD_CLOEXEC, 3);
            int ends[2];
            ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
            m_before[i] = ends[0];
            dup2(ends[1], i + 1);
            close(ends[1]);
        }
    }
    void TearDown() override
    {
        capture.Stop();
        for (int i = 0; i < 2; ++i) {
            dup2(m_saved[i], i + 1);
            close(m_saved[i]);
            close(m_before[i]);
        }
    }

    // What reached the earlier descriptor i + 1 so far.
    std::string Before(int i)
    {
        std::string bytes;
        char buffer[4096];
        for (ssize_t got; (got = read(m_before[i], buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, size_t(got));
        return bytes;
    }

    std::string Sunk()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sunk;
    }
    bool WaitForSunk(const std::string& text)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Sunk().find(text) == std::string::npos)
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return true;
    }
    StandardStreamCapture::Sink Sink()
    {
        return [this](const char* data, size_t size) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_sunk.append(data, size);
        };
    }

    StandardStreamCapture capture;

private:
    int m_saved[2] = {-1, -1};
    int m_before[2] = {-1, -1};
    std::mutex m_mutex;
    std::string m_sunk;
};

TEST_F(ConsoleCaptureTest, OutputAndErrorOfTheProcessAndItsChildrenReachBoth)
{
    std::string error;
    const bool started = capture.Start(Sink(), error);
    const bool distinct = started && write(1, "out 1\n", 6) == 6 && write(2, "err 2\n", 6) == 6;
    pid_t child = -1;
    char sh[] = "/bin/sh", dashC[] = "-c", script[] = "echo child out; echo child err >&2";
    char* argv[] = {sh, dashC, script, nullptr};
    const bool spawned = posix_spawn(&child, sh, nullptr, nullptr, argv, environ) == 0;
    int status = -1;
    if (spawned)
        waitpid(child, &status, 0);
    std::fputs("stdio 3\n", stdout);
    std::fflush(stdout);
    const bool arrived = WaitForSunk("child err\n") && WaitForSunk("stdio 3\n");
    capture.Stop();
    const bool afterStop = write(1, "after\n", 6) == 6;

    ASSERT_TRUE(started) << error;
    EXPECT_TRUE(distinct);
    ASSERT_TRUE(spawned);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(arrived) << Sunk();
    for (const char* line : {"out 1\n", "err 2\n", "child out\n", "child err\n", "stdio 3\n"})
        EXPECT_NE(Sunk().find(line), std::string::npos) << line;
    EXPECT_EQ(Sunk().find("after"), std::string::npos) << "stopped";
    EXPECT_TRUE(afterStop);
    EXPECT_EQ(Before(0), "out 1\nchild out\nstdio 3\nafter\n");
    EXPECT_EQ(Before(1), "err 2\nchild err\n");
}

// What is still in the pipes when the capture stops is handed on, not lost.
TEST_F(ConsoleCaptureTest, StopHandsOnWhatThePipesStillHold)
{
    std::string error;
    ASSERT_TRUE(capture.Start(Sink(), error)) << error;
    std::string written;
    for (int i = 0; i < 2000; ++i)
        written += "line " + std::to_string(i) + "\n";
    const bool wrote = write(1, written.data(), written.size()) == ssize_t(written.size());
    capture.Stop();
    EXPECT_TRUE(wrote);
    EXPECT_EQ(Sunk(), written);
    EXPECT_EQ(Before(0), written);
}

// Where they led before refuses the copy: the sink still has everything, and says so once.
// The program ignores SIGPIPE from its start (platform/startup.h), as here.
TEST_F(ConsoleCaptureTest, ACopyThatFailsIsReportedAndTheSinkKeepsEverything)
{
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    const int reader = fcntl(1, F_DUPFD_CLOEXEC, 3);
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    dup2(ends[1], 1);
    close(ends[1]);
    close(ends[0]); // nobody reads standard output now
    std::string error;
    const bool started = capture.Start(Sink(), error);
    const bool wrote = write(1, "one\n", 4) == 4 && write(1, "two\n", 4) == 4;
    const bool arrived = WaitForSunk("two\n");
    capture.Stop();
    dup2(reader, 1);
    close(reader);
    std::signal(SIGPIPE, previous);

    ASSERT_TRUE(started) << error;
    EXPECT_TRUE(wrote);
    EXPECT_TRUE(arrived) << Sunk();
    const std::string note = "Standard output is no longer copied to where it led before: ";
    const size_t at = Sunk().find(note);
    ASSERT_NE(at, std::string::npos) << Sunk();
    EXPECT_EQ(Sunk().find(note, at + 1), std::string::npos) << "once";
    EXPECT_EQ(Sunk().find("one\n"), 0u);
    EXPECT_NE(Sunk().find("two\n"), std::string::npos);
}

} // namespace
