/*
 * Implements the main frame. It loads the settings and window placement, builds the bars and
 * menus, and keeps the hex views in a docking manager whose centre pane holds either one view or a
 * notebook of views. Views made before the layout exists wait in m_pendingViews and are placed
 * once. Afterwards, AddHexWnd moves a lone view into the notebook when a second view arrives, and
 * AfterPageDeleted turns a one-page notebook back into a lone view. m_pActiveHexWnd drives the
 * title, menus and focus, and is cleared before a view is deleted.
 */
#include "app/oxframe.h"

#include <algorithm>
#include <cstdio>

#include <wx/aui/auibook.h>
#include <wx/display.h>
#include <wx/panel.h>
#include <wx/toolbar.h>

#include "app/ipc.h"
#include "app/oxicon.xpm"
#include "app/oxstatusbar.h"
#include "app/spawnhandler.h"
#include "dialogs/dialogviewprompts.h"
#include "dialogs/exitsavedialog.h"
#include "document/hexdoc.h"
#include "hexview/changeflags.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "models/cmdline.h"
#include "models/perspectivecheck.h"
#include "settings/appsettings.h"
#include "settings/placement.h"
#include "settings/settingsfile.h"
#include "settings/viewsettings.h"
#include "toolkit/firstallocation_gui.h"
#include "toolkit/userposition_gui.h"
#include "toolkit/x11windows_gui.h"
#include "util/userprompts.h"
#include "views/dochistoryview.h"
#include "widgets/focusreturn_gui.h"
#include "widgets/workarea_gui.h"

namespace {

// The centre pane's name; SetCentreWindow, GetHexWnds, AddHexWnd and the layout check find the
// centre by it.
const char kCentrePane[] = "HexWnd";
const char kTitleSuffix[] = " - Oxbow Hex";

// The layout check is handed the raw pane state bits, so its own flag values must equal the
// docking manager's.
static_assert(kLayoutPaneFloating == wxAuiPaneInfo::optionFloating &&
                  kLayoutPaneHidden == wxAuiPaneInfo::optionHidden,
              "the layout check keeps the docking manager's own state bits");

// All the displays together: a pane or dock larger than that is no layout the user made.
LayoutScreen ScreenExtent()
{
    // The union of every display's geometry: two 1920x1080 screens side by side give 3840x1080.
    wxRect all;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
        all.Union(wxDisplay(i).GetGeometry());
    return {all.width, all.height};
}

} // namespace

