// The current user's private run-time folder, the user behind a local socket, the mark of a
// running instance and a bound on waits for its answer: what the single-instance hand-over
// needs so that only this user's own programs reach it and a start never hangs on it.
#pragma once

#include <cstdint>
#include <memory>

#include <wx/string.h>

uint32_t CurrentUserId();

// The user id of the process at the other end of a connected local (Unix) socket.
bool SocketPeerUserId(int socketFd, uint32_t& userId);

// Makes `path` a folder only this user can use: created with mode 0700 when missing, then
// checked to be a real folder (not a link), owned by this user and closed to everyone else.
// False with `error` saying why.
bool EnsurePrivateFolder(const wxString& path, wxString& error);

// $XDG_RUNTIME_DIR when it is set to an absolute path of a private folder of this user;
// otherwise "O_Hex-<uid>" in the temporary folder, made private. Empty with `error` when
// neither serves.
wxString PrivateRuntimeFolder(wxString& error);

// The mark of a running instance: a file that the process holding it keeps locked. The kernel
// drops the lock when that process ends, however it ends, so a mark left behind by a process
// that no longer runs is simply taken over.
class InstanceMarker {
public:
    InstanceMarker() = default;
    InstanceMarker(const InstanceMarker&) = delete;
    InstanceMarker& operator=(const InstanceMarker&) = delete;
    ~InstanceMarker();

    // Opens `path` (creating it, private to this user) and tries to lock it. False with
    // `error` when it cannot be opened or locked; otherwise `heldElsewhere` tells whether a
    // running process holds it, and this one holds it when not.
    bool Take(const wxString& path, bool& heldElsewhere, wxString& error);

private:
    int m_fd = -1;
};

// Bounds a wait on a connection to the local socket `socketPath` that the waiting code cannot
// time itself: when `seconds` pass before this object goes, every socket of this process
// connected to that path is shut down, so that a wait on it ends at once as a failure.
class LocalConnectionDeadline {
public:
    LocalConnectionDeadline(const wxString& socketPath, int seconds);
    LocalConnectionDeadline(const LocalConnectionDeadline&) = delete;
    LocalConnectionDeadline& operator=(const LocalConnectionDeadline&) = delete;
    ~LocalConnectionDeadline();

    bool Expired() const;

private:
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};
