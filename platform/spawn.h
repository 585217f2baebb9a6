// External commands that read from and write to pipes of ours: the lookup of a command, its
// start in a process group of its own, the end of that group, and reaping.
#pragma once

#include <sys/types.h>
#include <vector>

#include <wx/string.h>

// The file that runs for `name`. A name holding a "/" is taken as given (a relative one from
// `directory`, where the command will run); any other name is looked for in the folders of
// `searchPath` (":"-separated, empty entries skipped), then in `directory`. An empty
// `directory` stands for the current folder. The first regular file that we may execute
// wins; empty when there is none.
wxString FindCommand(const wxString& name, const wxString& searchPath, const wxString& directory);

// A started command and our ends of its pipes, both non-blocking and close-on-exec.
struct PipedChild {
    pid_t pid = -1;
    int input = -1;  // written by us, the command's standard input
    int output = -1; // read by us, the command's standard output and standard error
};

enum class SpawnFailure { None, Pipes, Start };

// Runs the file `path` with the words `argv` (argv[0] first) in `directory` (ours when
// empty), with standard error a copy of standard output, every other descriptor closed,
// SIGPIPE at its default, no signal blocked, and a new process group led by the command.
// On failure nothing is left open and `error` holds the errno value.
SpawnFailure SpawnPiped(const wxString& path, const std::vector<wxString>& argv,
                        const wxString& directory, PipedChild& child, int& error);

// Sends `signal` to the process group that SpawnPiped made for `pid`.
void SignalProcessGroup(pid_t pid, int signal);

// How a child ended, once it is reaped.
struct ChildExit {
    enum class Kind { Running, Exited, Signalled };
    Kind kind = Kind::Running;
    int value = 0; // the exit code, or the signal that ended it
};

// Reaps `pid` when it ended, waiting for that up to `waitMs` milliseconds. Kind::Running when
// it is still there.
ChildExit ReapChild(pid_t pid, int waitMs);

// Leaves `pid` running and reaps it once it ends, on a thread of its own: a command that
// outlives its run never stays a zombie.
void ReapWhenItEnds(pid_t pid);
