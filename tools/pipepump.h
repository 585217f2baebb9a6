// Feeds a range of a document into an external command and copies what the command writes
// to the debug console. Everything runs on the calling thread: one loop waits on both pipes,
// so the document is only ever read here, and the progress display keeps the windows
// painted and offers Cancel.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <wx/string.h>

#include "platform/spawn.h"

class HexDoc;

// Where the pipe's console lines and the command's output go.
class ConsoleSink {
public:
    virtual ~ConsoleSink() = default;
    virtual void Write(const char* data, size_t size) = 0;
    void Print(const wxString& text);
};

// The process's standard output, the debug console.
ConsoleSink& StandardOutputSink();

struct PipeJob {
    // The program (looked up on $PATH) and its arguments.
    std::vector<wxString> command;
    // Where the command runs; ours when empty.
    wxString directory;
    HexDoc* doc = nullptr;
    // The range sent: the selection, or the whole document.
    bool selectionOnly = false;
    uint64_t offset = 0;
    uint64_t length = 0;
};

struct PipeOutcome {
    bool found = false;   // false: the command was not found, and the user was told
    bool started = false; // the command ran
    bool cancelled = false;
    uint64_t sent = 0; // bytes the command's input pipe took
    uint64_t total = 0;
    ChildExit exit;
};

// "The child process exited with code %d (0x%X)\n", the signal that ended it, or "The child
// process is still active.\n".
wxString ChildExitText(const ChildExit& exit);

class PipePump {
public:
    // How the end of a command is reported; by default its ChildExitText goes to the console.
    using ExitReport = std::function<void(const ChildExit&)>;

    explicit PipePump(ConsoleSink& console, ExitReport report = ExitReport());

    // Runs `job` to its end: all bytes sent and the command's output closed, the command
    // gone, or Cancel (after AskAbort), which closes both pipes and leaves the command
    // running (reaped whenever it ends; the user can end it from outside). Refused while a
    // run is on.
    PipeOutcome Run(const PipeJob& job);
    bool IsRunning() const { return m_job.doc != nullptr; }
    // The run's document is about to go: the run reads no more of it and ends its command.
    void DocumentsClosing(const std::vector<HexDoc*>& docs);

private:
    void PrintStart(const wxString& file) const;
    void PrintLine(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // Both return false when their pipe is done with.
    bool SendInput();
    bool CopyOutput();
    void CloseInput();
    void CloseOutput();
    // SIGTERM to the command's group, SIGKILL after 2 s; one that still stays is reaped later.
    void EndCommand();
    // Closes both pipes and gives the command 200 ms to end; one that goes on is reaped when
    // it ends.
    void LeaveCommand();

    ConsoleSink& m_console;
    ExitReport m_report;
    PipeJob m_job;
    PipedChild m_child;
    ChildExit m_exit;
    bool m_documentClosing = false;
    uint64_t m_sent = 0;
    // The piece being written: its bytes and how many of them went.
    std::vector<uint8_t> m_piece;
    size_t m_pieceSent = 0;
    bool m_outputEndedLine = true;
    std::vector<char> m_outputBuffer;
};