oxFrame::oxFrame(bool startServer, const wxString& commandLine, const wxString& ipcService)
    : wxFrame(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxSize(600, 500),
              wxDEFAULT_FRAME_STYLE, "frame")
{
    InstallDialogViewPrompts();
    m_focusReturn = std::make_unique<FocusReturn>(
        *this, [this](wxWindow* hadFocus) { return FocusAfterModalWindows(hadFocus); });
    InstallDropTarget();
    SetIcon(wxIcon(oxicon_xpm));

    m_settingsPath = GetSettingsFilePath();
    std::unique_ptr<wxFileConfig> config = OpenSettingsFile(m_settingsPath);
    config->Read("WindowPlacement", &m_placementText);
    LastUsedViewSettings().Load(*config);
    AppSettings& settings = GetAppSettings();
    settings.Load(*config);
    // Full screen is not restored: each start opens windowed.
    settings.bFullScreen = false;

    if (settings.bStatusBar)
        MakeStatusBar();
    if (settings.bToolBar)
        MakeToolBar();
    BuildMenuBar();
    UpdateMenus();

    m_mgr.SetManagedWindow(this);
    // The side docks' widths come from the room the hex view leaves (ArrangeSidePanes).
    m_mgr.SetDockSizeConstraint(1, 1);
    m_pNotebook = new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxAUI_NB_TOP | wxAUI_NB_CLOSE_BUTTON |
                                        wxAUI_NB_WINDOWLIST_BUTTON | wxNO_BORDER);
    // The notebook stays hidden until a second view needs it. While it is hidden, the centre pane
    // holds a view directly, and GetHexWnds looks there.
    m_pNotebook->Hide();

    // m_bLayoutBuilt is still false, so any view that reaches AddHexWnd here is queued in
    // m_pendingViews rather than placed.
    ProcessCommandLine(commandLine, wxString());
    // When no view was queued, one empty document is opened, so the frame starts with an active
    // view.
    if (m_pendingViews.empty()) {
        auto* view = new HexWnd(this, this);
        view->NewDocument();
        AddHexWnd(view);
    }
    PlacePendingViews();
    // From here on, AddHexWnd places views itself.
    m_bLayoutBuilt = true;
    CreateSideViews();

    // Runs after the side views exist, so their panes are among those the saved layout is checked
    // against.
    RestoreLayout(config->Read("Perspective", wxString()));

    Bind(wxEVT_MOVE, &oxFrame::OnMoveOrSize, this);
    Bind(wxEVT_SIZE, &oxFrame::OnMoveOrSize, this);
    Bind(wxEVT_SIZE, &oxFrame::OnSize, this);
    m_pNotebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSE, &oxFrame::OnPageClose, this);
    m_pNotebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSED, &oxFrame::OnPageClosed, this);
    m_pNotebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &oxFrame::OnPageChanged, this);
    Bind(wxEVT_AUI_PANE_CLOSE, &oxFrame::OnPaneClose, this);

    if (startServer && !ipcService.empty()) {
        m_pServer = std::make_unique<ipcServer>(this);
        // When Create fails, the frame runs without a server, and later starts cannot hand over to
        // it.
        if (!m_pServer->Create(ipcService))
            m_pServer.reset();
    }
}

oxFrame::~oxFrame()
{
    // With the server gone first, no new conversation is accepted while the frame is taken apart.
    m_pServer.reset();
    DeleteSpecialOutputDialog();
    // The views outlive this part of the frame (the window base destroys its children).
    for (HexWnd* view : GetHexWnds()) {
        HexWndClosing(view);
        view->SetOwner(nullptr);
    }
    // Detaches the docking manager from the frame before the window base destroys the children.
    m_mgr.UnInit();
}

void oxFrame::MakeToolBar()
{
    m_pToolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxTB_FLAT | wxTB_TEXT | wxTB_NOICONS | wxTB_NODIVIDER, "toolbar");
    m_pToolBar->AddTool(IDM_OPEN_FILE, "Open File", wxNullBitmap);
    m_pToolBar->AddTool(IDM_OPEN_PROCESS, "Open Process", wxNullBitmap);
    m_pToolBar->AddSeparator();
    m_pToolBar->AddTool(IDM_SAVE, "Save", wxNullBitmap);
    m_pToolBar->Realize();
    // The pane docks only at the top or the bottom; the saved layout finds it by its name.
    m_mgr.AddPane(m_pToolBar, wxAuiPaneInfo()
                                  .Name("Toolbar1")
                                  .Caption("Caption")
                                  .ToolbarPane()
                                  .Top()
                                  .LeftDockable(false)
                                  .RightDockable(false));
}

void oxFrame::MakeStatusBar()
{
    m_pStatusBar = new oxStatusBar(this, m_pActiveHexWnd);
}

void oxFrame::OnViewStatusBar(wxCommandEvent&)
{
    AppSettings& settings = GetAppSettings();
    settings.bStatusBar = !settings.bStatusBar;
    // A bar not yet made is made on its first show. One already made is shown or hidden, and the
    // size event makes the frame lay out its client area again.
    if (settings.bStatusBar && !m_pStatusBar) {
        MakeStatusBar();
    } else if (m_pStatusBar) {
        m_pStatusBar->Show(settings.bStatusBar);
        SendSizeEvent();
    }
    UpdateMenus();
}

