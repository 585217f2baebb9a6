#include "platform/userruntime.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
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
    if (getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return false;
    userId = uint32_t(credentials.uid);
    return true;
}

bool EnsurePrivateFolder(const wxString& path, wxString& error)
{
    const wxScopedCharBuffer name = path.fn_str();
    if (mkdir(name, 0700) != 0 && errno != EEXIST) {
        error = wxString::Format("Cannot create %s: %s", path, std::strerror(errno));
        return false;
    }
    struct stat status;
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
        if (lstat(runtime.fn_str(), &status) == 0 && EnsurePrivateFolder(runtime, ignored))
            return runtime;
    }
    const wxString fallback = wxFileName(wxFileName::GetTempDir(),
                                         wxString::Format("O_Hex-%u", CurrentUserId()))
                                  .GetFullPath();
    if (EnsurePrivateFolder(fallback, error))
        return fallback;
    return wxString();
}
