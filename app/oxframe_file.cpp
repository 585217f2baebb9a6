// The file commands: opening files, drives, processes, handles that other processes hold and
// special names; new documents; writing copies and special output; reopening a file in the
// other access mode; a source's properties.
#include "app/oxframe.h"

#include <wx/aui/auibook.h>
#include <wx/checkbox.h>
#include <wx/textdlg.h>

#include "app/filechoosers.h"
#include "app/spawnhandler.h"
#include "dialogs/opendrivedialog.h"
#include "dialogs/pipeoutdialog.h"
#include "dialogs/processdialog.h"
#include "dialogs/recentchoice.h"
#include "document/filedatasource.h"
#include "document/hexdoc.h"
#include "document/streamcapture.h"
#include "formats/lnkfile.h"
#include "hexview/hexwnd.h"
#include "platform/fdname.h"
#include "platform/fifooutput.h"
#include "platform/fileio.h"
#include "settings/appsettings.h"
#include "settings/settingsfile.h"
#include "util/numformat.h"
#include "util/userprompts.h"

namespace {

const char kQuestionCaption[] = "Oxbow Hex";
const char kMessageCaption[] = "Message";
// The file "Open test file" reads, named in the settings file; read when the command runs.
const char kTestFileKey[] = "TestFile";
const char kTestFileDefault[] = "test.bin";
// The vector-memory stub opens nothing; the address is never used.
const char kVectorMemoryAddress[] = "192.168.1.10";

// Writes into a FIFO without waiting for a reader. With none there, nothing is written and
// the user is told why; a failure while writing says so too.
void WriteToFifo(HexDoc& doc, const wxString& path, uint64_t offset, uint64_t length)
{
    int error = 0;
    bool noReader = false;
    const int fd = OpenFifoForWriting(path, error, noReader);
    if (fd < 0) {
        Prompts().ShowMessage(
            noReader ? wxString::Format("No program is reading from \"%s\".", path)
                     : wxString::Format("Couldn't open \"%s\" for output.\nCode %d", path, error),
            kMessageCaption);
        return;
    }
    doc.WriteRangeToHandle(fd, offset, length,
                           "Saving " + FormatDecimalGrouped(length) + " bytes to \n" + path);
    CloseFile(fd);
}

} // namespace

void oxFrame::OnOpenFile(wxCommandEvent&)
{
    AppSettings& settings = GetAppSettings();
    wxString folder;
    for (;;) {
        bool readOnly = settings.bDefaultReadOnly;
        wxArrayString paths;
        if (!Choosers().ChooseFilesToOpen(this, folder, readOnly, paths))
            return;
        settings.bDefaultReadOnly = readOnly;
        bool browse = false;
        for (const wxString& path : paths) {
            wxString name = path;
            const CLnkFile link(path);
            // A link whose target is gone has nothing to offer: the link file itself opens.
            if (link.IsOk() && link.GetTargetKind() == FileKind::Directory) {
                if (Prompts().AskYesNo("Link target is a directory.  Browse there?",
                                       kQuestionCaption)) {
                    folder = link.GetTarget();
                    browse = true;
                    break;
                }
            } else if (link.IsOk() && link.GetTargetKind() != FileKind::Missing) {
                if (Prompts().AskYesNo("Open target file '" + link.GetTarget() + "'?",
                                       kQuestionCaption))
                    name = link.GetTarget();
            }
            auto* view = new HexWnd(this, this);
            view->OpenFile(name, readOnly);
            AddHexWnd(view);
        }
        if (!browse)
            return;
    }
}

void oxFrame::OnOpenDrive(wxCommandEvent&)
{
    AppSettings& settings = GetAppSettings();
    OpenDriveDialog dialog(this, settings.bDefaultReadOnly, settings.bExactDriveSize,
                           m_driveRoots);
    dialog.Centre();
    if (dialog.ShowModal() != wxID_OK)
        return;
    settings.bExactDriveSize = dialog.IsExactSize();
    if (dialog.GetDevicePath().empty())
        return;
    auto* view = new HexWnd(this, this);
    view->OpenDrive(dialog.GetDevicePath(), dialog.IsReadOnly());
    AddHexWnd(view);
}

void oxFrame::OnOpenProcess(wxCommandEvent&)
{
    ProcessDialog dialog(this, "Open Process", false, GetAppSettings().bDefaultReadOnly);
    if (dialog.ShowModal() == wxID_CANCEL)
        return;
    for (int row : dialog.GetSelections()) {
        auto* view = new HexWnd(this, this);
        view->OpenProcess(int(dialog.GetPid(row)), dialog.GetProcessName(row),
                          dialog.IsReadOnly());
        AddHexWnd(view);
    }
}

