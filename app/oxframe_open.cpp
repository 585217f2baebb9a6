// The frame's openings by name: command lines (its own and handed-over ones), single paths
// and dropped files.
#include "app/oxframe.h"

#include <cstdio>

#include <wx/dnd.h>
#include <wx/filefn.h>
#include <wx/utils.h>

#include "hexview/hexwnd.h"
#include "models/cmdline.h"
#include "platform/fileio.h"
#include "settings/appsettings.h"
#include "util/processlist.h"
#include "util/userprompts.h"

namespace {

const char kCaption[] = "Message";

} // namespace

// Each file dropped on the frame goes to OpenFiles with the drop point and the list of names.
class oxFrame::oxDropTarget : public wxFileDropTarget {
public:
    explicit oxDropTarget(oxFrame* frame) : m_pFrame(frame) {}
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override
    {
        return m_pFrame->OpenFiles(x, y, names);
    }

private:
    oxFrame* m_pFrame;
};

void oxFrame::InstallDropTarget()
{
    // The window takes ownership of the drop target, so the frame never deletes it.
    SetDropTarget(new oxDropTarget(this));
}

void oxFrame::ProcessCommandLine(const wxString& commandLine, const wxString& workingFolder)
{
    // A failed change of folder is only reported on stderr; the request still runs, and relative
    // names then resolve from the old working folder.
    if (!workingFolder.empty() && !wxSetWorkingDirectory(workingFolder))
        std::fprintf(stderr, "Cannot change to the folder %s\n",
                     static_cast<const char*>(workingFolder.utf8_str()));

    const CommandLineRequest request = InterpretCommandLine(commandLine);
    const bool readOnly = GetAppSettings().bDefaultReadOnly;
    // OnePath opens its single name and nothing else. Help and Error show the request's message
    // and open nothing. Only Open goes on to the process and file steps below.
    switch (request.kind) {
    case CommandLineRequest::Kind::OnePath:
        OpenPath(request.files[0], readOnly);
        return;
    case CommandLineRequest::Kind::Help:
    case CommandLineRequest::Kind::Error:
        Prompts().ShowMessage(request.message, kCaption);
        return;
    case CommandLineRequest::Kind::Open:
        break;
    }
    // For a pid below 1, the name is looked up for this program's own process, while the view
    // still opens with the pid as given.
    if (request.hasPid) {
        ProcessList processes;
        const int pid = int(request.pid);
        OpenProcessById(pid, processes.GetNameByPid(pid < 1 ? uint32_t(wxGetProcessId())
                                                            : uint32_t(pid)));
    }
    if (request.hasExe) {
        ProcessList processes;
        // FindPid gives 0 when no process matches the name, and that case gets a message instead
        // of a view.
        const uint32_t pid = processes.FindPid(request.exe);
        if (pid == 0)
            Prompts().ShowMessage("Couldn't get PID for '" + request.exe + "'", kCaption);
        else
            OpenProcessById(int(pid), processes.GetNameByPid(pid));
    }
    // Files open after any process views, each with the default read-only setting.
    for (const wxString& file : request.files)
        OpenPath(file, readOnly);
}

void oxFrame::TakeHandedOverCommandLine(const wxString& commandLine, const wxString& workingFolder)
{
    // The second start cannot bring another program's window forward here; the frame does.
    if (IsIconized())
        Iconize(false);
    // Raise comes after un-iconizing so the restored window is the one brought forward, before any
    // new tabs open.
    Raise();
    ProcessCommandLine(commandLine, workingFolder);
}

void oxFrame::OpenProcessById(int processId, const wxString& name)
{
    auto* view = new HexWnd(this, this);
    view->OpenProcess(processId, name, true);
    AddHexWnd(view);
}

void oxFrame::OpenPath(const wxString& path, bool readOnly)
{
    // A block device path is never expanded, even when its name holds wildcard characters.
    // Wildcard matches are listed relative to the working folder.
    if (IdentifyPath(path).kind != FileKind::BlockDeviceNode && HasWildcard(path)) {
        const wxArrayString matches = ListWildcardMatches(path, ".");
        if (matches.empty())
            Prompts().ShowMessage("No files found matching " + path, kCaption);
        // A match is a name, never a pattern again, even when it holds "*" or "?".
        for (const wxString& match : matches)
            OpenNamedPath(match, readOnly);
        return;
    }
    OpenNamedPath(path, readOnly);
}

void oxFrame::OpenNamedPath(const wxString& path, bool readOnly)
{
    // Block device nodes open as drives. Everything else is probed as a file first.
    if (IdentifyPath(path).kind == FileKind::BlockDeviceNode) {
        auto* view = new HexWnd(this, this);
        view->OpenDrive(path, true);
        AddHexWnd(view);
        return;
    }
    OpenFileAfterProbe(path, readOnly);
}

void oxFrame::OpenFileAfterProbe(const wxString& path, bool readOnly)
{
    // The probe may settle on a different read-only mode than the one asked for, and the view
    // opens with the probe's mode.
    const FileProbe probe = ProbeFileForOpen(path, readOnly);
    if (!probe.ok) {
        Prompts().ShowMessage(DescribeProbeFailure(path, probe), kCaption);
        return;
    }
    auto* view = new HexWnd(this, this);
    // A view that fails to open is destroyed rather than added, so no empty tab is left behind.
    if (view->OpenFile(path, probe.readOnly))
        AddHexWnd(view);
    else
        view->Destroy();
}

// Dropped names skip wildcard expansion, drive detection and probing. All failures share one
// message. The result is always true, so the drop counts as accepted even when some files failed.
bool oxFrame::OpenFiles(int, int, const wxArrayString& names)
{
    const bool readOnly = GetAppSettings().bDefaultReadOnly;
    bool failed = false;
    for (const wxString& name : names) {
        auto* view = new HexWnd(this, this);
        if (view->OpenFile(name, readOnly)) {
            AddHexWnd(view);
        } else {
            view->Destroy();
            failed = true;
        }
    }
    if (failed)
        Prompts().ShowMessage("Couldn't open some files.", kCaption);
    return true;
}
