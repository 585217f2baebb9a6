// The frame's side views: docking them, passing the active view's changes on, the toggles of
// "Tool Windows" and the panes the user closes.
#include "app/oxframe.h"

#include <wx/app.h>

#include "app/oxstatusbar.h"
#include "app/spawnhandler.h"
#include "dialogs/stringcollectdialog.h"
#include "hexview/changeflags.h"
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
                              .BestSize(window->GetSize()));
    m_sideViews.push_back({view, flag});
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
    m_mgr.Update();
    UpdateMenus();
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
