#include "app/ipc.h"

#include <cstdio>

#include <wx/filename.h>

#include "app/oxframe.h"
#include "models/cmdline.h"
#include "platform/userruntime.h"

namespace {

const char kTopic[] = "CmdLine";
// The longest path a local socket address holds, with its terminating zero.
constexpr size_t kSocketPathLimit = 107;

// Each transaction of the hand-over waits at most this long for the running instance.
constexpr long kTransactionSeconds = 5;

// The client's side of the conversation, with a bounded wait.
class HandOverConnection : public wxConnection {
public:
    void LimitWaits()
    {
        if (m_sock)
            m_sock->SetTimeout(kTransactionSeconds);
    }
};

class HandOverClient : public wxClient {
public:
    wxConnectionBase* OnMakeConnection() override { return new HandOverConnection; }
};

} // namespace

wxString GetRuntimeFolder()
{
    wxString error;
    wxString folder = PrivateRuntimeFolder(error);
    if (folder.empty())
        std::fprintf(stderr, "No private run-time folder, so no single instance: %s\n",
                     static_cast<const char*>(error.utf8_str()));
    return folder;
}

namespace {

// One name per display, as a file name: "/" in a display's name becomes "_".
wxString NameForDisplay(const wxString& base, const wxString& display)
{
    wxString suffix = display;
    suffix.Replace("/", "_");
    return suffix.empty() ? base : base + "." + suffix;
}

} // namespace

wxString GetIpcServiceName(const wxString& runtimeFolder, const wxString& display)
{
    return wxFileName(runtimeFolder, NameForDisplay("O_Hex.ipc", display)).GetFullPath();
}

std::unique_ptr<InstanceMarker> CreateInstanceMarker(const wxString& runtimeFolder,
                                                     const wxString& display,
                                                     bool& alreadyRunning)
{
    alreadyRunning = false;
    if (runtimeFolder.empty())
        return nullptr;
    auto marker = std::make_unique<InstanceMarker>();
    wxString error;
    const wxString path =
        wxFileName(runtimeFolder, NameForDisplay("O_Hex.event", display)).GetFullPath();
    if (!marker->Take(path, alreadyRunning, error)) {
        std::fprintf(stderr, "No instance marker, so no single instance: %s\n",
                     static_cast<const char*>(error.utf8_str()));
        return nullptr;
    }
    return marker;
}

bool HandOverCommandLine(const wxString& service, const wxString& workingFolder,
                         const wxString& commandLine)
{
    if (service.utf8_str().length() > kSocketPathLimit)
        return false;
    HandOverClient client;
    std::unique_ptr<HandOverConnection> connection;
    {
        // The toolkit's connect and greeting wait for minutes on an instance that is stopped
        // or busy; the greeting gets the bound of every transaction.
        LocalConnectionDeadline deadline(service, kTransactionSeconds);
        connection.reset(
            static_cast<HandOverConnection*>(client.MakeConnection("localhost", service, kTopic)));
        if (deadline.Expired()) {
            std::printf("The running instance did not answer in %ld seconds.\n",
                        kTransactionSeconds);
            std::fflush(stdout);
            return false;
        }
    }
    if (!connection)
        return false;
    connection->LimitWaits();
    const std::string folder = EncodeHandOverText(workingFolder);
    const std::string line = EncodeHandOverText(commandLine);
    connection->Poke("dir", folder.data(), folder.size(), wxIPC_TEXT);
    // A command line that did not arrive was not handed over: this start runs on its own.
    if (!connection->Poke("cmd", line.data(), line.size(), wxIPC_TEXT))
        return false;
    // The answer names the running instance's window; that instance raises itself.
    size_t size = 0;
    connection->Request("HWND", &size, wxIPC_TEXT);
    connection->Disconnect();
    return true;
}

wxConnectionBase* ipcServer::OnAcceptConnection(const wxString&)
{
    return new ipcConnection(m_pFrame);
}

bool ipcConnection::IsPeerTrusted()
{
    if (m_nPeerTrusted < 0) {
        uint32_t peer = 0;
        m_nPeerTrusted =
            m_sock && SocketPeerUserId(int(m_sock->GetSocket()), peer) && peer == CurrentUserId();
        if (!m_nPeerTrusted)
            std::fprintf(stderr, "Hand-over refused: the other end is not this user.\n");
    }
    return m_nPeerTrusted != 0;
}

bool ipcConnection::OnPoke(const wxString&, const wxString& item, const void* data, size_t size,
                           wxIPCFormat)
{
    std::printf("%s\n", static_cast<const char*>(item.utf8_str()));
    if (!IsPeerTrusted())
        return false;
    if (item == "dir") {
        m_workingFolder = DecodeHandOverText(data, size);
    } else if (item == "cmd") {
        m_commandLine = DecodeHandOverText(data, size);
        m_bHasCommandLine = true;
    }
    return true;
}

const void* ipcConnection::OnRequest(const wxString&, const wxString& item, size_t* size,
                                     wxIPCFormat)
{
    if (item != "HWND" || !IsPeerTrusted())
        return nullptr;
    m_reply = wxString::Format("%lX", m_pFrame->GetNativeWindowId()).ToStdString();
    *size = m_reply.size() + 1;
    return m_reply.c_str();
}

bool ipcConnection::OnDisconnect()
{
    if (m_bHasCommandLine) {
        oxFrame* frame = m_pFrame;
        const wxString line = m_commandLine;
        const wxString folder = m_workingFolder;
        frame->CallAfter([frame, line, folder] { frame->TakeHandedOverCommandLine(line, folder); });
    }
    return wxConnection::OnDisconnect();
}
