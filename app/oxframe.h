// The main window: the hex views (one in the centre pane, or two and more as tabs), the
// docking layout, the tool bar, the settings file (read when the frame is built, written when
// it closes), the active view and the broadcast of its changes, the openings asked for on a
// command line or by a drop, and the server of the single-instance hand-over.
#pragma once

#include <memory>
#include <vector>

#include <wx/aui/aui.h>
#include <wx/frame.h>

#include "hexview/hexwndowner.h"

class HexDoc;
class HexWnd;
class ipcServer;
class wxAuiNotebook;
class wxAuiNotebookEvent;
class wxToolBar;

class oxFrame : public wxFrame, public HexWndOwner {
public:
    // Reads the settings, opens what `commandLine` (program path first) asks for, or a new
    // document when it asks for nothing, and with `startServer` serves the hand-over on
    // `ipcService`.
    oxFrame(bool startServer, const wxString& commandLine, const wxString& ipcService);
    ~oxFrame() override;

    // Takes ownership of a view whose source was just opened, or deletes it when the open
    // failed; places it and makes it active.
    void AddHexWnd(HexWnd* view);
    void SetActiveHexWnd(HexWnd* view);
    HexWnd* GetActiveHexWnd() const { return m_pActiveHexWnd; }
    // Every view the frame holds, in tab order.
    std::vector<HexWnd*> GetHexWnds();

    void UpdateViews(HexWnd* view, int changeFlags) override;
    void DocumentsClosing(HexWnd* view, const std::vector<HexDoc*>& docs) override;
    void UpdateMenus();

    // `workingFolder`, when not empty, becomes the process's current folder first.
    void ProcessCommandLine(const wxString& commandLine, const wxString& workingFolder);
    void OpenPath(const wxString& path, bool readOnly);
    virtual bool OpenFiles(int x, int y, const wxArrayString& names);
    // A second start's command line, after its conversation ended.
    void TakeHandedOverCommandLine(const wxString& commandLine, const wxString& workingFolder);

    void MakeToolBar();
    // Applies the stored placement before the first showing.
    bool Show(bool show = true) override;

    // The window system's id of the frame's window; 0 when it has none.
    unsigned long GetNativeWindowId() const;

    // Handlers, public so that tests can run them as the menus would.
    void OnClose(wxCloseEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnCloseTab(wxCommandEvent& event);
    void OnFullScreen(wxCommandEvent& event);
    void OnViewToolBar(wxCommandEvent& event);

    wxAuiNotebook* GetNotebook() const { return m_pNotebook; }
    wxAuiManager& GetDockingManager() { return m_mgr; }

private:
    class oxDropTarget;

    void InstallDropTarget();
    void BuildMenuBar();
    void PlacePendingViews();
    void RestoreLayout(const wxString& perspective);
    // Makes `window` the one window of the centre pane "HexWnd".
    void SetCentreWindow(wxWindow* window);
    // A new view over a file, device or process; null when nothing opened.
    void OpenFileAfterProbe(const wxString& path, bool readOnly);
    void OpenNamedPath(const wxString& path, bool readOnly);
    void OpenProcessById(int processId, const wxString& name);
    // Asks about unsaved changes in the documents of `views`; false when the user keeps them
    // open (Cancel, or a save that did not succeed).
    bool ConfirmClosing(const std::vector<HexWnd*>& views);
    // After a page left the notebook: a single page goes back to the centre pane, and the
    // active view is taken from the notebook again.
    void AfterPageDeleted();
    void WriteSettings();

    void OnPageClose(wxAuiNotebookEvent& event);
    void OnPageClosed(wxAuiNotebookEvent& event);
    void OnPageChanged(wxAuiNotebookEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnMenuOpen(wxMenuEvent& event);
    void OnMoveOrSize(wxEvent& event);

    wxToolBar* m_pToolBar = nullptr;
    wxAuiNotebook* m_pNotebook = nullptr;
    std::vector<HexWnd*> m_pendingViews;
    bool m_bLayoutBuilt = false;
    std::unique_ptr<ipcServer> m_pServer;
    wxString m_settingsPath;
    wxString m_placementText;
    bool m_bPlacementApplied = false;
    // The last rectangle the window had while neither maximised nor in full screen.
    wxRect m_normalRect;
    wxAuiManager m_mgr;
    HexWnd* m_pActiveHexWnd = nullptr;
};
