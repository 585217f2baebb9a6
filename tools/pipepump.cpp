/*
 * Feeds a document range to an external command's standard input through a pipe while copying the
 * command's standard output to a console sink, then reports how the command ended. Run finds and
 * spawns the command and polls both pipe ends: SendInput reads pieces from the document and writes
 * them, CopyOutput forwards what the command prints, and an end is closed when its method returns
 * false. The run ends once both ends are closed and the child has been reaped, or early when the
 * user cancels (LeaveCommand) or DocumentsClosing flags the source document (EndCommand). m_job,
 * m_child, m_exit, m_sent and the current piece are state shared by these methods and reset on
 * every Run.
 */
#include "tools/pipepump.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <poll.h>
#include <unistd.h>

#include <wx/utils.h>

#include "document/hexdoc.h"
#include "tools/commandargs.h"
#include "util/numformat.h"
#include "util/stopwatch.h"
#include "util/userprompts.h"

namespace {

// The size of each piece read from the document and written to the command.
const size_t kPieceSize = 16384;
// The size of the buffer each read of the command's output fills.
const size_t kOutputPieceSize = 8192;
// Pieces written or read before the loop looks at the other pipe and the progress again.
const int kPiecesPerTurn = 8;
// The longest wait for either pipe; also how often Cancel is looked at while both are idle.
const int kPollMs = 50;
const uint64_t kProgressMs = 50;
// How long a cancelled command has to end before it is left running.
const int kCancelWaitMs = 200;
// EndCommand first waits kTermWaitMs after SIGTERM, then kKillWaitMs after SIGKILL.
const int kTermWaitMs = 2000;
const int kKillWaitMs = 1000;

class StandardOutput : public ConsoleSink {
public:
    void Write(const char* data, size_t size) override
    {
        // Flushed on every write, so the command's output appears as soon as it is read.
        std::fwrite(data, 1, size, stdout);
        std::fflush(stdout);
    }
};

} // namespace

void ConsoleSink::Print(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    Write(bytes.data(), bytes.length());
}

ConsoleSink& StandardOutputSink()
{
    // One sink shared by every caller.
    static StandardOutput sink;
    return sink;
}

wxString ChildExitText(const ChildExit& exit)
{
    switch (exit.kind) {
    case ChildExit::Kind::Exited:
        return wxString::Format("The child process exited with code %d (0x%X)\n", exit.value,
                                unsigned(exit.value));
    case ChildExit::Kind::Signalled:
        return wxString::Format("The child process was ended by signal %d (%s).\n", exit.value,
                                strsignal(exit.value));
    // Running falls out of the switch to the "still active" text.
    case ChildExit::Kind::Running: break;
    }
    return "The child process is still active.\n";
}

PipePump::PipePump(ConsoleSink& console, ExitReport report)
    : m_console(console), m_report(std::move(report)), m_outputBuffer(kOutputPieceSize)
{
    m_piece.reserve(kPieceSize);
}

void PipePump::PrintLine(const char* format, ...) const
{
    // vsnprintf returns the full length, so a line over 159 characters is written cut to what
    // fits; a failed format writes nothing.
    char line[160];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length > 0)
        m_console.Write(line, std::min(size_t(length), sizeof line - 1));
}

void PipePump::PrintStart(const wxString& file) const
{
    m_console.Print("\n*** Starting process ***\n  Source: " + m_job.doc->GetTitle());
    if (m_job.selectionOnly)
        PrintLine(", bytes %" PRIX64 " - %" PRIX64 "\n", m_job.offset, m_job.offset + m_job.length);
    else
        m_console.Print(" (whole file)\n");
    PrintLine("  Size: %" PRIX64 " bytes\n", m_job.length);
    m_console.Print("  File: " + file + "\n  Command line: " + JoinCommandWords(m_job.command) +
                    "\n  Directory: " + m_job.directory + "\n");
}

