// The frame's side views: docking them, passing the active view's changes on, the toggles of
// "Tool Windows" and the panes the user closes.
#include "app/oxframe.h"

#include <algorithm>
#include <climits>
#include <set>

#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/display.h>
#include <wx/settings.h>

#include "app/oxstatusbar.h"
#include "app/spawnhandler.h"
#include "dialogs/stringcollectdialog.h"
#include "hexview/changeflags.h"
#include "hexview/hexwnd.h"
#include "hexview/layout.h"
#include "models/dockcolumns.h"
#include "models/formataddress.h"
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
#include "widgets/workarea_gui.h"

namespace {

// The hex view keeps room for this many lines at the frame's least height.
constexpr int kLeastLines = 8;

} // namespace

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
                              .MinSize(view->GetPaneContentSize())
                              .Show(IsSideViewOn({view, flag})));
    m_sideViews.push_back({view, flag});
    if (m_pActiveHexWnd)
        view->Invalidate(m_pActiveHexWnd, -1);
}

void oxFrame::TogglePane(DataView* view, ViewFlag flag)
{
    AppSettings& settings = GetAppSettings();
    const bool on = !(settings.*flag);
    settings.*flag = on;
    if (!m_mgr.GetPane(view->GetWindow()).IsOk())
        AddView(view, flag);
    ArrangeSidePanes(on ? view : nullptr);
    m_mgr.Update();
    if (on)
        KeepInsideWorkArea(*this);
    UpdateMenus();
}

bool oxFrame::IsSideViewOn(const SideView& side) const
{
    return side.flag ? GetAppSettings().*side.flag : true;
}

wxSize oxFrame::HexViewLeastSize(int* wholeLinesWidth)
{
    const HexWnd* view = m_pActiveHexWnd;
    if (!view)
        view = dynamic_cast<const HexWnd*>(m_mgr.GetPane("HexWnd").window);
    *wholeLinesWidth = 0;
    if (!view)
        return wxSize(0, 0);
    // Lines of up to kLeastLineBytes bytes are shown whole, and a view that fits its lines to
    // its width gets that many; longer lines scroll sideways.
    auto geometryOf = [&](const ViewSettings& settings) {
        PaneArray panes;
        return LayoutPanes(panes, settings, view->GetFontState().GetGeometry(),
                           FormatAddress(settings, view->GetDocStart(), 0, nullptr, 0));
    };
    ViewSettings settings = view->State().GetSettings();
    // The ruler's rows come from the real lines.
    const PaneGeometry whole = geometryOf(settings);
    const int rulerHeight = whole.rulerHeight;
    if (settings.bAdjustLineBytes || settings.iLineBytes > kLeastLineBytes)
        settings.iLineBytes = kLeastLineBytes;
    const PaneGeometry geometry = geometryOf(settings);
    // Its scroll bars may come and go.
    const wxSize frame = view->GetSize() - view->GetClientSize();
    wxSize least(
        geometry.lineWidth +
            std::max(frame.x, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, view)),
        kLeastLines * geometry.lineHeight + rulerHeight +
            std::max(frame.y, wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, view)));
    if (m_pNotebook->IsShown())
        least.y += m_pNotebook->GetTabCtrlHeight();
    *wholeLinesWidth = std::max(least.x, least.x - geometry.lineWidth + whole.lineWidth);
    return least;
}

wxSize oxFrame::WorkAreaClientSize() const
{
    return wxDisplay(this).GetClientArea().GetSize() - (GetSize() - GetClientSize());
}