void oxFrame::PlacePendingViews()
{
    std::vector<HexWnd*> views;
    // The swap empties m_pendingViews at once, so GetHexWnds does not list these views twice once
    // they are placed.
    views.swap(m_pendingViews);
    // A single view becomes the centre pane itself. Two or more go into the notebook, whose first
    // page is selected and made active.
    if (views.size() == 1) {
        SetCentreWindow(views.front());
        SetActiveHexWnd(views.front());
        return;
    }
    for (HexWnd* view : views)
        m_pNotebook->AddPage(view, view->GetTitle(), false);
    m_pNotebook->SetSelection(0);
    m_pNotebook->Show();
    SetCentreWindow(m_pNotebook);
    SetActiveHexWnd(views.front());
    views.front()->SetFocus();
}

void oxFrame::RestoreLayout(const wxString& perspective)
{
    // The layout as built, saved first, so a rejected or unloadable perspective falls back to it.
    const wxString fallback = m_mgr.SavePerspective();
    wxString layout;
    if (!perspective.empty()) {
        std::vector<LayoutPane> panes;
        const wxAuiPaneInfoArray& all = m_mgr.GetAllPanes();
        for (size_t i = 0; i < all.size(); ++i)
            panes.push_back({all[i].name, all[i].caption, all[i].state});
        const PerspectiveCheck check =
            CheckPerspective(perspective, ScreenExtent(), panes, kCentrePane);
        if (check.Passed())
            layout = check.perspective;
        else
            std::fprintf(stderr, "The saved window layout is not used: %s. The default layout is.\n",
                         check.problem.utf8_str().data());
    }
    // With false, nothing is redrawn yet; the one Update below applies whichever layout was
    // loaded, after the side panes are arranged.
    if (layout.empty() || !m_mgr.LoadPerspective(layout, false))
        m_mgr.LoadPerspective(fallback, false);
    // A side view is shown when its setting says so, whatever the layout saved.
    ArrangeSidePanes();
    m_mgr.Update();
}

void oxFrame::SetCentreWindow(wxWindow* window)
{
    wxAuiPaneInfo& pane = m_mgr.GetPane(kCentrePane);
    if (pane.IsOk()) {
        // The window already in the centre is left alone. Otherwise the old centre is detached,
        // not destroyed, and the caller decides what happens to it.
        if (pane.window == window)
            return;
        m_mgr.DetachPane(pane.window);
    }
    // A view taken out of the notebook still has the notebook as its parent, so it is moved to the
    // frame.
    if (window->GetParent() != this)
        window->Reparent(this);
    m_mgr.AddPane(window, wxAuiPaneInfo().CenterPane().Name(kCentrePane).PaneBorder(false));
    window->Show();
}

std::vector<HexWnd*> oxFrame::GetHexWnds()
{
    std::vector<HexWnd*> views;
    // Whether the notebook is shown, not whether it exists, tells which mode the frame is in.
    // Pending views come last, so closing asks about them too.
    if (m_pNotebook && m_pNotebook->IsShown()) {
        for (size_t i = 0; i < m_pNotebook->GetPageCount(); ++i)
            if (auto* view = dynamic_cast<HexWnd*>(m_pNotebook->GetPage(i)))
                views.push_back(view);
    } else if (auto* view = dynamic_cast<HexWnd*>(m_mgr.GetPane(kCentrePane).window)) {
        views.push_back(view);
    }
    views.insert(views.end(), m_pendingViews.begin(), m_pendingViews.end());
    return views;
}

