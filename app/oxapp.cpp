/*
 * Starts the application. A second start on the same display hands its command line to the running
 * instance and ends; a first start asked for help prints the usage and ends; any other start opens
 * the main frame. OnInit sets the flags that OnRun reads to skip the event loop. The instance
 * marker is kept in the app object, so later starts on this display find this one running.
 */
#include "app/oxapp.h"

#include <clocale>
#include <cstdio>

#include <wx/filefn.h>

#include "app/ipc.h"
#include "app/oxframe.h"
#include "models/cmdline.h"
#include "platform/startup.h"
#include "toolkit/displayname_gui.h"
#include "util/sysutil.h"
#include "util/userprompts.h"
#include "widgets/guihooks_gui.h"
#include "widgets/wxprompts_gui.h"

bool oxApp::OnInit()
{
    PrepareProcessStart();
    // Character classification follows the user; document bytes never go through the locale.
    std::setlocale(LC_CTYPE, "");
    InstallGuiSystemHooks();
    InstallWxPrompts();

    wxArrayString items;
    for (int i = 0; i < argc; ++i)
        items.Add(argv[i]);
    const wxString commandLine = RebuildCommandLine(items);

    const wxString runtimeFolder = GetRuntimeFolder();
    const wxString display = CurrentDisplayName();
    const wxString service =
        runtimeFolder.empty() ? wxString() : GetIpcServiceName(runtimeFolder, display);
    bool startServer = !service.empty();
    bool alreadyRunning = false;
    m_pInstanceMarker = CreateInstanceMarker(runtimeFolder, display, alreadyRunning);
    if (alreadyRunning) {
        if (HandOverCommandLine(service, wxGetCwd(), commandLine)) {
            m_bHandedOver = true;
            return true;
        }
        Prompts().ShowMessage("Couldn't create IPC connection.  Running normally.", "Message");
        // After a failed hand-over this start runs on its own, but starts no server on the service
        // the running instance uses.
        startServer = false;
    }

    // A first start asked for help prints the usage and opens no window; a help request
    // handed over is answered by the running instance's frame.
    const CommandLineRequest request = InterpretCommandLine(commandLine);
    if (request.kind == CommandLineRequest::Kind::Help) {
        std::fputs(request.message.utf8_str(), stdout);
        // The marker is released at once, so a later start does not try to hand over to this
        // ending process.
        m_pInstanceMarker.reset();
        m_bPrintedHelp = true;
        return true;
    }

    OpenConsole("OX Console");
    auto* frame = new oxFrame(startServer, commandLine, service);
    SetTopWindow(frame);
    frame->Show();
    return true;
}

int oxApp::OnRun()
{
    if (m_bHandedOver || m_bPrintedHelp)
        return 0;
    return wxApp::OnRun();
}