bool oxFrame::ArrangeSidePanes(const DataView* chosen)
{
    // A side view is on screen exactly when it is on.
    bool changed = false;
    for (const SideView& side : m_sideViews) {
        wxAuiPaneInfo& pane = m_mgr.GetPane(side.view->GetWindow());
        const bool on = IsSideViewOn(side);
        if (!pane.IsOk() || pane.IsShown() == on)
            continue;
        pane.Show(on);
        // While hidden it heard of no change.
        if (on)
            side.view->Invalidate(m_pActiveHexWnd, CF_ALL);
        else
            side.view->Hidden();
        changed = true;
    }

    wxAuiDockArt* art = m_mgr.GetArtProvider();
    const int sash = art->GetMetric(wxAUI_DOCKART_SASH_SIZE);
    const int border = 2 * art->GetMetric(wxAUI_DOCKART_PANE_BORDER_SIZE);
    const int frameHeight = art->GetMetric(wxAUI_DOCKART_CAPTION_SIZE) + border + sash;
    const int frameWidth = border + sash;
    // A view that names no least size keeps a few lines of text and a scroll bar: the
    // toolkit's controls complain below that.
    const wxSize floor = FromDIP(wxSize(120, 60));
    auto leastSize = [&](const DataView* view) {
        wxSize least = view->GetPaneLeastSize();
        least.IncTo(floor);
        return least;
    };
    struct RightPane {
        const SideView* side;
        wxAuiPaneInfo* pane;
        SidePaneSizes size;
    };
    std::vector<RightPane> right;
    int layer = 0;
    for (const SideView& side : m_sideViews) {
        wxAuiPaneInfo& pane = m_mgr.GetPane(side.view->GetWindow());
        if (!pane.IsOk() || !pane.IsShown() || !pane.IsDocked() ||
            pane.dock_direction != wxAUI_DOCK_RIGHT)
            continue;
        const wxSize least = leastSize(side.view);
        wxSize content = side.view->GetPaneContentSize();
        content.IncTo(least);
        right.push_back({&side, &pane,
                         {least.x + frameWidth, least.y + frameHeight, content.x + frameWidth,
                          content.y + frameHeight}});
        layer = pane.dock_layer;
    }

    // The right docks run between the top and bottom docks of their layer and the layers
    // outside it, and share the width with the hex view and the other side docks; the hex
    // view lies between all the docks. Heights at their least and as they are now.
    int wholeLinesWidth = 0;
    const wxSize hex = HexViewLeastSize(&wholeLinesWidth);
    // Summed wide: a pane's saved best width may be anything the settings file held.
    long long beside = hex.x + sash;
    int aroundHex = 0, aroundRight = 0, aroundRightNow = 0;
    // The side views above and below the hex view, which give way to its lines.
    struct SqueezableDock {
        wxAuiPaneInfo* pane;
        int leastHeight;
    };
    std::vector<SqueezableDock> squeezable;
    const wxAuiPaneInfoArray& all = m_mgr.GetAllPanes();
    for (size_t i = 0; i < all.size(); ++i) {
        wxAuiPaneInfo& pane = all[i];
        if (!pane.IsShown() || !pane.IsDocked() || pane.dock_direction == wxAUI_DOCK_CENTER)
            continue;
        if (pane.dock_direction == wxAUI_DOCK_LEFT ||
            (pane.dock_direction == wxAUI_DOCK_RIGHT && pane.dock_layer != layer))
            beside += (long long)std::max(pane.rect.width, pane.best_size.x) + frameWidth;
        if (pane.dock_direction != wxAUI_DOCK_TOP && pane.dock_direction != wxAUI_DOCK_BOTTOM)
            continue;
        const int now = std::max(pane.rect.height, pane.best_size.y) + sash;
        int least = now;
        for (const SideView& side : m_sideViews)
            if (side.view->GetWindow() == pane.window) {
                // Its dock may give way down to that, not only to its content's height.
                const wxSize paneLeast = leastSize(side.view);
                if (pane.min_size != paneLeast) {
                    pane.MinSize(paneLeast);
                    changed = true;
                }
                // The dock's caption and borders as laid out, once it is.
                const int dock = m_mgr.GetDockSize(pane.dock_direction, pane.dock_layer,
                                                   pane.dock_row);
                const int shown = pane.window->GetSize().y;
                least = paneLeast.y + (dock > shown && shown > 0 ? dock - shown + sash
                                                                   : frameHeight);
                squeezable.push_back({&pane, paneLeast.y});
            }
        aroundHex += least;
        if (pane.dock_layer >= layer) {
            aroundRight += least;
            aroundRightNow += now;
        }
    }

    const wxSize work = WorkAreaClientSize();
    bool turnedOff = false;
    if (!right.empty()) {
        // Views that find no room even in a frame as large as the work area give way: the
        // one just chosen last, then the history, which has no toggle.
        std::vector<const RightPane*> byPriority;
        for (const RightPane& pane : right)
            byPriority.push_back(&pane);
        std::stable_partition(byPriority.begin(), byPriority.end(), [&](const RightPane* pane) {
            return pane->side->view == chosen;
        });
        std::stable_partition(byPriority.begin() + (chosen ? 1 : 0), byPriority.end(),
                              [](const RightPane* pane) { return !pane->side->flag; });
        std::vector<SidePaneSizes> sizes;
        for (const RightPane* pane : byPriority)
            sizes.push_back(pane->size);
        const SideDockPlan room =
            PlanSideDock(int(std::clamp<long long>(work.x - beside, INT_MIN / 2, INT_MAX / 2)),
                         work.y - aroundRight, sizes);
        std::set<const SideView*> givingWay;
        for (size_t i = 0; i < byPriority.size(); ++i)
            if (!room.shown[i])
                givingWay.insert(byPriority[i]->side);
        for (const SideView* side : givingWay) {
            if (side->flag)
                GetAppSettings().*side->flag = false;
            m_mgr.GetPane(side->view->GetWindow()).Hide();
            side->view->Hidden();
            turnedOff = changed = true;
        }
        right.erase(std::remove_if(right.begin(), right.end(),
                                   [&](const RightPane& pane) {
                                       return givingWay.count(pane.side) != 0;
                                   }),
                    right.end());
    }
    std::vector<SidePaneSizes> sizes;
    int tallest = 0;
    for (const RightPane& pane : right) {
        sizes.push_back(pane.size);
        tallest = std::max(tallest, pane.size.leastHeight);
    }

    // The least client size: the hex view with its least lines, the other docks at their
    // least, and the right docks at the least height at which the work area's width has
    // room for their columns.
    wxSize least(int(std::min<long long>(beside, work.x)), hex.y + aroundHex);
    int dockHeight = std::max(least.y - aroundRight, tallest);
    int dockWidth = SideDockLeastWidth(dockHeight, sizes);
    while (beside + dockWidth > work.x && dockHeight + aroundRight < work.y)
        dockWidth = SideDockLeastWidth(++dockHeight, sizes);
    least.x = int(std::min<long long>(beside + dockWidth, work.x));
    least.y = std::max(least.y, dockHeight + aroundRight);
    least.DecTo(work);
    if (GetMinClientSize() != least)
        SetMinClientSize(least);

    // Where the hex view has less than its least height (the frame was made lower, or a
    // dock higher), the docks above and below it give way down to their least heights.
    wxSize client = GetClientSize();
    const wxWindow* centre = m_mgr.GetPane("HexWnd").window;
    int excess = centre ? hex.y - centre->GetSize().y - std::max(0, least.y - client.y) : 0;
    client.IncTo(least);
    for (const SqueezableDock& dock : squeezable) {
        const wxAuiPaneInfo& pane = *dock.pane;
        const int size = m_mgr.GetDockSize(pane.dock_direction, pane.dock_layer, pane.dock_row);
        const int give = std::min(excess, pane.window->GetSize().y - dock.leastHeight);
        if (size < 0 || give <= 0)
            continue;
        m_mgr.SetDockSize(pane.dock_direction, pane.dock_layer, pane.dock_row, size - give);
        excess -= give;
        changed = true;
    }

    if (turnedOff)
        UpdateMenus();
    if (right.empty())
        return changed;
    // A frame of the least size or more has room for every pane at the right; at heights
    // other than the least, their columns may need more width than there is, and they keep
    // those of the least height then.
    // Room beyond that goes to the hex view's lines first.
    const int width = int(std::max<long long>(
        {client.x - beside - (wholeLinesWidth - hex.x), (long long)dockWidth,
         (long long)SideDockLeastWidth(client.y - aroundRightNow, sizes)}));
    SideDockPlan plan = PlanSideDock(width, client.y - aroundRightNow, sizes);
    if (std::find(plan.shown.begin(), plan.shown.end(), false) != plan.shown.end())
        plan = PlanSideDock(width, dockHeight, sizes);
    for (size_t i = 0; i < right.size(); ++i) {
        wxAuiPaneInfo& pane = *right[i].pane;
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