void oxFrame::OnOpenForeignFile(wxCommandEvent&)
{
    ProcessDialog dialog(this, "Open Process", false, true);
    // A handle of another process is only ever read.
    for (wxWindow* child : dialog.GetChildren())
        if (auto* box = wxDynamicCast(child, wxCheckBox))
            box->Disable();
    if (dialog.ShowModal() == wxID_CANCEL || dialog.GetSelection() < 0)
        return;
    const int pid = int(dialog.GetPid(dialog.GetSelection()));

    wxTextEntryDialog prompt(this, "Enter the file handle.\n(Sorry, I can't give you a list.)",
                             "Open foreign file", wxString());
    prompt.Centre();
    // Handle 0 is the process's standard input, often a terminal: a cancelled or unreadable
    // answer must never fall back to it.
    if (prompt.ShowModal() != wxID_OK)
        return;
    int handle = -1;
    if (!ParseInt(prompt.GetValue(), handle) || handle < 0) {
        Prompts().ShowMessage(
            wxString::Format("\"%s\" is not a file handle number.", prompt.GetValue()),
            kMessageCaption);
        return;
    }
    OpenForeignHandle(pid, handle);
}

void oxFrame::OpenForeignHandle(int pid, int handle)
{
    // A block device is opened as a drive by its name; the foreign-file source takes regular
    // files and refuses everything else with a message.
    int error = 0;
    bool processMissing = false;
    const int fd = DuplicateForeignDescriptor(pid, handle, error, processMissing);
    DescriptorName device;
    const bool isDevice = fd >= 0 && IdentifyFile(fd).kind == FileKind::BlockDeviceNode &&
                          GetDescriptorName(fd, device) && !device.path.empty();
    CloseFile(fd);
    auto* view = new HexWnd(this, this);
    if (isDevice) {
        view->OpenDrive(wxString::FromUTF8(device.path), true);
    } else {
        auto* source = new ProcessFileDataSource(pid, handle);
        view->AttachSource(source);
        source->Release();
    }
    AddHexWnd(view);
}

void oxFrame::OnOpenSpecial(wxCommandEvent&)
{
    wxArrayString& history = GetAppSettings().asOpenSpecial;
    oxRecentChoiceDialog dialog(this, "Open Special",
                                "Enter the name of a special file, pipe, socket, etc.", history,
                                -1);
    if (dialog.ShowModal() != wxID_OK || history.empty() || history[0].empty())
        return;
    const wxString name = history[0];
    const FileKind kind = IdentifyPath(name).kind;
    if (kind == FileKind::Socket || kind == FileKind::Other) {
        Prompts().ShowMessage(wxString::Format("Couldn't open %s.\nIt is %s, which cannot be "
                                               "opened as a file.",
                                               name, DescribeFileKind(kind)),
                              kMessageCaption);
        return;
    }
    // A pipe or a character device has no length: what it gives is read into a document of
    // its own, until it ends or the user stops.
    if (kind == FileKind::Fifo || kind == FileKind::CharDeviceNode) {
        DataSource* source = CaptureStream(name);
        if (!source)
            return;
        auto* view = new HexWnd(this, this);
        view->AttachSource(source);
        source->Release();
        AddHexWnd(view);
        return;
    }
    OpenPath(name, true);
}

void oxFrame::OnOpenVectorMemory(wxCommandEvent&)
{
    auto* view = new HexWnd(this, this);
    view->OpenVectorMemory(kVectorMemoryAddress);
    AddHexWnd(view);
}

void oxFrame::OnOpenTestFile(wxCommandEvent&)
{
    const wxString path = OpenSettingsFile(m_settingsPath)->Read(kTestFileKey, kTestFileDefault);
    auto* view = new HexWnd(this, this);
    view->OpenCachedFile(path);
    AddHexWnd(view);
}

void oxFrame::OnNewFile(wxCommandEvent&)
{
    if (!GetAppSettings().bReuseWindow) {
        auto* view = new HexWnd(this, this);
        view->NewDocument();
        AddHexWnd(view);
        return;
    }
    HexWnd* view = m_pActiveHexWnd;
    // The new document replaces the source: unsaved changes are asked about first.
    if (!view || !ConfirmClosing({view}))
        return;
    view->NewDocument();
    // Title, tab text and menus follow the new document.
    if (m_pNotebook->IsShown()) {
        const int page = m_pNotebook->GetPageIndex(view);
        if (page != wxNOT_FOUND)
            m_pNotebook->SetPageText(size_t(page), view->GetTitle());
    }
    ShowActiveHexWnd();
}