void oxFrame::AddHexWnd(HexWnd* view)
{
    if (!view)
        return;
    // A view whose source did not open is destroyed here, so callers may pass whatever they made.
    if (!view->IsSourceOpen()) {
        view->Destroy();
        return;
    }
    if (!m_bLayoutBuilt) {
        m_pendingViews.push_back(view);
        return;
    }
    m_pNotebook->Freeze();
    // Example: with one view centred, a second view moves the first into the notebook, which
    // becomes the centre. With no active view, the new view becomes the centre itself. A centre
    // that is not a view, such as the blank panel left by closing the last view, is destroyed
    // after the update.
    if (!m_pNotebook->IsShown()) {
        wxWindow* replaced = m_mgr.GetPane(kCentrePane).window;
        if (m_pActiveHexWnd) {
            m_pNotebook->AddPage(m_pActiveHexWnd, m_pActiveHexWnd->GetTitle(), false);
            m_pNotebook->Show();
            SetCentreWindow(m_pNotebook);
            replaced = nullptr;
        } else {
            SetCentreWindow(view);
        }
        m_mgr.Update();
        if (replaced && replaced != view && !dynamic_cast<HexWnd*>(replaced))
            replaced->Destroy();
    }
    // True both when the notebook was already shown and when it was just shown above; a view
    // centred on its own skips this.
    if (m_pNotebook->IsShown()) {
        m_pNotebook->AddPage(view, view->GetTitle(), false);
        // The new page is selected: with 3 pages, the selection goes to index 2.
        m_pNotebook->SetSelection(m_pNotebook->GetPageCount() - 1);
    }
    SetActiveHexWnd(view);
    m_pNotebook->Thaw();
}

void oxFrame::SetActiveHexWnd(HexWnd* view)
{
    // For the same view nothing happens, so repeated page events do not refresh the title and
    // menus again.
    if (view == m_pActiveHexWnd)
        return;
    m_pActiveHexWnd = view;
    if (view)
        view->SetFocus();
    ShowActiveHexWnd();
}

void oxFrame::ShowActiveHexWnd()
{
    SetTitle(m_pActiveHexWnd ? m_pActiveHexWnd->GetTitle() + kTitleSuffix : "Oxbow Hex");
    UpdateViews(m_pActiveHexWnd, CF_ALL);
    UpdateMenus();
}


bool oxFrame::ConfirmClosing(const std::vector<HexWnd*>& views)
{
    std::vector<HexDoc*> modified;
    wxArrayString titles;
    // Each modified document of each given view gets one title, so titles[i] names modified[i].
    for (HexWnd* view : views)
        for (HexDoc* doc : view->State().GetDocuments())
            if (doc->IsModified()) {
                modified.push_back(doc);
                // A source of several regions names the region too.
                titles.Add(view->State().GetDocuments().size() > 1
                               ? view->GetTitle() + ": " + doc->GetTitle()
                               : view->GetTitle());
            }
    if (modified.empty())
        return true;
    ExitSaveDialog question(this, titles);
    const int choice = question.ShowModal();
    // Cancel stops the close. Save All stops it at the first save that fails, and the later
    // documents stay unsaved. Any other choice closes without saving.
    if (choice == ExitSaveDialog::kCancel)
        return false;
    if (choice == ExitSaveDialog::kSaveAll)
        for (HexDoc* doc : modified)
            if (doc->Save() != SaveResult::Saved)
                return false;
    return true;
}

void oxFrame::OnPageClose(wxAuiNotebookEvent& event)
{
    // Only pages that are HexWnds are asked about; any other page closes without a question.
    auto* view = dynamic_cast<HexWnd*>(m_pNotebook->GetPage(size_t(event.GetSelection())));
    if (view && !ConfirmClosing({view})) {
        event.Veto();
        return;
    }
    // The notebook deletes the page next: nothing may go on naming it.
    if (view == m_pActiveHexWnd)
        SetActiveHexWnd(nullptr);
}

void oxFrame::OnPageClosed(wxAuiNotebookEvent&)
{
    AfterPageDeleted();
}

void oxFrame::AfterPageDeleted()
{
    // One page left: it leaves the notebook, which is hidden, and becomes the centre pane on its
    // own; Freeze covers the move. Otherwise the notebook's new selection, if there is one,
    // becomes active.
    if (m_pNotebook->GetPageCount() == 1) {
        auto* last = dynamic_cast<HexWnd*>(m_pNotebook->GetPage(0));
        last->Freeze();
        m_pNotebook->RemovePage(0);
        m_pNotebook->Hide();
        SetCentreWindow(last);
        last->Thaw();
        m_mgr.Update();
        SetActiveHexWnd(last);
    } else {
        const int selected = m_pNotebook->GetSelection();
        SetActiveHexWnd(selected < 0 ? nullptr
                                     : dynamic_cast<HexWnd*>(m_pNotebook->GetPage(size_t(selected))));
    }
    UpdateMenus();
}

