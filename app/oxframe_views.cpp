// The frame's side views: docking them, passing the active view's changes on, the toggles of
// "Tool Windows" and the panes the user closes.
#include "app/oxframe.h"

#include <algorithm>
#include <climits>

#include <wx/app.h>
#include <wx/settings.h>

#include "app/oxstatusbar.h"
#include "app/spawnhandler.h"
#include "dialogs/stringcollectdialog.h"
#include "hexview/changeflags.h"
#include "hexview/formataddress.h"
#include "hexview/hexwnd.h"
#include "hexview/layout.h"
#include "models/dockcolumns.h"
#include "settings/settingsfile.h"
#include "settings/viewsettings.h"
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

int oxFrame::HexViewWidth()
{
    const HexWnd* view = m_pActiveHexWnd;
    if (!view)
        view = dynamic_cast<const HexWnd*>(m_mgr.GetPane("HexWnd").window);
    if (!view)
        return 0;
    // A view that fits its lines to its width gets 16 bytes; one with longer lines keeps them.
    ViewSettings settings = view->GetSettings();
    if (settings.bAdjustLineBytes || settings.iLineBytes < kLeastLineBytes)
        settings.iLineBytes = kLeastLineBytes;
    PaneArray panes;
    const PaneGeometry geometry =
        LayoutPanes(panes, settings, view->GetFontState().GetGeometry(),
                    FormatAddress(settings, view->GetDocStart(), 0, nullptr, 0));
    // Its vertical scroll bar may come and go.
    const int frame = std::max(view->GetSize().x - view->GetClientSize().x,
                               wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, view));
    return geometry.lineWidth + frame;
}

bool oxFrame::ArrangeSidePanes()
{
    wxAuiDockArt* art = m_mgr.GetArtProvider();
    const int sash = art->GetMetric(wxAUI_DOCKART_SASH_SIZE);
    const int border = 2 * art->GetMetric(wxAUI_DOCKART_PANE_BORDER_SIZE);
    const int frameHeight = art->GetMetric(wxAUI_DOCKART_CAPTION_SIZE) + border + sash;
    const int frameWidth = border + sash;
    // A view that names no least size keeps a few lines of text and a scroll bar: the
    // toolkit's controls complain below that.
    const wxSize floor = FromDIP(wxSize(120, 60));
    std::vector<wxAuiPaneInfo*> panes;
    std::vector<DataView*> views;
    std::vector<SidePaneSizes> sizes;
    int layer = 0;
    for (const SideView& side : m_sideViews) {
        wxAuiPaneInfo& pane = m_mgr.GetPane(side.view->GetWindow());
        if (!pane.IsOk() || !pane.IsDocked() || pane.dock_direction != wxAUI_DOCK_RIGHT)
            continue;
        // Views that are on but found no room are hidden, and come back when there is.
        const bool on = side.flag ? GetAppSettings().*side.flag : true;
        if (!pane.IsShown() && !(on && m_crowdedOut.count(side.view)))
            continue;
        wxSize least = side.view->GetPaneLeastSize();
        least.IncTo(floor);
        wxSize content = side.view->GetPaneContentSize();
        content.IncTo(least);
        panes.push_back(&pane);
        views.push_back(side.view);
        sizes.push_back({least.x + frameWidth, least.y + frameHeight, content.x + frameWidth,
                         content.y + frameHeight});
        layer = pane.dock_layer;
    }
    // The right docks run between the top and bottom docks of their layer and the layers
    // outside it, and share the width with the hex view and the other side docks.
    const wxSize client = GetClientSize();
    int height = client.y;
    // Summed wide: a pane's saved best width may be anything the settings file held.
    long long width = (long long)client.x - HexViewWidth() - sash;
    const wxAuiPaneInfoArray& all = m_mgr.GetAllPanes();
    for (size_t i = 0; i < all.size(); ++i) {
        const wxAuiPaneInfo& pane = all[i];
        if (!pane.IsShown() || !pane.IsDocked() || pane.dock_direction == wxAUI_DOCK_CENTER)
            continue;
        if ((pane.dock_direction == wxAUI_DOCK_TOP || pane.dock_direction == wxAUI_DOCK_BOTTOM) &&
            pane.dock_layer >= layer)
            height -= pane.rect.height + sash;
        if (pane.dock_direction == wxAUI_DOCK_LEFT ||
            (pane.dock_direction == wxAUI_DOCK_RIGHT && pane.dock_layer != layer))
            width -= (long long)std::max(pane.rect.width, pane.best_size.x) + frameWidth;
    }
    width = std::clamp<long long>(width, INT_MIN / 2, client.x);
    // The frame never gets narrower than the hex view and the other docks need.
    const int leastWidth = int(client.x - width);
    if (GetMinClientSize().x != leastWidth)
        SetMinClientSize(wxSize(leastWidth, wxDefaultCoord));
    if (panes.empty())
        return false;
    const SideDockPlan plan = PlanSideDock(int(width), height, sizes);
    bool changed = false;
    for (size_t i = 0; i < panes.size(); ++i) {
        wxAuiPaneInfo& pane = *panes[i];
        if (!plan.shown[i]) {
            if (pane.IsShown()) {
                pane.Hide();
                views[i]->Hidden();
                changed = true;
            }
            m_crowdedOut.insert(views[i]);
            continue;
        }
        if (!pane.IsShown()) {
            pane.Show();
            views[i]->Invalidate(m_pActiveHexWnd, CF_ALL);
            changed = true;
        }
        m_crowdedOut.erase(views[i]);
        const int column = plan.placement.column[i];
        const SidePaneSizes& size = sizes[i];
        const int paneWidth = plan.columnWidth[size_t(column)] - frameWidth;
        const wxSize min(size.leastWidth - frameWidth,
                         (plan.placement.content[i] ? size.contentHeight : size.leastHeight) -
                             frameHeight);
        if (pane.dock_row != column || pane.min_size != min || pane.best_size.x != paneWidth) {
            pane.Row(column).MinSize(min).BestSize(paneWidth, min.y);
            changed = true;
        }
    }
    // The docks keep the widths a sash drag gave them; these are the widths there is room for.
    for (size_t column = 0; column < plan.columnWidth.size(); ++column)
        m_mgr.SetDockSize(wxAUI_DOCK_RIGHT, layer, int(column),
                          plan.columnWidth[column] - sash);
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
