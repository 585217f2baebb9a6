// The frame's side views: docking them, passing the active view's changes on, the toggles of
// "Tool Windows" and the panes the user closes.
#include "app/oxframe.h"

#include <wx/app.h>

#include "app/oxstatusbar.h"
#include "app/spawnhandler.h"
#include "dialogs/stringcollectdialog.h"
#include "hexview/changeflags.h"
#include "models/dockcolumns.h"
#include "settings/settingsfile.h"
#include "views/dataview.h"
#include "views/disasmview.h"
#include "views/dochistoryview.h"
#include "views/doclist.h"
#include "views/exportview.h"
#include "views/fatview.h"
#include "views/filemap.h"
#include "views/numberview.h"
#include "views/stringview.h"
#include "views/structureview.h"

void oxFrame::CreateSideViews()
{
    AppSettings& settings = GetAppSettings();
    if (settings.bFileMap) {
        m_pFileMap = new FileMap(this);
        AddView(m_pFileMap, &AppSettings::bFileMap);
    }
    if (settings.bNumberView) {
        m_pNumberView = new NumberView(this);
        AddView(m_pNumberView, &AppSettings::bNumberView);
    }
    if (settings.bStringView) {
        m_pStringView = new StringView(this);
        AddView(m_pStringView, &AppSettings::bStringView);
    }
    if (settings.bStructureView) {
        m_pStructureView = new StructureView(this, GetStructuresFilePath());
        AddView(m_pStructureView, &AppSettings::bStructureView);
    }
    if (settings.bDocList) {
        m_pDocList = new DocList(this);
        AddView(m_pDocList, &AppSettings::bDocList);
    }
    if (settings.bDisasmView) {
        m_pDisasmView = new DisasmView(this);
        AddView(m_pDisasmView, &AppSettings::bDisasmView);
    }
    m_pHistoryView = new DocHistoryView(this);
    AddView(m_pHistoryView, nullptr);
    if (settings.bFatView) {
        m_pFatView = new FatView(this);
        AddView(m_pFatView, &AppSettings::bFatView);
    }
    if (settings.bExportView) {
        m_pExportView = new ExportView(this);
        AddView(m_pExportView, &AppSettings::bExportView);
    }
}

void oxFrame::AddView(DataView* view, ViewFlag flag)
{
    wxWindow* window = view->GetWindow();
    const wxString title = view->GetTitle();
    m_mgr.AddPane(window, wxAuiPaneInfo()
                              .Name(title)
                              .Caption(title)
                              .Direction(view->GetDefaultDirection())
                              .Layer(view->GetDefaultDirection() == DataView::kRight ? 1 : 0)
                              .BestSize(window->GetSize())
                              .MinSize(view->GetPaneContentSize()));
    m_sideViews.push_back({view, flag});
    ArrangeSidePanes();
    if (m_pActiveHexWnd)
        view->Invalidate(m_pActiveHexWnd, -1);
}

void oxFrame::TogglePane(DataView* view, ViewFlag flag)
{
    AppSettings& settings = GetAppSettings();
    const bool shown = !(settings.*flag);
    settings.*flag = shown;
    wxAuiPaneInfo& pane = m_mgr.GetPane(view->GetWindow());
    if (!pane.IsOk()) {
        AddView(view, flag);
    } else {
        pane.Show(shown);
        // While hidden it heard of no change.
        if (shown)
            view->Invalidate(m_pActiveHexWnd, CF_ALL);
        else
            view->Hidden();
    }
    ArrangeSidePanes();
    m_mgr.Update();
    UpdateMenus();
}

bool oxFrame::ArrangeSidePanes()
{
    wxAuiDockArt* art = m_mgr.GetArtProvider();
    const int sash = art->GetMetric(wxAUI_DOCKART_SASH_SIZE);
    const int frame = art->GetMetric(wxAUI_DOCKART_CAPTION_SIZE) +
                      2 * art->GetMetric(wxAUI_DOCKART_PANE_BORDER_SIZE) + sash;
    // A view that names no least height keeps a few lines of text: the toolkit's controls
    // complain below that.
    const int floor = FromDIP(40);
    std::vector<wxAuiPaneInfo*> panes;
    std::vector<wxSize> least, content;
    std::vector<ColumnPaneHeights> heights;
    for (const SideView& side : m_sideViews) {
        wxAuiPaneInfo& pane = m_mgr.GetPane(side.view->GetWindow());
        if (!pane.IsOk() || !pane.IsShown() || !pane.IsDocked() ||
            pane.dock_direction != wxAUI_DOCK_RIGHT)
            continue;
        wxSize paneLeast = side.view->GetPaneLeastSize();
        if (paneLeast.y < 0)
            paneLeast = wxSize(1, floor);
        wxSize paneContent = side.view->GetPaneContentSize();
        paneContent.IncTo(paneLeast);
        panes.push_back(&pane);
        least.push_back(paneLeast);
        content.push_back(paneContent);
        heights.push_back({paneLeast.y + frame, paneContent.y + frame});
    }
    if (panes.empty())
        return false;
    // A right dock runs between the top and bottom docks of its layer and the layers outside
    // it (by default a layer out from the region list: from the tool bar to the frame's
    // bottom).
    int height = GetClientSize().y;
    wxAuiPaneInfoArray& all = m_mgr.GetAllPanes();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].IsShown() && all[i].IsDocked() && all[i].dock_layer >= panes[0]->dock_layer &&
            (all[i].dock_direction == wxAUI_DOCK_TOP || all[i].dock_direction == wxAUI_DOCK_BOTTOM))
            height -= all[i].rect.height + sash;
    // In a frame too small for one of the panes (one that the toolkit sizes for a moment while
    // it is moved or built) nothing can be placed better: the next size places them again.
    for (const ColumnPaneHeights& pane : heights)
        if (pane.least > height)
            return false;
    const ColumnPlacement placement = PlaceInColumns(height, heights);
    bool changed = false;
    for (size_t i = 0; i < panes.size(); ++i) {
        const wxSize min = placement.content[i] ? content[i] : least[i];
        if (panes[i]->dock_row != placement.column[i] || panes[i]->min_size != min) {
            panes[i]->Row(placement.column[i]).MinSize(min);
            changed = true;
        }
    }
    return changed;
}

