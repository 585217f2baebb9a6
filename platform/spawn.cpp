/*
 * Finds the file to run for a command name, starts it with our pipes as its standard streams in a
 * process group of its own, and ends or reaps it afterwards. SpawnPiped hands back the child's pid
 * and our two pipe ends. Because the command leads its own group, SignalProcessGroup can reach the
 * command and anything it started through that same pid. The caller then either waits a bounded
 * time with ReapChild or hands the pid to ReapWhenItEnds. Paths and words go through the file-name
 * conversion, so their bytes match the names on disk.
 */
#include "platform/spawn.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <wx/filefn.h>

extern char** environ;

namespace {

std::string FileNameBytes(const wxString& text)
{
    // A failed conversion leaves a null buffer; the empty result then fails IsRunnable.
    const wxCharBuffer bytes = text.fn_str();
    return bytes.data() ? std::string(bytes.data()) : std::string();
}

bool IsRunnable(const wxString& path)
{
    // No file's name holds a zero byte; the bytes before one name something else.
    if (path.Find(wxUniChar(0)) != wxNOT_FOUND)
        return false;
    const std::string name = FileNameBytes(path);
    struct stat status;
    // stat follows symbolic links, so a link to an executable regular file counts; access checks
    // execute permission for the real user.
    return !name.empty() && stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           access(name.c_str(), X_OK) == 0;
}

wxString InFolder(const wxString& folder, const wxString& name)
{
    // "/usr/bin" with "ls" gives "/usr/bin/ls", and "/" with "ls" gives "/ls", never a doubled
    // slash.
    return folder.EndsWith("/") ? folder + name : folder + "/" + name;
}

// The command runs in its working directory, so a file found through a relative folder is
// named from the root.
wxString FromRoot(const wxString& folder)
{
    if (folder.StartsWith("/"))
        return folder;
    const wxString current = wxGetCwd();
    // With the current folder "/home/u", "bin" becomes "/home/u/bin", while "" and "." become
    // "/home/u".
    return folder.empty() || folder == "." ? current : InFolder(current, folder);
}

uint64_t MonotonicMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The monotonic clock keeps time-outs right when the wall clock is changed.
    return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
}

void ClosePair(int fds[2])
{
    close(fds[0]);
    close(fds[1]);
}

} // namespace

wxString FindCommand(const wxString& name, const wxString& searchPath, const wxString& directory)
{
    if (name.empty())
        return wxString();
    if (name.Find('/') != wxNOT_FOUND) {
        // The check looks from `directory`, yet the name is returned unchanged, since the spawn's
        // change of folder makes it resolve there too.
        const bool fromDirectory = !name.StartsWith("/") && !directory.empty();
        return IsRunnable(fromDirectory ? InFolder(directory, name) : name) ? name : wxString();
    }
    // Splitting "/bin::/usr/bin" gives "/bin", "", "/usr/bin"; `directory` goes last, so the
    // search path wins over it.
    wxArrayString folders = wxSplit(searchPath, ':', '\0');
    folders.Add(directory);
    for (size_t i = 0; i < folders.size(); ++i) {
        // An empty entry of the search path is skipped; an empty directory is ours.
        if (folders[i].empty() && i + 1 < folders.size())
            continue;
        const wxString path = InFolder(FromRoot(folders[i]), name);
        if (IsRunnable(path))
            return path;
    }
    return wxString();
}

SpawnFailure SpawnPiped(const wxString& path, const std::vector<wxString>& argv,
                        const wxString& directory, PipedChild& child, int& error)
{
    int input[2], output[2];
    // Close-on-exec keeps all four pipe descriptors out of the command; only the copies made by
    // dup2 onto 0 to 2 survive, because dup2 clears that flag on the copy.
    if (pipe2(input, O_CLOEXEC) != 0) {
        error = errno;
        return SpawnFailure::Pipes;
    }
    if (pipe2(output, O_CLOEXEC) != 0) {
        error = errno;
        ClosePair(input);
        return SpawnFailure::Pipes;
    }
    // Only our ends: the command reads and writes its ends as it pleases.
    fcntl(input[1], F_SETFL, fcntl(input[1], F_GETFL) | O_NONBLOCK);
    fcntl(output[0], F_SETFL, fcntl(output[0], F_GETFL) | O_NONBLOCK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the child before exec, in this order: standard streams first, then the
    // change of folder, then closing everything from 3 up, which also drops the original pipe
    // descriptors.
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, output[1], 2);
    const std::string folder = FileNameBytes(directory);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, mask;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so SIGPIPE, ignored by this program at
    // start-up, is set back to default for the command.
    sigaddset(&defaults, SIGPIPE);
    sigemptyset(&mask);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &mask);
    // Group 0 makes a new group whose id is the child's pid, which kill(-pid) in
    // SignalProcessGroup relies on.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                              POSIX_SPAWN_SETPGROUP);

    // `words` must outlive the posix_spawn call, because `pointers` points into its strings.
    std::vector<std::string> words;
    for (const wxString& word : argv)
        words.push_back(FileNameBytes(word));
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(&word[0]);
    pointers.push_back(nullptr);

    pid_t pid = -1;
    const std::string file = FileNameBytes(path);
    const int result =
        posix_spawn(&pid, file.c_str(), &actions, &attributes, pointers.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // Our copies of the command's ends are closed so that reading `output` sees end of file, and
    // writing `input` fails with EPIPE, once the command and its descendants have closed theirs.
    close(input[0]);
    close(output[1]);
    if (result != 0) {
        error = result;
        close(input[1]);
        close(output[0]);
        return SpawnFailure::Start;
    }
    child.pid = pid;
    child.input = input[1];
    child.output = output[0];
    return SpawnFailure::None;
}

void SignalProcessGroup(pid_t pid, int signal)
{
    if (pid > 0)
        kill(-pid, signal);
}

ChildExit ReapChild(pid_t pid, int waitMs)
{
    ChildExit result;
    if (pid <= 0)
        return result;
    const uint64_t start = MonotonicMs();
    for (;;) {
        int status = 0;
        // WNOHANG returns 0 while the child runs, so the loop polls instead of blocking.
        const pid_t reaped = waitpid(pid, &status, WNOHANG);
        if (reaped == pid && WIFEXITED(status)) {
            result.kind = ChildExit::Kind::Exited;
            result.value = WEXITSTATUS(status);
            return result;
        }
        if (reaped == pid && WIFSIGNALED(status)) {
            result.kind = ChildExit::Kind::Signalled;
            result.value = WTERMSIG(status);
            return result;
        }
        // Any error other than EINTR, such as ECHILD for a pid that is not our child, reports
        // Running.
        if (reaped < 0 && errno != EINTR)
            return result;
        const uint64_t waited = MonotonicMs() - start;
        if (waited >= uint64_t(waitMs > 0 ? waitMs : 0))
            return result;
        // Sleeps at most 10 ms, and less near the deadline: with waitMs 25 and 20 ms waited, it
        // sleeps 5 ms. A waitMs of 0 or less checks once and returns.
        const uint64_t pause = std::min<uint64_t>(10, uint64_t(waitMs) - waited);
        const timespec step{0, long(pause) * 1000000};
        nanosleep(&step, nullptr);
    }
}

void ReapWhenItEnds(pid_t pid)
{
    if (pid <= 0)
        return;
    // The detached thread blocks in waitpid until the child ends, retrying when a signal
    // interrupts the wait.
    std::thread([pid] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}
