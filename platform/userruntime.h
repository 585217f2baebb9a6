// The current user's private run-time folder and the user behind a local socket: what the
// single-instance hand-over needs so that only this user's own programs can reach it.
#pragma once

#include <cstdint>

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