void oxFrame::OnSaveAs(wxCommandEvent&)
{
    HexWnd* view = m_pActiveHexWnd;
    if (!view || !view->State().GetDocument())
        return;
    wxString path;
    if (!Choosers().ChooseFileToSave(this, path))
        return;
    // A copy: the document stays with its source. Onto a file that an open document reads,
    // the copy replaces it through a new file and never truncates it. A failure has said
    // what went wrong.
    HexDoc* doc = view->State().GetDocument();
    doc->WriteRange(path, 0, doc->GetSize());
    view->Redraw();
}

void oxFrame::OnWriteSpecial(wxCommandEvent&)
{
    HexWnd* view = m_pActiveHexWnd;
    if (!view || !view->State().GetDocument())
        return;
    if (!m_pPipeOutDialog)
        m_pPipeOutDialog = new oxPipeOutDialog(this, GetAppSettings());
    uint64_t start = 0, end = 0;
    view->State().GetSelectionRange(start, end);
    m_pPipeOutDialog->UseSelection(end > start);
    if (m_pPipeOutDialog->ShowModal() != wxID_OK)
        return;
    if (m_pPipeOutDialog->IsPipe()) {
        if (!m_pSpawnHandler)
            m_pSpawnHandler = std::make_unique<SpawnHandler>(this);
        // The view may have closed during the run.
        m_pSpawnHandler->Start(m_pPipeOutDialog->GetCommandVector(),
                               m_pPipeOutDialog->GetDirectory(),
                               m_pPipeOutDialog->IsSelectionOnly());
        return;
    }
    HexDoc* doc = view->State().GetDocument();
    const bool selectionOnly = m_pPipeOutDialog->IsSelectionOnly();
    const uint64_t offset = selectionOnly ? start : 0;
    const uint64_t length = selectionOnly ? end - start : doc->GetSize();
    const wxString target = m_pPipeOutDialog->GetTarget();
    // Files and devices go through WriteRange, which replaces a file that an open document
    // reads and refuses a device that one reads. Either says what went wrong.
    if (IdentifyPath(target).kind == FileKind::Fifo)
        WriteToFifo(*doc, target, offset, length);
    else
        doc->WriteRange(target, offset, length);
    view->Redraw();
}

void oxFrame::ReportChildExit(const ChildExit& exit)
{
    StandardOutputSink().Print(ChildExitText(exit));
}

void oxFrame::DeleteSpecialOutputDialog()
{
    delete m_pPipeOutDialog;
    m_pPipeOutDialog = nullptr;
}

void oxFrame::OnToggleReadOnly(wxCommandEvent&)
{
    HexWnd* view = m_pActiveHexWnd;
    if (!view || !view->State().GetSource())
        return;
    if (view->ToggleReadOnly()) {
        ShowActiveHexWnd();
        return;
    }
    // Disks, process memory and new documents have no file to reopen.
    const wxString path = view->State().GetSource()->GetFileName();
    if (path.empty() || IdentifyPath(path).kind != FileKind::Regular)
        return;
    if (!ConfirmClosing({view}))
        return;
    ReopenInOtherMode(view, path, !view->State().IsReadOnly());
}

void oxFrame::ReopenInOtherMode(HexWnd* old, const wxString& path, bool readOnly)
{
    // Opened before the old view goes, so that a failure leaves everything as it was.
    auto* view = new HexWnd(this, this);
    if (!view->OpenFile(path, readOnly)) {
        view->Destroy();
        return;
    }
    const Selection selection = old->GetSelection();
    const uint64_t topLine = old->State().GetTopLine();
    const int horizontal = old->State().GetHorizontalPosition();
    SetActiveHexWnd(nullptr);
    if (m_pNotebook->IsShown()) {
        const int page = m_pNotebook->GetPageIndex(old);
        m_pNotebook->InsertPage(size_t(page), view, view->GetTitle(), true);
        m_pNotebook->DeletePage(size_t(page) + 1);
    } else {
        SetCentreWindow(view);
        old->Destroy();
    }
    m_mgr.Update();
    SetActiveHexWnd(view);
    view->RestoreSelection(selection);
    view->ScrollTo(topLine, horizontal);
}

void oxFrame::OnProperties(wxCommandEvent&)
{
    if (m_pActiveHexWnd && m_pActiveHexWnd->State().GetSource())
        m_pActiveHexWnd->State().GetSource()->ShowProperties();
}
