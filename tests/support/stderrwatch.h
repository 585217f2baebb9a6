// Standard error read on its way: pixman reports a misused region there itself ("*** BUG ***",
// the first ten times in a process), not through GLib's log, so the GUI test main reads it to
// fail the test that caused one.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class StandardErrorWatch {
public:
    StandardErrorWatch() = default;
    StandardErrorWatch(const StandardErrorWatch&) = delete;
    StandardErrorWatch& operator=(const StandardErrorWatch&) = delete;

    // Leads descriptor 2 through a pipe whose lines a thread copies on to where it led
    // (children started from now on write there too). False when that cannot be set up;
    // standard error is then as it was.
    bool Start();
    // Waits until everything written to standard error before the call has been read and
    // returns the bug reports read since the last call: the line after each "*** BUG ***".
    std::vector<std::string> TakeBugReports();

private:
    void Run();
    void TakeLine(const std::string& line);

    int m_earlier = -1;
    int m_readEnd = -1;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_marked;
    uint64_t m_marksWritten = 0;
    uint64_t m_marksRead = 0;
    bool m_afterBugLine = false;
    std::vector<std::string> m_reports;
};