PipeOutcome PipePump::Run(const PipeJob& job)
{
    PipeOutcome outcome;
    // An empty outcome, with found, started and cancelled all false, when a run is active or there
    // is no document.
    if (IsRunning() || !job.doc)
        return outcome;
    outcome.total = job.length;
    const wxString name = job.command.empty() ? wxString() : job.command[0];
    wxString searchPath;
    wxGetEnv("PATH", &searchPath);
    const wxString file = FindCommand(name, searchPath, job.directory);
    if (file.empty()) {
        ShowMessage("Couldn't find " + name);
        return outcome;
    }
    outcome.found = true;

    // PrintStart reads m_job, so it is set first.
    m_job = job;
    PrintStart(file);
    int error = 0;
    const SpawnFailure failure = SpawnPiped(file, job.command, job.directory, m_child, error);
    if (failure == SpawnFailure::Pipes) {
        PrintLine("Failed to create shell pipes, error = %d\n", error);
    } else if (failure == SpawnFailure::Start) {
        m_console.Print(wxString::Format("CreateProcess('%s', '%s', '%s') failed.  Code %d\n", file,
                                         JoinCommandWords(job.command), job.directory, error));
    }
    // After a failed spawn m_job is cleared again, so no document is kept.
    if (failure != SpawnFailure::None) {
        m_job = PipeJob();
        return outcome;
    }
    outcome.started = true;
    // State from an earlier run is reset; m_outputEndedLine starts true so that no newline is
    // added before any output.
    m_exit = ChildExit();
    m_documentClosing = false;
    m_sent = 0;
    m_piece.clear();
    m_pieceSent = 0;
    m_outputEndedLine = true;

    {
        std::unique_ptr<ProgressSink> progress =
            Prompts().StartProgress(job.length, "Writing", "Writing to pipe", 1000);
        uint64_t lastUpdate = 0;
        // The run ends when the command has all its input, closed its output and is gone.
        while (m_child.input >= 0 || m_child.output >= 0 ||
               m_exit.kind == ChildExit::Kind::Running) {
            // Only open ends are polled; with both closed, count is 0 and poll just waits kPollMs
            // while the loop waits for the child to exit.
            pollfd fds[2];
            nfds_t count = 0;
            if (m_child.input >= 0)
                fds[count++] = {m_child.input, POLLOUT, 0};
            if (m_child.output >= 0)
                fds[count++] = {m_child.output, POLLIN, 0};
            if (poll(fds, count, kPollMs) > 0) {
                for (nfds_t i = 0; i < count; ++i) {
                    // revents also reports a hang-up or error, which makes the write or read fail
                    // (or read return 0) and closes that end.
                    if (fds[i].revents == 0)
                        continue;
                    if (fds[i].fd == m_child.input) {
                        if (!SendInput())
                            CloseInput();
                    } else if (!CopyOutput()) {
                        CloseOutput();
                    }
                }
            }
            // Reaping starts once input is closed and does not wait, so each turn only checks
            // whether the child has exited.
            if (m_child.input < 0 && m_exit.kind == ChildExit::Kind::Running)
                m_exit = ReapChild(m_child.pid, 0);

            const uint64_t now = MonotonicTickCount();
            if (now - lastUpdate >= kProgressMs) {
                lastUpdate = now;
                // Stopping the progress alone does not cancel; AskAbort has to confirm it.
                if (!progress->UpdateProgress(m_sent, true) && AskAbort())
                    outcome.cancelled = true;
            }
            // The question and the progress display let other events run; the document may
            // have gone meanwhile.
            if (outcome.cancelled) {
                LeaveCommand();
                break;
            }
            if (m_documentClosing) {
                EndCommand();
                break;
            }
        }
    }
    // Copied out before m_job and m_child are cleared.
    outcome.sent = m_sent;
    outcome.exit = m_exit;
    const bool documentClosing = m_documentClosing;
    m_job = PipeJob();
    m_child = PipedChild();

    if (m_report)
        m_report(outcome.exit);
    else
        m_console.Print(ChildExitText(outcome.exit));
    // A short send is reported only when it was not caused by the user's cancel or the document
    // closing.
    if (outcome.sent < outcome.total && !outcome.cancelled && !documentClosing)
        ShowMessage(wxString::Format("Only %s of %s reached the command.",
                                     FormatByteSize(outcome.sent), FormatByteSize(outcome.total)));
    return outcome;
}

