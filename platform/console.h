// The debug console: the process's own standard streams, where every diagnostic goes, and
// their capture into a console of the program's own when they lead nowhere a user sees.
#pragma once

#include <functional>
#include <string>
#include <thread>

// Makes standard output and standard error unbuffered (standard input too), prints `title`
// (UTF-8) as the first line and, when standard output is a terminal, sets it as the
// terminal's title.
void OpenDebugConsole(const std::string& title);

// Whether descriptor 1 is a terminal.
bool StandardOutputIsTerminal();

// Whether standard error is a terminal: a start from one answers there what needs no window.
bool StandardErrorIsTerminal();

// While running, descriptors 1 and 2 are pipes: what the process, or a child that inherits
// them, writes there is read on a thread of its own and handed to the sink on that thread,
// and still written to where the descriptor led before (a log file or a parent's pipe keeps
// it all). A copy that fails ends the copying, said once to the sink; the process must
// ignore SIGPIPE (platform/startup.h) for a pipe without reader to fail rather than end it.
class StandardStreamCapture {
public:
    using Sink = std::function<void(const char* data, size_t size)>;

    StandardStreamCapture() = default;
    ~StandardStreamCapture() { Stop(); }
    StandardStreamCapture(const StandardStreamCapture&) = delete;
    StandardStreamCapture& operator=(const StandardStreamCapture&) = delete;

    // False, with the reason in `error`, when the pipes or the thread cannot be made; the
    // descriptors are then as they were.
    bool Start(Sink sink, std::string& error);
    // Puts the earlier descriptors back and hands on what was still in the pipes. Nothing
    // once stopped.
    void Stop();

private:
    struct Stream {
        int target;
        int earlier = -1;
        int readEnd = -1;
        // Touched by the reading thread only.
        bool copying = true;
        bool ended = false;
    };

    void Run();
    void Forward(Stream& stream);
    void Restore();
    void CloseAll();

    Stream m_streams[2] = {{1}, {2}};
    int m_stop[2] = {-1, -1};
    Sink m_sink;
    std::thread m_thread;
};
