// The single-instance hand-over. The first instance holds the instance marker and serves the
// conversation "CmdLine" on a local socket in the user's private run-time folder; a second
// start finds the marker, pokes "dir" (its working folder) and "cmd" (its whole command
// line), requests "HWND" and ends. Only processes of the same user can connect.
#pragma once

#include <memory>
#include <string>

#include <wx/ipc.h>

#include "platform/userruntime.h"

class oxFrame;

// The user's private run-time folder; empty (after a note on the debug console) when there
// is none to be had, and then nothing is handed over.
wxString GetRuntimeFolder();
// The socket path the server listens on: "O_Hex.ipc" in the run-time folder, with the name of
// the display, so that each display has an instance of its own.
wxString GetIpcServiceName(const wxString& runtimeFolder, const wxString& display);

// Takes the instance marker "O_Hex.event" of the display in the run-time folder.
// `alreadyRunning` tells whether another live instance holds it. The marker lives as long as
// the returned object; none when it cannot be had (after a note on the debug console).
std::unique_ptr<InstanceMarker> CreateInstanceMarker(const wxString& runtimeFolder,
                                                     const wxString& display,
                                                     bool& alreadyRunning);

// Hands the command line and working folder to the instance serving `service`. False when no
// conversation could be had, also when the instance does not answer in time (it is stopped,
// or busy).
bool HandOverCommandLine(const wxString& service, const wxString& workingFolder,
                         const wxString& commandLine);

class ipcServer : public wxServer {
public:
    explicit ipcServer(oxFrame* frame) : m_pFrame(frame) {}
    wxConnectionBase* OnAcceptConnection(const wxString& topic) override;

private:
    oxFrame* m_pFrame;
};

// One conversation with a second start.
class ipcConnection : public wxConnection {
public:
    explicit ipcConnection(oxFrame* frame) : m_pFrame(frame) {}

    bool OnPoke(const wxString& topic, const wxString& item, const void* data, size_t size,
                wxIPCFormat format) override;
    const void* OnRequest(const wxString& topic, const wxString& item, size_t* size,
                          wxIPCFormat format) override;
    // The handed-over command line is acted on from here, once the second start is gone.
    bool OnDisconnect() override;

private:
    // Whether the other end runs as this user; asked once per conversation.
    bool IsPeerTrusted();

    oxFrame* m_pFrame;
    wxString m_workingFolder;
    wxString m_commandLine;
    bool m_bHasCommandLine = false;
    int m_nPeerTrusted = -1;  // -1 not asked yet
    std::string m_reply;
};
