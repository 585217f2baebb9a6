/*
 * Forks a child that runs `prepare`, passes its 64-bit result back over one pipe, then blocks
 * until the parent closes the other pipe. The destructor closes that pipe and reaps the child,
 * expecting it to exit with 0.
 */
#include "support/childprocess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

Child::~Child()
{
    if (m_pid <= 0)
        return;
    // Closing the write end gives the child's blocking read end of file, so it exits before
    // waitpid waits on it.
    close(m_hold);
    int status = 0;
    EXPECT_EQ(waitpid(m_pid, &status, 0), m_pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

void Child::Start(const std::function<uint64_t()>& prepare, uint64_t& answer)
{
    int toParent[2], toChild[2];
    ASSERT_EQ(0, pipe(toParent));
    ASSERT_EQ(0, pipe(toChild));
    m_pid = fork();
    ASSERT_GE(m_pid, 0);
    if (m_pid == 0) {
        close(toParent[0]);
        close(toChild[1]);
        uint64_t value = prepare();
        if (write(toParent[1], &value, sizeof value) != sizeof value)
            _exit(1);
        char end;
        while (read(toChild[0], &end, 1) > 0) {
        }
        _exit(0);
    }
    close(toParent[1]);
    close(toChild[0]);
    m_hold = toChild[1];
    ssize_t got = read(toParent[0], &answer, sizeof answer);
    close(toParent[0]);
    ASSERT_EQ(got, ssize_t(sizeof answer));
}