void oxFrame::OnPageChanged(wxAuiNotebookEvent&)
{
    const int selected = m_pNotebook->GetSelection();
    // A negative selection means there are no pages, and the active view is left as it is.
    if (selected >= 0)
        SetActiveHexWnd(dynamic_cast<HexWnd*>(m_pNotebook->GetPage(size_t(selected))));
    UpdateMenus();
}

void oxFrame::OnCloseTab(wxCommandEvent&)
{
    // In notebook mode, the selected page is deleted here and the same tidying runs as after a
    // click on its close button.
    if (m_pNotebook->IsShown()) {
        const int selected = m_pNotebook->GetSelection();
        if (selected < 0)
            return;
        auto* view = dynamic_cast<HexWnd*>(m_pNotebook->GetPage(size_t(selected)));
        if (view && !ConfirmClosing({view}))
            return;
        // Cleared before DeletePage, so m_pActiveHexWnd never names a deleted window.
        if (view == m_pActiveHexWnd)
            SetActiveHexWnd(nullptr);
        m_pNotebook->DeletePage(size_t(selected));
        AfterPageDeleted();
        return;
    }
    HexWnd* view = m_pActiveHexWnd;
    if (!view || !ConfirmClosing({view}))
        return;
    // A lone view: a blank panel takes the centre first, so the view can be destroyed without
    // emptying the pane. AddHexWnd destroys that panel when a new view arrives.
    SetCentreWindow(new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTAB_TRAVERSAL | wxNO_BORDER, "panel"));
    m_mgr.Update();
    SetActiveHexWnd(nullptr);
    view->Destroy();
}

void oxFrame::OnFullScreen(wxCommandEvent&)
{
    AppSettings& settings = GetAppSettings();
    settings.bFullScreen = !settings.bFullScreen;
    ShowFullScreen(settings.bFullScreen, wxFULLSCREEN_NOMENUBAR | wxFULLSCREEN_NOSTATUSBAR |
                                             wxFULLSCREEN_NOBORDER | wxFULLSCREEN_NOCAPTION);
    UpdateMenus();
}

void oxFrame::OnViewToolBar(wxCommandEvent&)
{
    AppSettings& settings = GetAppSettings();
    settings.bToolBar = !settings.bToolBar;
    // Turning the setting off, or toggling a bar that already exists, flips the pane's shown
    // state; a bar not yet made is made.
    if (!settings.bToolBar || m_pToolBar) {
        wxAuiPaneInfo& pane = m_mgr.GetPane(m_pToolBar);
        if (pane.IsOk())
            pane.Show(!pane.IsShown());
    } else {
        MakeToolBar();
    }
    m_mgr.Update();
    UpdateMenus();
}

wxWindow* oxFrame::FocusAfterModalWindows(wxWindow* hadFocus) const
{
    // Focus goes back to where it was when that was a shown side view or a window inside one.
    // Anywhere else, it goes to the active hex view, which may be null.
    for (const SideView& side : m_sideViews) {
        wxWindow* window = side.view->GetWindow();
        if (hadFocus && window && window->IsShownOnScreen() &&
            (hadFocus == window || window->IsDescendant(hadFocus)))
            return hadFocus;
    }
    return m_pActiveHexWnd;
}

void oxFrame::OnSetFocus(wxFocusEvent& event)
{
    if (m_pActiveHexWnd)
        m_pActiveHexWnd->SetFocus();
    else
        event.Skip();
}

void oxFrame::OnMenuOpen(wxMenuEvent&)
{
    // Check marks come from UpdateMenus alone; the toolkit's update pass is not wanted.
}

void oxFrame::OnMoveOrSize(wxEvent& event)
{
    // Only the normal rectangle is kept, and only after the first placement, so a maximised,
    // full-screen or iconized size is never stored as the normal one.
    if (m_bPlacementApplied && !IsMaximized() && !IsFullScreen() && !IsIconized())
        m_normalRect = GetRect();
    event.Skip();
}

