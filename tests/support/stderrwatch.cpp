#include "support/stderrwatch.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The line the watch writes to know how far the reader has come; never copied on.
const std::string kMark = "\x1b[ohex standard error watch]";

void WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= size_t(written);
    }
}

} // namespace

bool StandardErrorWatch::Start()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    m_earlier = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    std::fflush(stderr);
    if (m_earlier < 0 || dup2(ends[1], STDERR_FILENO) < 0) {
        close(ends[0]);
        close(ends[1]);
        if (m_earlier >= 0)
            close(m_earlier);
        m_earlier = -1;
        return false;
    }
    close(ends[1]);
    m_readEnd = ends[0];
    // The process ends with the thread still reading: children may hold the pipe open.
    m_thread = std::thread(&StandardErrorWatch::Run, this);
    m_thread.detach();
    return true;
}

std::vector<std::string> StandardErrorWatch::TakeBugReports()
{
    if (m_readEnd < 0)
        return {};
    std::fflush(stderr);
    // Written unlocked: the reader may have to take its lines out of a full pipe first.
    const std::string line = kMark + "\n";
    WriteAll(STDERR_FILENO, line.data(), line.size());
    std::unique_lock<std::mutex> lock(m_mutex);
    const uint64_t mark = ++m_marksWritten;
    // Bounded only against a fault of the reader.
    m_marked.wait_for(lock, std::chrono::seconds(30), [&] { return m_marksRead >= mark; });
    std::vector<std::string> reports;
    reports.swap(m_reports);
    return reports;
}

void StandardErrorWatch::Run()
{
    std::string pending;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(m_readEnd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        pending.append(buffer, size_t(got));
        size_t start = 0;
        for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
            TakeLine(pending.substr(start, end - start));
        pending.erase(0, start);
    }
}

void StandardErrorWatch::TakeLine(const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (line == kMark) {
        ++m_marksRead;
        m_marked.notify_all();
        return;
    }
    if (m_afterBugLine)
        m_reports.push_back(line);
    m_afterBugLine = line.find("*** BUG ***") != std::string::npos;
    const std::string copy = line + "\n";
    WriteAll(m_earlier, copy.data(), copy.size());
}
