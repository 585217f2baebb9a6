// A forked child process that holds something for a test (pages, an open file) until the
// object goes, and is reaped then.
#pragma once

#include <cstdint>
#include <functional>
#include <sys/types.h>

class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    // Lets the child end and expects it to exit with 0.
    ~Child();

    // Runs `prepare` in the child (async-signal-safe calls only) and gives back what it
    // returned.
    void Start(const std::function<uint64_t()>& prepare, uint64_t& answer);

    int Pid() const { return int(m_pid); }

private:
    pid_t m_pid = -1;
    int m_hold = -1;
};