bool PipePump::SendInput()
{
    // Only fully written pieces count toward kPiecesPerTurn; an EINTR retry does not.
    for (int pieces = 0; pieces < kPiecesPerTurn;) {
        if (m_pieceSent == m_piece.size()) {
            // All bytes sent: false closes the input, which is how the command sees its end.
            if (m_sent == m_job.length)
                return false;
            const size_t n = size_t(std::min<uint64_t>(kPieceSize, m_job.length - m_sent));
            m_piece.resize(n);
            m_pieceSent = 0;
            // Past the cache, which keeps what the view shows.
            const bool read =
                m_job.doc->ReadFromSegments(m_job.offset + m_sent, uint32_t(n), m_piece.data());
            // The line is finished by "OK." or "Failed." once the piece's outcome is known.
            PrintLine("Writing %" PRIX64 " bytes at offset %" PRIX64 "... ", uint64_t(n), m_sent);
            if (!read) {
                PrintLine("Failed.\n");
                m_piece.clear();
                return false;
            }
        }
        const ssize_t written =
            write(m_child.input, m_piece.data() + m_pieceSent, m_piece.size() - m_pieceSent);
        if (written < 0) {
            const int error = errno;
            if (error == EINTR)
                continue;
            // The pipe cannot take more now; true keeps it open for the next poll.
            if (error == EAGAIN)
                return true;
            PrintLine("Failed.\n");
            // The command closed its input: it stopped reading, or it ended.
            if (error == EPIPE)
                PrintLine("Child process didn't want input (writing 0x%" PRIX64
                          " bytes at offset 0x%" PRIX64 ".)\n",
                          uint64_t(m_piece.size()), m_sent - m_pieceSent);
            m_piece.clear();
            m_pieceSent = 0;
            return false;
        }
        // A partial write advances both counts; the piece stays current until all of it is
        // written.
        m_pieceSent += size_t(written);
        m_sent += uint64_t(written);
        if (m_pieceSent == m_piece.size()) {
            PrintLine("OK.\n");
            ++pieces;
        }
    }
    return true;
}

bool PipePump::CopyOutput()
{
    for (int pieces = 0; pieces < kPiecesPerTurn; ++pieces) {
        const ssize_t got = read(m_child.output, m_outputBuffer.data(), m_outputBuffer.size());
        if (got > 0) {
            m_console.Write(m_outputBuffer.data(), size_t(got));
            // Tracks whether the output ended with a newline, so that at most one newline is added
            // when output ends.
            m_outputEndedLine = m_outputBuffer[size_t(got) - 1] == '\n';
            continue;
        }
        // A read of 0 is the end of output: error stays 0 and false closes the output end.
        const int error = got < 0 ? errno : 0;
        if (error == EINTR)
            continue;
        if (error == EAGAIN)
            return true;
        if (!m_outputEndedLine)
            m_console.Write("\n", 1);
        m_outputEndedLine = true;
        if (error != 0)
            PrintLine("SessionReadShellThreadFn exited, error = %d\n", error);
        return false;
    }
    return true;
}

void PipePump::CloseInput()
{
    if (m_child.input >= 0)
        close(m_child.input);
    // -1 removes the end from the poll set and from Run's loop condition.
    m_child.input = -1;
}

void PipePump::CloseOutput()
{
    if (m_child.output < 0)
        return;
    close(m_child.output);
    m_child.output = -1;
    if (!m_outputEndedLine)
        m_console.Write("\n", 1);
    m_outputEndedLine = true;
}

void PipePump::EndCommand()
{
    // Its own children too, which may hold the pipes after it ended. The signal comes before
    // the end of its input, which would let it go on as if all had been sent.
    SignalProcessGroup(m_child.pid, SIGTERM);
    CloseInput();
    CloseOutput();
    // The command gets kTermWaitMs to end after SIGTERM, then kKillWaitMs after SIGKILL; if it is
    // still running, ReapWhenItEnds takes it over.
    if (m_exit.kind == ChildExit::Kind::Running)
        m_exit = ReapChild(m_child.pid, kTermWaitMs);
    if (m_exit.kind == ChildExit::Kind::Running) {
        SignalProcessGroup(m_child.pid, SIGKILL);
        m_exit = ReapChild(m_child.pid, kKillWaitMs);
    }
    if (m_exit.kind == ChildExit::Kind::Running)
        ReapWhenItEnds(m_child.pid);
}

void PipePump::LeaveCommand()
{
    // The end of its input first, so that a command about to finish can still report how.
    CloseInput();
    // No signal is sent: the command has kCancelWaitMs to exit on its own; then its output is
    // closed and, if it still runs, ReapWhenItEnds takes it over.
    if (m_exit.kind == ChildExit::Kind::Running)
        m_exit = ReapChild(m_child.pid, kCancelWaitMs);
    CloseOutput();
    if (m_exit.kind == ChildExit::Kind::Running)
        ReapWhenItEnds(m_child.pid);
}

void PipePump::DocumentsClosing(const std::vector<HexDoc*>& docs)
{
    // Only a flag is set; Run's loop ends the command on its next turn.
    if (IsRunning() && std::find(docs.begin(), docs.end(), m_job.doc) != docs.end())
        m_documentClosing = true;
}