bool oxFrame::Show(bool show)
{
    // The placement is applied on the first show only; a hide, and any later show, go straight to
    // the base class.
    if (!show || m_bPlacementApplied)
        return wxFrame::Show(show);
    WindowPlacement placement;
    const bool stored = ParsePlacement(m_placementText, placement);
    // Inside the work area: a window larger than the screen cannot be moved back, and one
    // placed on another screen's layout may be out of sight.
    if (stored) {
        const wxRect saved(placement.left, placement.top, placement.width, placement.height);
        const wxRect rect = FitInArea(saved, WorkAreaAround(saved));
        SetSize(rect);
        // A window manager would place the window itself; a maximised one keeps it there.
        if (!placement.maximized)
            SetUserPosition(*this, [this, rect] {
                // As large as the frame grew, with the window manager's frame around it, known
                // only now.
                const wxRect fitted =
                    FitInArea(wxRect(rect.GetPosition(), GetSize()), WorkAreaAround(rect));
                if (fitted.GetSize() != GetSize())
                    SetSize(fitted.GetSize());
                return fitted.GetPosition();
            });
    } else {
        // The layout may have raised the least width above the opening size. The toolkit
        // widens a window to its least size only when a size is set; unwidened, its first show
        // under a window manager asks for no size, and GTK falls back on its least one: the
        // least width and the menu bar's height.
        wxSize size = GetSize();
        // Example: at 600x500 with a least size of 720x300, the frame becomes 720x500, then no
        // larger than the display's client area.
        size.IncTo(GetMinSize());
        size.DecTo(wxDisplay(this).GetClientArea().GetSize());
        SetSize(size);
    }
    // Recorded before the show, so WriteSettings has a normal rectangle even if the window is
    // never moved or resized.
    m_normalRect = GetRect();
    m_bPlacementApplied = true;
    AllocateBeforeFirstShow(*this);
    const bool shown = wxFrame::Show(show);
    // Maximised only after the show, so the size set above stays the normal rectangle.
    if (stored && placement.maximized)
        Maximize();
    return shown;
}

unsigned long oxFrame::GetNativeWindowId() const
{
    // The hand-over's "HWND" answer carries this number, formatted in hexadecimal.
    return X11WindowId(*this);
}

void oxFrame::OnQuit(wxCommandEvent&)
{
    // With false, OnClose may veto, so modified documents are asked about.
    Close(false);
}

void oxFrame::OnClose(wxCloseEvent& event)
{
    // A pipe run's loop is still on the stack below this handler.
    if (event.CanVeto() && m_pSpawnHandler && m_pSpawnHandler->IsRunning()) {
        event.Veto();
        return;
    }
    if (event.CanVeto() && !ConfirmClosing(GetHexWnds())) {
        event.Veto();
        return;
    }
    // Its boxes hand their last texts to the histories that the settings then write.
    DeleteSpecialOutputDialog();
    WriteSettings();
    // Cleared before Destroy, so nothing in the closing frame still names a view.
    SetActiveHexWnd(nullptr);
    Destroy();
}

void oxFrame::WriteSettings()
{
    std::unique_ptr<wxFileConfig> config = OpenSettingsFile(m_settingsPath);
    // In full screen, or before any show, the stored placement is not written over.
    if (!GetAppSettings().bFullScreen && m_bPlacementApplied) {
        WindowPlacement placement;
        placement.left = m_normalRect.x;
        placement.top = m_normalRect.y;
        placement.width = m_normalRect.width;
        placement.height = m_normalRect.height;
        placement.maximized = IsMaximized();
        config->Write("WindowPlacement", FormatPlacement(placement));
    }
    if (m_pActiveHexWnd)
        LastUsedViewSettings() = m_pActiveHexWnd->State().GetSettings();
    LastUsedViewSettings().Save(*config);
    GetAppSettings().Save(*config);
    config->Write("Perspective", m_mgr.SavePerspective());
    // Writes the file now rather than when the config object is destroyed.
    config->Flush();
}