void oxFrame::OnSize(wxSizeEvent& event)
{
    // The docking manager has laid the frame out for its new size.
    if (ArrangeSidePanes())
        m_mgr.Update();
    event.Skip();
}

std::vector<DataView*> oxFrame::GetSideViews() const
{
    std::vector<DataView*> views;
    for (const SideView& side : m_sideViews)
        views.push_back(side.view);
    return views;
}

void oxFrame::OnPaneClose(wxAuiManagerEvent& event)
{
    const wxAuiPaneInfo* pane = event.GetPane();
    for (const SideView& side : m_sideViews)
        if (pane && pane->window == side.view->GetWindow()) {
            if (side.flag)
                GetAppSettings().*side.flag = false;
            side.view->Hidden();
        }
    UpdateMenus();
}

void oxFrame::UpdateViews(HexWnd* view, int changeFlags)
{
    // The side views and the status bar show the active view alone: a change in a view behind
    // another tab must not make them follow a view that can close without the frame telling
    // them.
    if (view != m_pActiveHexWnd)
        return;
    for (const SideView& side : m_sideViews)
        if (side.view->GetWindow()->IsShown())
            side.view->Invalidate(view, changeFlags);
    // The views catch up at idle time, which the toolkit starts only after its own events: a
    // change made after a dialog closed, or from a timer, would wait for the next one.
    wxWakeUpIdle();
    if (m_pStatusBar)
        m_pStatusBar->UpdateStatus(view, changeFlags);
}

void oxFrame::DocumentsClosing(HexWnd* view, const std::vector<HexDoc*>& docs)
{
    for (const SideView& side : m_sideViews)
        side.view->DocumentsClosing(view, docs);
    if (m_pSpawnHandler)
        m_pSpawnHandler->DocumentsClosing(docs);
    for (wxWindow* child : GetChildren())
        if (auto* collector = dynamic_cast<StringCollectDialog*>(child))
            collector->DocumentsClosing(docs);
}

void oxFrame::HexWndClosing(HexWnd* view)
{
    for (const SideView& side : m_sideViews)
        side.view->ForgetHexWnd(view);
}

void oxFrame::OnViewFileMap(wxCommandEvent&)
{
    if (!m_pFileMap)
        m_pFileMap = new FileMap(this);
    TogglePane(m_pFileMap, &AppSettings::bFileMap);
}

void oxFrame::OnViewDisasmView(wxCommandEvent&)
{
    if (!m_pDisasmView)
        m_pDisasmView = new DisasmView(this);
    TogglePane(m_pDisasmView, &AppSettings::bDisasmView);
}

void oxFrame::OnViewExportView(wxCommandEvent&)
{
    if (!m_pExportView)
        m_pExportView = new ExportView(this);
    TogglePane(m_pExportView, &AppSettings::bExportView);
}

void oxFrame::OnViewStructureView(wxCommandEvent&)
{
    if (!m_pStructureView)
        m_pStructureView = new StructureView(this, GetStructuresFilePath());
    TogglePane(m_pStructureView, &AppSettings::bStructureView);
}

void oxFrame::OnViewDocList(wxCommandEvent&)
{
    if (!m_pDocList)
        m_pDocList = new DocList(this);
    TogglePane(m_pDocList, &AppSettings::bDocList);
}

void oxFrame::OnViewNumberView(wxCommandEvent&)
{
    if (!m_pNumberView)
        m_pNumberView = new NumberView(this);
    TogglePane(m_pNumberView, &AppSettings::bNumberView);
}

void oxFrame::OnViewStringView(wxCommandEvent&)
{
    if (!m_pStringView)
        m_pStringView = new StringView(this);
    TogglePane(m_pStringView, &AppSettings::bStringView);
}

void oxFrame::OnViewFatView(wxCommandEvent&)
{
    if (!m_pFatView)
        m_pFatView = new FatView(this);
    TogglePane(m_pFatView, &AppSettings::bFatView);
}
