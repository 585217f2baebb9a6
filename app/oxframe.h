// The main window: the hex views (one in the centre pane, or two and more as tabs), the
// docking layout, the tool bar, the settings file (read when the frame is built, written when
// it closes), the active view and the broadcast of its changes, the openings asked for on a
// command line or by a drop, and the server of the single-instance hand-over.
#pragma once

#include <memory>
#include <vector>

#include <wx/accel.h>
#include <wx/aui/aui.h>
#include <wx/frame.h>

#include "hexview/clipboardmanager.h"
#include "hexview/hexwndowner.h"
#include "platform/sysblock.h"
#include "settings/appsettings.h"
#include "widgets/dockingmanager_gui.h"

class DataView;
class DisasmView;
class DocHistoryView;
class DocList;
class FocusReturn;
class ExportView;
class FatView;
class FileMap;
class HexDoc;
class HexWnd;
class NumberView;
class StringView;
class ipcServer;
class oxPipeOutDialog;
class oxStatusBar;
class SpawnHandler;
struct ChildExit;
class StructureView;
class wxAuiNotebook;
class wxAuiNotebookEvent;
class wxMenu;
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
    void HexWndClosing(HexWnd* view) override;
    void UpdateMenus();
    // Prints how the command of a pipe run ended on the debug console.
    void ReportChildExit(const ChildExit& exit);

    // The AppSettings flag that says whether a side view is shown.
    using ViewFlag = bool AppSettings::*;
    // Docks a side view on its side, named and captioned by its title; it then follows the
    // active view. The caller updates the docking manager.
    void AddView(DataView* view, ViewFlag flag);
    // Inverts the view's flag and shows or hides its pane by it, docking it on first use.
    void TogglePane(DataView* view, ViewFlag flag);
    // The docked side views, in docking order.
    std::vector<DataView*> GetSideViews() const;
    FileMap* GetFileMap() const { return m_pFileMap; }
    DisasmView* GetDisasmView() const { return m_pDisasmView; }
    ExportView* GetExportView() const { return m_pExportView; }
    StructureView* GetStructureView() const { return m_pStructureView; }
    NumberView* GetNumberView() const { return m_pNumberView; }
    StringView* GetStringView() const { return m_pStringView; }
    DocList* GetDocList() const { return m_pDocList; }
    DocHistoryView* GetHistoryView() const { return m_pHistoryView; }
    FatView* GetFatView() const { return m_pFatView; }

    // `workingFolder`, when not empty, becomes the process's current folder first.
    void ProcessCommandLine(const wxString& commandLine, const wxString& workingFolder);
    void OpenPath(const wxString& path, bool readOnly);
    virtual bool OpenFiles(int x, int y, const wxArrayString& names);
    // A second start's command line, after its conversation ended.
    void TakeHandedOverCommandLine(const wxString& commandLine, const wxString& workingFolder);

    void MakeToolBar();
    // The status bar, showing the active view; it installs itself in the frame.
    void MakeStatusBar();
    // Null while the frame has none.
    oxStatusBar* GetOxStatusBar() const { return m_pStatusBar; }
    // Applies the stored placement before the first showing.
    bool Show(bool show = true) override;

    // The window system's id of the frame's window; 0 when it has none.
    unsigned long GetNativeWindowId() const;

    // The views copy, cut and paste through the frame's clipboard manager, which holds the
    // copies of every view of this frame.
    ClipboardManager* GetViewClipboard() override { return &m_clipboard; }

    // Compares two tabs' documents, or their selections, into "diffs.txt" in the current
    // folder; with more than two tabs the user picks them.
    void CompareBuffers() override;
    void SetHelpText(const wxString& text) override;
    // Asks for `count` (2) tabs to compare; `indexes` holds them in tab order. False when the
    // user chose none.
    bool ChooseCompareDocs(int count, int* indexes);

    // Where "Open Drive" looks for the drives: the system's own unless a test names fixtures.
    void SetDriveRoots(const SysBlockRoots& roots) { m_driveRoots = roots; }

    // The menu item whose accelerator is the key of `event`; wxID_NONE when none is.
    int FindAcceleratorCommand(const wxKeyEvent& event) const;

    // Handlers, public so that tests can run them as the menus would, and virtual so that a
    // test can see which one a command reaches.
    virtual void OnClose(wxCloseEvent& event);
    virtual void OnQuit(wxCommandEvent& event);
    virtual void OnCloseTab(wxCommandEvent& event);
    virtual void OnFullScreen(wxCommandEvent& event);
    virtual void OnViewToolBar(wxCommandEvent& event);
    virtual void OnViewStatusBar(wxCommandEvent& event);
    virtual void OnSave(wxCommandEvent& event);
    virtual void OnOpenFile(wxCommandEvent& event);
    virtual void OnOpenDrive(wxCommandEvent& event);
    virtual void OnOpenProcess(wxCommandEvent& event);
    virtual void OnOpenForeignFile(wxCommandEvent& event);
    virtual void OnOpenSpecial(wxCommandEvent& event);
    virtual void OnOpenVectorMemory(wxCommandEvent& event);
    virtual void OnOpenTestFile(wxCommandEvent& event);
    virtual void OnNewFile(wxCommandEvent& event);
    virtual void OnSaveAs(wxCommandEvent& event);
    virtual void OnWriteSpecial(wxCommandEvent& event);
    virtual void OnToggleReadOnly(wxCommandEvent& event);
    virtual void OnProperties(wxCommandEvent& event);
    virtual void OnGotoAddress(wxCommandEvent& event);
    virtual void OnFind(wxCommandEvent& event);
    virtual void OnFindNext(wxCommandEvent& event);
    virtual void OnToggleInsertMode(wxCommandEvent& event);
    virtual void OnPastePrevious(wxCommandEvent& event);
    virtual void OnViewFileMap(wxCommandEvent& event);
    virtual void OnViewExportView(wxCommandEvent& event);
    virtual void OnViewFatView(wxCommandEvent& event);
    virtual void OnViewDisasmView(wxCommandEvent& event);
    virtual void OnCopyAs(wxCommandEvent& event);
    virtual void OnAbout(wxCommandEvent& event);
    virtual void OnViewStructureView(wxCommandEvent& event);
    virtual void OnViewDocList(wxCommandEvent& event);
    virtual void OnViewNumberView(wxCommandEvent& event);
    virtual void OnViewStringView(wxCommandEvent& event);
    virtual void OnZipRecovery(wxCommandEvent& event);
    virtual void OnCompressability(wxCommandEvent& event);
    virtual void OnSettings(wxCommandEvent& event);
    virtual void OnNextBinaryChar(wxCommandEvent& event);
    virtual void OnPrevBinaryChar(wxCommandEvent& event);
    virtual void OnSwapBytes2(wxCommandEvent& event);
    virtual void OnSwapBytes4(wxCommandEvent& event);
    virtual void OnFont(wxCommandEvent& event);
    // Hands a command the frame does not handle to the active view.
    virtual void OnForwardCommand(wxCommandEvent& event);

    virtual void OnHistogram(wxCommandEvent& event);
    virtual void OnCollectStrings(wxCommandEvent& event);

    wxAuiNotebook* GetNotebook() const { return m_pNotebook; }
    wxAuiManager& GetDockingManager() { return m_mgr; }

