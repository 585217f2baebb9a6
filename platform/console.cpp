/*
 * Sets up the process's standard streams for debugging and can capture descriptors 1 and 2. Start
 * keeps a duplicate of each descriptor, points it at a non-blocking pipe, and starts a thread that
 * polls both pipes and a stop pipe. The thread hands each read to the sink and copies it to the
 * duplicate. Stop must come after a successful Start: it flushes stdio, puts the duplicates back,
 * writes one byte to the stop pipe so the thread drains and exits, joins it, and closes
 * everything, which leaves the object ready for another Start.
 */
#include "platform/console.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <system_error>
#include <unistd.h>

#include "platform/errors.h"

namespace {

// Sets the descriptor to -1 after closing it, so calling again does nothing.
void CloseIfOpen(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// False with errno when a write fails.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        // A write cut short by a signal is retried; zero bytes written counts as a failure, so the
        // loop cannot spin.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

} // namespace

void OpenDebugConsole(const std::string& title)
{
    // No stdio buffering, so each printf reaches the descriptor at once and lines from different
    // sources keep their order.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::string shown;
    for (char c : title) // control characters would end the terminal's title sequence early
        shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    if (isatty(STDOUT_FILENO))
        std::printf("\033]0;%s\007", shown.c_str());
    std::printf("%s\n", shown.c_str());
}

bool StandardOutputIsTerminal()
{
    return isatty(STDOUT_FILENO) != 0;
}

bool StandardErrorIsTerminal()
{
    return isatty(STDERR_FILENO) != 0;
}

bool StandardStreamCapture::Start(Sink sink, std::string& error)
{
    // A second Start while running keeps the capture that is already going and reports success.
    if (m_thread.joinable())
        return true;
    // Every failure undoes the redirections done so far and closes what was opened, leaving
    // descriptors 1 and 2 as they were.
    const auto fail = [this, &error](const char* step) {
        error = std::string(step) + ": " + SystemErrorText(errno);
        Restore();
        CloseAll();
        return false;
    };
    if (pipe2(m_stop, O_CLOEXEC) != 0)
        return fail("Cannot make the console's pipe");
    for (Stream& stream : m_streams) {
        int ends[2];
        // The saved copy is placed at 3 or above, so it cannot be one of the descriptors that dup2
        // then replaces.
        stream.earlier = fcntl(stream.target, F_DUPFD_CLOEXEC, 3);
        if (stream.earlier < 0)
            return fail("Cannot keep the standard stream");
        if (pipe2(ends, O_CLOEXEC) != 0)
            return fail("Cannot make the console's pipe");
        stream.readEnd = ends[0];
        // Non-blocking, so Forward reads until the pipe is empty and then gets EAGAIN instead of
        // waiting.
        fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
        // Text still buffered by stdio goes out to the old destination before the descriptor
        // changes.
        std::fflush(stream.target == 1 ? stdout : stderr);
        // The standard descriptor, unlike the pipe's own end, stays open in children.
        const bool led = dup2(ends[1], stream.target) >= 0;
        // errno is saved around close, so fail reports the dup2 error.
        const int code = errno;
        close(ends[1]);
        errno = code;
        if (!led)
            return fail("Cannot lead the standard stream into the console");
    }
    m_sink = std::move(sink);
    try {
        m_thread = std::thread(&StandardStreamCapture::Run, this);
    } catch (const std::system_error& e) {
        errno = e.code().value();
        return fail("Cannot start the console's reader");
    }
    return true;
}

void StandardStreamCapture::Stop()
{
    if (!m_thread.joinable())
        return;
    std::fflush(stdout);
    std::fflush(stderr);
    Restore();
    // Restore closed the pipes' write ends held at 1 and 2, so only children can still be writing;
    // this byte wakes poll so that the thread drains and returns.
    WriteAll(m_stop[1], "", 1);
    m_thread.join();
    CloseAll();
}

void StandardStreamCapture::Restore()
{
    // Only streams that reached a pipe are put back; a dup2 that had failed left its descriptor as
    // it was anyway.
    for (Stream& stream : m_streams)
        if (stream.earlier >= 0 && stream.readEnd >= 0)
            dup2(stream.earlier, stream.target);
}

void StandardStreamCapture::CloseAll()
{
    for (Stream& stream : m_streams) {
        CloseIfOpen(stream.earlier);
        CloseIfOpen(stream.readEnd);
        // Resets the per-thread flags so that a later Start begins by copying again.
        stream.copying = true;
        stream.ended = false;
    }
    CloseIfOpen(m_stop[0]);
    CloseIfOpen(m_stop[1]);
}

void StandardStreamCapture::Run()
{
    for (;;) {
        // An ended stream is polled as -1, which poll skips; a pipe with no writers would
        // otherwise report hang-up again and again and make poll return at once.
        pollfd fds[3] = {{m_streams[0].ended ? -1 : m_streams[0].readEnd, POLLIN, 0},
                         {m_streams[1].ended ? -1 : m_streams[1].readEnd, POLLIN, 0},
                         {m_stop[0], POLLIN, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            // A poll failure other than EINTR ends the thread; the stop pipe is then never read.
            return;
        }
        for (int i = 0; i < 2; ++i)
            if (fds[i].revents)
                Forward(m_streams[i]);
        if (fds[2].revents) { // stopped: what the pipes still hold goes on
            for (Stream& stream : m_streams)
                Forward(stream);
            return;
        }
    }
}

// Hands on what the pipe holds now.
void StandardStreamCapture::Forward(Stream& stream)
{
    // Big enough that a busy writer is usually drained in a few reads.
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(stream.readEnd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0) // every writer is gone, which only a stray close of 1 or 2 does
            stream.ended = true;
        // Returns at end of data or at EAGAIN, when the pipe is empty.
        if (got <= 0)
            return;
        m_sink(buffer, size_t(got));
        // After one failed copy, copying stops for that stream, and the sink is told once.
        if (stream.copying && !WriteAll(stream.earlier, buffer, size_t(got))) {
            stream.copying = false;
            const std::string note =
                std::string("\nStandard ") + (stream.target == 1 ? "output" : "error") +
                " is no longer copied to where it led before: " + SystemErrorText(errno) + "\n";
            m_sink(note.data(), note.size());
        }
    }
}
