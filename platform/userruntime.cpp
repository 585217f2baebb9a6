/*
 * Gives the single-instance hand-over its POSIX pieces. These are the user id of this process and
 * of a local socket's peer, a folder checked for type, owner and mode, a file whose flock lock
 * marks a running instance, and a deadline thread. PrivateRuntimeFolder builds on
 * EnsurePrivateFolder. LocalConnectionDeadline's worker thread and its destructor share one
 * heap-held Watch, guarded by its mutex; the destructor joins the thread before the Watch is
 * freed.
 */
#include "platform/userruntime.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include <wx/filename.h>
#include <wx/utils.h>

uint32_t CurrentUserId()
{
    return uint32_t(getuid());
}

bool SocketPeerUserId(int socketFd, uint32_t& userId)
{
    struct ucred credentials;
    socklen_t length = sizeof credentials;
    // SO_PEERCRED gives the peer's credentials. A reply of another size counts as failure, so a
    // partly filled struct is never used.
    if (getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return false;
    userId = uint32_t(credentials.uid);
    return true;
}

bool EnsurePrivateFolder(const wxString& path, wxString& error)
{
    const wxScopedCharBuffer name = path.fn_str();
    // EEXIST is accepted so that an existing folder goes on to the checks below instead of being
    // rejected.
    if (mkdir(name, 0700) != 0 && errno != EEXIST) {
        error = wxString::Format("Cannot create %s: %s", path, std::strerror(errno));
        return false;
    }
    struct stat status;
    // lstat does not follow links, so a symbolic link to a folder fails the S_ISDIR test below.
    if (lstat(name, &status) != 0) {
        error = wxString::Format("Cannot examine %s: %s", path, std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        error = wxString::Format("%s is not a folder.", path);
        return false;
    }
    if (status.st_uid != getuid()) {
        error = wxString::Format("%s belongs to another user.", path);
        return false;
    }
    // 077 keeps the group and other permission bits. For example, mode 0755 leaves 055 and is
    // refused, while 0700 leaves 0.
    if ((status.st_mode & 077) != 0) {
        error = wxString::Format("%s is open to other users.", path);
        return false;
    }
    return true;
}

wxString PrivateRuntimeFolder(wxString& error)
{
    wxString runtime;
    if (wxGetEnv("XDG_RUNTIME_DIR", &runtime) && wxFileName(runtime).IsAbsolute()) {
        wxString ignored;
        // The variable's folder exists already; a missing one is not ours to create.
        struct stat status;
        // The error from this check is dropped because the temporary-folder fallback below is
        // tried next.
        if (lstat(runtime.fn_str(), &status) == 0 && EnsurePrivateFolder(runtime, ignored))
            return runtime;
    }
    // The user id in the name keeps users who share the temporary folder apart; uid 1000 gives
    // "O_Hex-1000".
    const wxString fallback = wxFileName(wxFileName::GetTempDir(),
                                         wxString::Format("O_Hex-%u", CurrentUserId()))
                                  .GetFullPath();
    if (EnsurePrivateFolder(fallback, error))
        return fallback;
    return wxString();
}

InstanceMarker::~InstanceMarker()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool InstanceMarker::Take(const wxString& path, bool& heldElsewhere, wxString& error)
{
    heldElsewhere = false;
    // O_NOFOLLOW makes the open fail when `path` is a symbolic link. O_CLOEXEC keeps a program
    // started by exec from inheriting the descriptor and so keeping the lock alive.
    int fd = open(path.fn_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (fd < 0) {
        error = wxString::Format("Cannot open %s: %s", path, std::strerror(errno));
        return false;
    }
    // LOCK_NB makes a lock held by another open file fail at once with EWOULDBLOCK instead of
    // waiting.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        close(fd);
        // A lock held elsewhere is a successful answer, not an error. Any descriptor this object
        // already held stays untouched.
        if (code == EWOULDBLOCK) {
            heldElsewhere = true;
            return true;
        }
        error = wxString::Format("Cannot lock %s: %s", path, std::strerror(code));
        return false;
    }
    // A second successful Take releases the previously held descriptor, and with it that lock.
    if (m_fd >= 0)
        close(m_fd);
    m_fd = fd;
    return true;
}

namespace {

// Shuts down every socket of this process whose peer is the local socket `path`. Shutting
// down, unlike closing, leaves the descriptor to its owner and wakes whoever waits on it.
void ShutDownConnectionsTo(const std::string& path)
{
    DIR* folder = opendir("/proc/self/fd");
    if (!folder)
        return;
    // Each entry of /proc/self/fd is named by one of this process's open descriptors.
    while (const dirent* entry = readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", any non-numeric name, and the descriptor of this directory stream
        // itself.
        if (end == entry->d_name || *end != '\0' || fd == dirfd(folder))
            continue;
        sockaddr_un peer{};
        socklen_t length = sizeof peer;
        // getpeername fails for descriptors that are not connected sockets. A returned length that
        // does not reach past sun_path's offset means the peer has no path.
        if (getpeername(int(fd), reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
            peer.sun_family != AF_UNIX || length <= offsetof(sockaddr_un, sun_path))
            continue;
        // sun_path need not end in a zero byte, so its length is bounded by the address length the
        // kernel returned.
        const size_t pathLength = strnlen(peer.sun_path, length - offsetof(sockaddr_un, sun_path));
        if (std::string(peer.sun_path, pathLength) == path)
            shutdown(int(fd), SHUT_RDWR);
    }
    closedir(folder);
}

} // namespace

// bDone is set by the destructor and bExpired by the thread. Both are read and written only under
// `mutex`.
struct LocalConnectionDeadline::Watch {
    std::mutex mutex;
    std::condition_variable over;
    bool bDone = false;
    bool bExpired = false;
    std::thread thread;
};

LocalConnectionDeadline::LocalConnectionDeadline(const wxString& socketPath, int seconds)
    : m_watch(std::make_unique<Watch>())
{
    const std::string path(socketPath.fn_str());
    Watch* watch = m_watch.get();
    // The thread gets the path as a std::string copy, so it never touches the wxString.
    watch->thread = std::thread([watch, path, seconds] {
        std::unique_lock<std::mutex> lock(watch->mutex);
        // The predicate form returns true only when bDone was set before the timeout, and it
        // ignores spurious wake-ups.
        if (watch->over.wait_for(lock, std::chrono::seconds(seconds),
                                 [watch] { return watch->bDone; }))
            return;
        // The lock is still held during the shutdown, so a destructor running at that moment
        // blocks until the shutdown is finished.
        watch->bExpired = true;
        ShutDownConnectionsTo(path);
    });
}

LocalConnectionDeadline::~LocalConnectionDeadline()
{
    {
        std::lock_guard<std::mutex> lock(m_watch->mutex);
        m_watch->bDone = true;
    }
    // The notify comes after bDone is set under the lock, so the thread cannot miss it. The join
    // ensures the thread has ended before the Watch is destroyed.
    m_watch->over.notify_one();
    m_watch->thread.join();
}

bool LocalConnectionDeadline::Expired() const
{
    std::lock_guard<std::mutex> lock(m_watch->mutex);
    return m_watch->bExpired;
}