private:
    class oxDropTarget;

    void InstallDropTarget();
    void BuildMenuBar();
    void CollectAccelerators();
    void PlacePendingViews();
    void RestoreLayout(const wxString& perspective);
    // The side views the settings show, in their fixed order.
    void CreateSideViews();
    // The least line length the hex view shows whole at every frame size.
    static constexpr int kLeastLineBytes = 16;
    // The hex view's least size: its lines whole up to kLeastLineBytes bytes, and
    // kLeastLines of them; and the width that shows its lines whole.
    wxSize HexViewLeastSize(int* wholeLinesWidth);
    // The client size of this frame where it fills the work area of its display.
    wxSize WorkAreaClientSize() const;
    // Gives the frame's room to the hex view and the side views that are on, and makes the
    // side views that are on the ones on screen: the frame's least size holds the hex view's
    // least size and every side view that is on at its least size. Panes docked at the right
    // are spread over as many columns as their heights need and the width allows, each with
    // the height that shows its content where its column has room. Views at the right that
    // find no room even where the frame fills the work area are turned off, `chosen` (the
    // view just turned on) last. True when a pane changed; the caller updates the docking
    // manager.
    bool ArrangeSidePanes(const DataView* chosen = nullptr);
    void OnSize(wxSizeEvent& event);
    void OnPaneClose(wxAuiManagerEvent& event);
    // Makes `window` the one window of the centre pane "HexWnd".
    void SetCentreWindow(wxWindow* window);
    // A new view over a file, device or process; null when nothing opened.
    void OpenFileAfterProbe(const wxString& path, bool readOnly);
    void OpenNamedPath(const wxString& path, bool readOnly);
    void OpenProcessById(int processId, const wxString& name);
    // A handle that process `pid` holds open, in a new view.
    void OpenForeignHandle(int pid, int handle);
    // Replaces `old` by a view over `path` in the other access mode, in the same place.
    void ReopenInOtherMode(HexWnd* old, const wxString& path, bool readOnly);
    // The title, the status bar and the menus follow the active view (after its source
    // changed in place, too).
    void ShowActiveHexWnd();
    void DeleteSpecialOutputDialog();
    // "EOF" in the status bar and a beep after a step that found no binary character; a step
    // that found one clears the field.
    void ShowBinaryCharResult(int stepResult);
    void SwapSelection(int groupSize);
    // Asks about unsaved changes in the documents of `views`; false when the user keeps them
    // open (Cancel, or a save that did not succeed).
    bool ConfirmClosing(const std::vector<HexWnd*>& views);
    // After a page left the notebook: a single page goes back to the centre pane, and the
    // active view is taken from the notebook again.
    void AfterPageDeleted();
    void WriteSettings();
    // The window that takes the focus back once the modal windows are gone: the side view's
    // window that had it while that view is shown, else the active view.
    wxWindow* FocusAfterModalWindows(wxWindow* hadFocus) const;

    void OnPageClose(wxAuiNotebookEvent& event);
    void OnPageClosed(wxAuiNotebookEvent& event);
    void OnPageChanged(wxAuiNotebookEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnMenuOpen(wxMenuEvent& event);
    void OnMoveOrSize(wxEvent& event);
    // Menu accelerators pressed in a hex view, before the view's own key handling.
    void OnCharHook(wxKeyEvent& event);

    wxToolBar* m_pToolBar = nullptr;
    oxStatusBar* m_pStatusBar = nullptr;
    // "Tool Windows", the submenu of the side views' toggles.
    wxMenu* m_pToolWindowsMenu = nullptr;
    // The accelerators of the menu bar, in menu order, each key once.
    std::vector<wxAcceleratorEntry> m_accelerators;
    ClipboardManager m_clipboard;
    wxAuiNotebook* m_pNotebook = nullptr;
    std::vector<HexWnd*> m_pendingViews;
    bool m_bLayoutBuilt = false;
    std::unique_ptr<ipcServer> m_pServer;
    wxString m_settingsPath;
    wxString m_placementText;
    bool m_bPlacementApplied = false;
    // The last rectangle the window had while neither maximised nor in full screen.
    wxRect m_normalRect;
    DockingManager m_mgr;
    HexWnd* m_pActiveHexWnd = nullptr;
    SysBlockRoots m_driveRoots;
    struct SideView {
        DataView* view;
        ViewFlag flag; // none for a view that is always made
    };
    // The one rule of what is shown, which the menu's ticks, the layout and the start follow:
    // a side view is on screen when its setting says so; the history always.
    bool IsSideViewOn(const SideView& side) const;
    std::vector<SideView> m_sideViews;
    // Made on first use, destroyed with the frame's children.
    FileMap* m_pFileMap = nullptr;
    DisasmView* m_pDisasmView = nullptr;
    ExportView* m_pExportView = nullptr;
    StructureView* m_pStructureView = nullptr;
    NumberView* m_pNumberView = nullptr;
    StringView* m_pStringView = nullptr;
    DocList* m_pDocList = nullptr;
    // Made at every start; its pane has no toggle.
    DocHistoryView* m_pHistoryView = nullptr;
    FatView* m_pFatView = nullptr;
    // "Special Output", made on first use and kept so that its entries persist.
    oxPipeOutDialog* m_pPipeOutDialog = nullptr;
    // Runs the commands of "Special Output"; made on first use.
    std::unique_ptr<SpawnHandler> m_pSpawnHandler;
    std::unique_ptr<FocusReturn> m_focusReturn;

    wxDECLARE_EVENT_TABLE();
};
