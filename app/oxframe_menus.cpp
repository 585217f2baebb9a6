// The frame's menu bar, its event table, the passing on of view commands to the active view,
// the menu accelerators pressed in a view, and the menu state.
#include "app/oxframe.h"

#include <memory>

#include <wx/menu.h>

#include "app/filechoosers.h"
#include "app/oxstatusbar.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/copyformatdialog.h"
#include "dialogs/fontdialog.h"
#include "dialogs/fontwidthdialog.h"
#include "dialogs/histogramdialog.h"
#include "dialogs/settingsdialog.h"
#include "dialogs/stringcollectdialog.h"
#include "document/hexdoc.h"
#include "hexview/commandids.h"
#include "hexview/editcommandhandler.h"
#include "hexview/hexwnd.h"
#include "settings/appsettings.h"
#include "settings/viewsettings.h"
#include "toolkit/fontface_gui.h"
#include "toolkit/menukey_gui.h"
#include "util/userprompts.h"

// The single ids come before the range so that they win over it.
// clang-format off
wxBEGIN_EVENT_TABLE(oxFrame, wxFrame)
    EVT_CLOSE(oxFrame::OnClose)
    EVT_MENU_OPEN(oxFrame::OnMenuOpen)
    EVT_SET_FOCUS(oxFrame::OnSetFocus)
    EVT_CHAR_HOOK(oxFrame::OnCharHook)
    EVT_MENU(wxID_EXIT, oxFrame::OnQuit)
    EVT_MENU(IDM_FONT, oxFrame::OnFont)
    EVT_MENU(IDM_GOTO_ADDRESS, oxFrame::OnGotoAddress)
    EVT_MENU(IDM_FULL_SCREEN, oxFrame::OnFullScreen)
    EVT_MENU(IDM_VIEW_FILE_MAP, oxFrame::OnViewFileMap)
    EVT_MENU(IDM_TOGGLE_INSERT_MODE, oxFrame::OnToggleInsertMode)
    EVT_MENU(IDM_OPEN_FILE, oxFrame::OnOpenFile)
    EVT_MENU(IDM_OPEN_DRIVE, oxFrame::OnOpenDrive)
    EVT_MENU(IDM_OPEN_PROCESS, oxFrame::OnOpenProcess)
    EVT_MENU(IDM_OPEN_VECTOR_MEMORY, oxFrame::OnOpenVectorMemory)
    EVT_MENU(IDM_NEW_FILE, oxFrame::OnNewFile)
    EVT_MENU(IDM_SAVE, oxFrame::OnSave)
    EVT_MENU(IDM_SAVE_AS, oxFrame::OnSaveAs)
    EVT_MENU(IDM_SETTINGS, oxFrame::OnSettings)
    EVT_MENU(IDM_FIND, oxFrame::OnFind)
    EVT_MENU(IDM_FIND_NEXT, oxFrame::OnFindNext)
    EVT_MENU(IDM_FIND_PREVIOUS, oxFrame::OnFindNext)
    EVT_MENU(IDM_PASTE_PREVIOUS, oxFrame::OnPastePrevious)
    EVT_MENU(IDM_HISTOGRAM, oxFrame::OnHistogram)
    EVT_MENU(IDM_COLLECT_STRINGS, oxFrame::OnCollectStrings)
    EVT_MENU(IDM_VIEW_STATUS_BAR, oxFrame::OnViewStatusBar)
    EVT_MENU(IDM_VIEW_TOOL_BAR, oxFrame::OnViewToolBar)
    EVT_MENU(IDM_VIEW_DOC_LIST, oxFrame::OnViewDocList)
    EVT_MENU(IDM_VIEW_NUMBER_VIEW, oxFrame::OnViewNumberView)
    EVT_MENU(IDM_VIEW_STRING_VIEW, oxFrame::OnViewStringView)
    EVT_MENU(IDM_VIEW_STRUCTURE_VIEW, oxFrame::OnViewStructureView)
    EVT_MENU(IDM_VIEW_DISASM_VIEW, oxFrame::OnViewDisasmView)
    EVT_MENU(IDM_VIEW_FAT_VIEW, oxFrame::OnViewFatView)
    EVT_MENU(IDM_VIEW_EXPORT_VIEW, oxFrame::OnViewExportView)
    EVT_MENU(IDM_OPEN_SPECIAL, oxFrame::OnOpenSpecial)
    EVT_MENU(IDM_WRITE_SPECIAL, oxFrame::OnWriteSpecial)
    EVT_MENU(IDM_PROPERTIES, oxFrame::OnProperties)
    EVT_MENU(IDM_CLOSE_TAB, oxFrame::OnCloseTab)
    EVT_MENU(IDM_COPY_AS, oxFrame::OnCopyAs)
    EVT_MENU(IDM_TOGGLE_READ_ONLY, oxFrame::OnToggleReadOnly)
    EVT_MENU(IDM_ABOUT, oxFrame::OnAbout)
    EVT_MENU(IDM_OPEN_TEST_FILE, oxFrame::OnOpenTestFile)
    EVT_MENU(IDM_OPEN_FOREIGN_FILE, oxFrame::OnOpenForeignFile)
    EVT_MENU(IDM_NEXT_BINARY_CHAR, oxFrame::OnNextBinaryChar)
    EVT_MENU(IDM_PREV_BINARY_CHAR, oxFrame::OnPrevBinaryChar)
    EVT_MENU(IDM_ZIP_RECOVERY, oxFrame::OnZipRecovery)
    EVT_MENU(IDM_COMPRESSABILITY, oxFrame::OnCompressability)
    EVT_MENU(IDM_SWAP_BYTES_2, oxFrame::OnSwapBytes2)
    EVT_MENU(IDM_SWAP_BYTES_4, oxFrame::OnSwapBytes4)
    EVT_MENU_RANGE(0, IDM_FORWARD_LAST, oxFrame::OnForwardCommand)
wxEND_EVENT_TABLE()
// clang-format on

void oxFrame::BuildMenuBar()
{
    // The frame keeps this submenu. Its check items share their ids with the toggle handlers, and
    // UpdateMenus ticks them from the settings.
    m_pToolWindowsMenu = new wxMenu;
    m_pToolWindowsMenu->AppendCheckItem(IDM_VIEW_FILE_MAP, "File &Map");
    m_pToolWindowsMenu->AppendCheckItem(IDM_VIEW_DOC_LIST, "&Region List");
    m_pToolWindowsMenu->AppendCheckItem(IDM_VIEW_NUMBER_VIEW, "&Number View");
    m_pToolWindowsMenu->AppendCheckItem(IDM_VIEW_STRING_VIEW, "&String View");
    m_pToolWindowsMenu->AppendCheckItem(IDM_VIEW_STRUCTURE_VIEW, "S&tructure View");
    m_pToolWindowsMenu->AppendCheckItem(IDM_VIEW_DISASM_VIEW, "&Disassembly View");
    m_pToolWindowsMenu->AppendCheckItem(IDM_VIEW_FAT_VIEW, "&FAT32 View");
    m_pToolWindowsMenu->AppendCheckItem(IDM_VIEW_EXPORT_VIEW, "&Export View");

    // The text after a tab becomes the item's accelerator. CollectAccelerators takes the items in
    // the order they are appended here, so an earlier item wins a key that a later one repeats.
    auto* file = new wxMenu;
    file->Append(IDM_NEW_FILE, "&New file\tCtrl+N");
    file->Append(IDM_OPEN_FILE, "&Open file\tCtrl+O");
    file->Append(IDM_OPEN_DRIVE, "Open &drive\tCtrl+D");
    file->Append(IDM_OPEN_PROCESS, "Open process\tCtrl+Shift+O");
    file->Append(IDM_OPEN_VECTOR_MEMORY, "Open KV-3 vector &memory\tCtrl+M");
    file->Append(IDM_OPEN_SPECIAL, "Open special\tCtrl+L");
    file->Append(IDM_WRITE_SPECIAL, "Write special\tCtrl+Shift+S");
    file->Append(IDM_TOGGLE_READ_ONLY, "Toggle read-only");
    file->Append(IDM_OPEN_TEST_FILE, "Open test file\tCtrl+Shift+T");
    file->Append(IDM_OPEN_FOREIGN_FILE, "Open &foreign process file...");
    file->AppendSeparator();
    file->Append(IDM_SAVE, "&Save\tCtrl+S");
    file->Append(IDM_SAVE_AS, "Save &as...\tF12");
    // Shown, but Ctrl+Shift+S runs "Write special", whose item comes first.
    file->Append(IDM_SAVE_ALL, "Save A&ll\tCtrl+Shift+S");
    file->AppendSeparator();
    file->Append(IDM_PROPERTIES, "P&roperties...\tAlt+Enter");
    file->AppendSeparator();
    file->Append(IDM_PRINT, "&Print...\tCtrl+P");
    file->AppendSeparator();
    // The exit item is kept so that its stock key can be removed once the bar is installed.
    wxMenuItem* exit = file->Append(wxID_EXIT, "E&xit", "helpstring");

    auto* edit = new wxMenu;
    edit->Append(IDM_UNDO, "&Undo\tCtrl+Z");
    edit->Append(IDM_REDO, "&Redo\tCtrl+Y");
    edit->Append(IDM_UNDO_ALL, "Undo All\tCtrl+Shift+Z");
    edit->Append(IDM_REDO_ALL, "Redo All\tCtrl+Shift+Y");
    edit->AppendSeparator();
    edit->Append(IDM_CUT, "Cu&t\tCtrl+X");
    edit->Append(IDM_COPY, "&Copy\tCtrl+C");
    edit->Append(IDM_COPY_AS, "Copy &as...\tCtrl+Shift+C");
    edit->Append(IDM_PASTE, "&Paste\tCtrl+V");
    edit->Append(IDM_PASTE_AS, "Paste as...\tCtrl+Shift+V");
    edit->Append(IDM_DELETE, "&Delete\tDEL");
    edit->AppendSeparator();
    edit->Append(IDM_SELECT_ALL, "&Select all\tCtrl+A");
    edit->AppendSeparator();
    edit->Append(IDM_FIND, "&Find...\tCtrl+F");
    edit->Append(IDM_FIND_NEXT, "Find Next\tF3");
    edit->Append(IDM_FIND_PREVIOUS, "Find Previous\tShift+F3");
    edit->Append(IDM_REPLACE, "&Replace...\tCtrl+H");
    edit->Append(IDM_GOTO_ADDRESS, "&Go to address...\tCtrl+G");
    edit->AppendSeparator();
    edit->Append(IDM_NEXT_BINARY_CHAR, "Next binary character\tCtrl+B");
    edit->Append(IDM_PREV_BINARY_CHAR, "Previous binary character\tCtrl+Shift+B");
    edit->AppendSeparator();
    edit->Append(IDM_FIND_NEXT_DIFF, "Find next diff\tCtrl+E");
    edit->Append(IDM_FIND_PREV_DIFF, "Find prev diff\tCtrl+Shift+E");
    edit->AppendSeparator();
    edit->Append(IDM_INSERT_RANGE, "&Insert range...");
    edit->Append(IDM_TOGGLE_INSERT_MODE, "Toggle insert/overwrite mode\tINSERT");
    edit->AppendSeparator();
    edit->Append(IDM_SETTINGS, "Settings...\tAlt+S");

    auto* view = new wxMenu;
    view->Append(IDM_SCROLL_LINE_UP, "Scroll Up\tCtrl+Up");
    view->Append(IDM_SCROLL_LINE_DOWN, "Scroll Down\tCtrl+Down");
    view->Append(IDM_SCROLL_PAGE_UP, "Scroll Page Up\tCtrl+PgUp");
    view->Append(IDM_SCROLL_PAGE_DOWN, "Scroll Page Down\tCtrl+PgDn");
    view->AppendSeparator();
    view->Append(IDM_PREV_REGION, "Previous region\tAlt+PgUp");
    view->Append(IDM_NEXT_REGION, "Next region\tAlt+PgDn");
    view->AppendSeparator();
    view->Append(IDM_FONT, "&Font...\tAlt+Shift+F");
    view->Append(IDM_FONT_BIGGER, "&Increase Font Size\tCtrl+KP_ADD");
    view->Append(IDM_FONT_SMALLER, "&Decrease Font Size\tCtrl+KP_SUBTRACT");
    view->AppendSeparator();
    view->AppendCheckItem(IDM_RULER, "&Ruler");
    view->AppendCheckItem(IDM_STICKY_ADDRESS, "Sticky &Address Bar");
    view->AppendCheckItem(IDM_VIEW_STATUS_BAR, "Status &Bar");
    view->AppendCheckItem(IDM_VIEW_TOOL_BAR, "&Tool Bar");
    view->AppendCheckItem(IDM_FULL_SCREEN, "F&ull Screen\tF11");
    view->AppendSubMenu(m_pToolWindowsMenu, "Tool &Windows");
    view->AppendSeparator();
    view->AppendCheckItem(IDM_ADJUST_COLUMNS, "Adjust columns to fit window");

    auto* operations = new wxMenu;
    operations->Append(IDM_ADD32, "&Add32");
    operations->Append(IDM_REPEAT_LAST, "Repeat Last");
    operations->Append(IDM_ZIP_RECOVERY, "&ZIP recovery");
    operations->Append(IDM_COMPRESSABILITY, "&Compressability");
    operations->Append(IDM_SWAP_BYTES_2, "Swap order (&2 bytes)");
    operations->Append(IDM_SWAP_BYTES_4, "Swap order (&4 bytes)");
    operations->AppendSeparator();
    // A fresh id, which the toolkit takes below zero: outside the range passed to the view.
    operations->Append(wxID_ANY, "Nothing here");

    auto* tools = new wxMenu;
    tools->Append(IDM_HISTOGRAM, "&Histogram");
    tools->Append(IDM_COLLECT_STRINGS, "&Collect Strings");
    tools->Append(IDM_READ_PALETTE, "Read &palette");
    tools->Append(IDM_COPY_FONT_CODE_POINTS, "Copy &font code points");
    tools->Append(IDM_COPY_SECTOR, "Copy &sector");
    tools->AppendSeparator();
    tools->AppendSubMenu(operations, "&Operations");

    auto* fat = new wxMenu;
    fat->Append(IDM_GO_TO_PATH, "Go to &path\tF4");
    fat->Append(IDM_GO_TO_CLUSTER, "&Go to cluster\tAlt+G");
    fat->Append(IDM_GO_TO_FAT_ENTRY, "Go to corresponding FAT cluster\tAlt+J");
    fat->Append(IDM_FIRST_CLUSTER, "&First cluster of file\tAlt+Home");
    fat->Append(IDM_LAST_CLUSTER, "&Last cluster of file\tAlt+End");
    fat->Append(IDM_FAT_AUTO_SAVE, "FAT Auto-save\tCtrl+F1");

    auto* window = new wxMenu;
    window->Append(IDM_CLOSE_TAB, "&Close tab\tCtrl+F4");

    auto* help = new wxMenu;
    help->Append(IDM_ABOUT, "&About\tF1");

    // This order of the top-level menus is also the order in which accelerators are collected:
    // File first, Help last.
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(edit, "&Edit");
    bar->Append(view, "&View");
    bar->Append(tools, "&Tools");
    bar->Append(fat, "F&AT");
    bar->Append(window, "&Window");
    bar->Append(help, "&Help");
    SetMenuBar(bar);
    // GTK gives the stock exit item its stock key, Ctrl+Q; this program's exit has no key.
    RemoveMenuKeys(*exit);
    // This must come after SetMenuBar, because it reads the bar through GetMenuBar. It also must
    // follow RemoveMenuKeys, so that the exit item has no key to collect.
    CollectAccelerators();
}

namespace {

// Appends the accelerators of `menu` and its submenus, in menu order; an item whose key is
// taken keeps showing it, unbound. The others run for their own modifiers only.
void CollectMenuAccelerators(const wxMenu& menu, std::vector<wxAcceleratorEntry>& entries)
{
    // Submenus are walked where they stand, so the Tool Windows items count at their place in
    // View, and Operations at its place in Tools.
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSubMenu()) {
            CollectMenuAccelerators(*item->GetSubMenu(), entries);
            continue;
        }
        // wxMenuItem::GetAccel returns a new entry that the caller owns, or null for an item
        // without a key. The unique_ptr frees it on every path.
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        if (!accel)
            continue;
        // A key counts as taken only when both its key code and its modifier flags match an
        // earlier entry. Ctrl+S and Ctrl+Shift+S are therefore different keys.
        bool taken = false;
        for (const wxAcceleratorEntry& entry : entries)
            taken = taken || (entry.GetKeyCode() == accel->GetKeyCode() &&
                              entry.GetFlags() == accel->GetFlags());
        if (taken) {
            ShowMenuKeyUnbound(*item);
        } else {
            MatchMenuKeysExactly(*item);
            // Each entry binds its flags and key to the item's command id. That id is what
            // FindAcceleratorCommand returns and what OnCharHook sends as a menu event.
            entries.emplace_back(accel->GetFlags(), accel->GetKeyCode(), item->GetId());
        }
    }
}

} // namespace

void oxFrame::CollectAccelerators()
{
    // Clearing first lets a rebuild start fresh. Without it, every key would already be taken and
    // every item would show unbound.
    m_accelerators.clear();
    const wxMenuBar* bar = GetMenuBar();
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        CollectMenuAccelerators(*bar->GetMenu(i), m_accelerators);
}

int oxFrame::FindAcceleratorCommand(const wxKeyEvent& event) const
{
    // Only Alt, Ctrl and Shift are compared; any other modifier is dropped from both sides.
    // Ctrl+Shift+B thus finds "Previous binary character", while Ctrl+B finds "Next binary
    // character".
    const int flags = event.GetModifiers() & (wxMOD_ALT | wxMOD_CONTROL | wxMOD_SHIFT);
    // Duplicates were never added, so at most one entry matches, and the scan returns the first
    // one.
    for (const wxAcceleratorEntry& entry : m_accelerators)
        if (entry.GetKeyCode() == event.GetKeyCode() &&
            (entry.GetFlags() & (wxACCEL_ALT | wxACCEL_CTRL | wxACCEL_SHIFT)) == flags)
            return entry.GetCommand();
    return wxID_NONE;
}

void oxFrame::OnCharHook(wxKeyEvent& event)
{
    // GTK gives a key to the focused window before the menu accelerators see it; in a hex
    // view the menu's keys must win, as its own key handling never wants them. Other
    // windows (text boxes of the side views) keep their keys: GTK's order serves them.
    if (dynamic_cast<HexWnd*>(event.GetEventObject())) {
        // Only keys pressed in a hex view are looked up here; every other window gets its key
        // through the normal path below.
        const int command = FindAcceleratorCommand(event);
        if (command != wxID_NONE) {
            // The key becomes the same menu event a click would send. The frame's event table
            // routes it, and returning without Skip keeps the key from the view.
            wxCommandEvent menuEvent(wxEVT_MENU, command);
            menuEvent.SetEventObject(this);
            ProcessWindowEvent(menuEvent);
            return;
        }
    }
    // Skip lets GTK deliver the key normally.
    event.Skip();
}

void oxFrame::OnForwardCommand(wxCommandEvent& event)
{
    // A command the view does not handle comes back up here through the view's parents.
    static bool forwarding = false;
    // The flag is static, so one guard serves every frame. A forwarded command the view does not
    // handle climbs back to the frame's table and would reach this handler again; the guard stops
    // that loop.
    if (forwarding || !m_pActiveHexWnd)
        return;
    forwarding = true;
    // The event goes to the view's handler chain, not the view's parents.
    m_pActiveHexWnd->GetEventHandler()->ProcessEvent(event);
    forwarding = false;
}

void oxFrame::UpdateMenus()
{
    wxMenuBar* bar = GetMenuBar();
    // The bar is null until BuildMenuBar has run.
    if (!bar)
        return;
    const AppSettings& settings = GetAppSettings();
    // These ticks come from the application settings, so they are the same whichever view is
    // active.
    bar->Check(IDM_VIEW_FILE_MAP, settings.bFileMap);
    bar->Check(IDM_VIEW_DOC_LIST, settings.bDocList);
    bar->Check(IDM_VIEW_NUMBER_VIEW, settings.bNumberView);
    bar->Check(IDM_VIEW_STRING_VIEW, settings.bStringView);
    bar->Check(IDM_VIEW_STRUCTURE_VIEW, settings.bStructureView);
    bar->Check(IDM_VIEW_DISASM_VIEW, settings.bDisasmView);
    bar->Check(IDM_VIEW_FAT_VIEW, settings.bFatView);
    bar->Check(IDM_VIEW_EXPORT_VIEW, settings.bExportView);
    bar->Check(IDM_VIEW_STATUS_BAR, settings.bStatusBar);
    bar->Check(IDM_VIEW_TOOL_BAR, settings.bToolBar);
    bar->Check(IDM_FULL_SCREEN, settings.bFullScreen);
    // Without an active view, the view-level ticks and the read-only label keep whatever they last
    // showed.
    if (!m_pActiveHexWnd)
        return;
    const ViewSettings& viewSettings = m_pActiveHexWnd->State().GetSettings();
    bar->Check(IDM_RULER, viewSettings.bShowRuler);
    bar->Check(IDM_STICKY_ADDRESS, viewSettings.bStickyAddr);
    bar->Check(IDM_ADJUST_COLUMNS, viewSettings.bAdjustLineBytes);
    // The label names the mode the command switches to, not the current one.
    bar->SetLabel(IDM_TOGGLE_READ_ONLY, m_pActiveHexWnd->State().IsReadOnly()
                                            ? "Re-open writeable"
                                            : "Re-open read-only");
}

void oxFrame::OnSave(wxCommandEvent&)
{
    HexWnd* view = m_pActiveHexWnd;
    if (!view || !view->State().GetDocument())
        return;
    // A cancelled "Save File" is no problem to report, and a failure that said why needs
    // no second box.
    MessageCounter messages;
    // The MessageCounter counts the boxes shown during the save. Only a Failed result that showed
    // none gets the generic box; a cancelled or successful save shows nothing.
    if (view->State().GetDocument()->Save() == SaveResult::Failed && messages.Count() == 0)
        Prompts().ShowMessage("Problem.", "Message");
    // The view is redrawn whatever the save's result.
    view->Redraw();
}

void oxFrame::OnFont(wxCommandEvent&)
{
    HexWnd* view = m_pActiveHexWnd;
    if (!view)
        return;
    // The chooser starts from the view's current font. On Cancel, the view keeps its font
    // unchanged.
    wxFont font = view->GetFontState().GetFont();
    if (!FontChoosers().ChooseFont(this, font))
        return;
    // A face of bitmap strikes asks which of its cell sizes; whatever it answers, the view
    // takes the face.
    const std::vector<std::pair<int, int>> sizes = ListBitmapSizes(font);
    // A scalable face lists no bitmap sizes and skips the cell-size dialog. The dialog's result is
    // ignored; it may only change `font` through the pointer it was given.
    if (!sizes.empty()) {
        FontWidthChooserDialog cellSizes(this, &font, sizes);
        cellSizes.ShowModal();
    }
    view->ApplyFont(font);
}
void oxFrame::OnToggleInsertMode(wxCommandEvent&)
{
    AppSettings& settings = GetAppSettings();
    // Insert mode is a single application setting, so toggling it affects every view. The active
    // view's caret and the status bar are refreshed to show it.
    settings.bInsertMode = !settings.bInsertMode;
    if (m_pActiveHexWnd)
        m_pActiveHexWnd->UpdateCaret(); // the caret's shape shows the mode
    if (m_pStatusBar)
        m_pStatusBar->UpdateMode();
}
void oxFrame::OnSettings(wxCommandEvent&)
{
    // Like the frame's other tools, it acts on the active view only.
    HexWnd* view = m_pActiveHexWnd;
    if (!view)
        return;
    // The dialog edits this copy. The view's own settings still hold the old values until
    // ApplySettings.
    ViewSettings settings = view->State().GetSettings();
    SettingsDialog dialog(this, settings);
    dialog.ShowModal();
    // Against the view's own quality: the last-used record may be another view's.
    const bool rebuildFont = dialog.FontQualityChanged(view->State().GetSettings());
    view->ApplySettings(settings);
    if (rebuildFont)
        view->ApplyFont(view->GetFontState().GetFont());
    // CF_ALL broadcasts the change so that the side views follow the new settings.
    UpdateViews(view, CF_ALL);
    // The applied settings are recorded as the last-used ones.
    LastUsedViewSettings() = settings;
}
void oxFrame::OnPastePrevious(wxCommandEvent&)
{
    // When the clipboard manager has no previous copy to put back, nothing is pasted.
    if (!m_pActiveHexWnd || !m_clipboard.PutPrevious())
        return;
    // The paste then goes through the view's normal paste command, so it pastes whatever
    // PutPrevious placed on the clipboard.
    wxCommandEvent paste(wxEVT_MENU, IDM_PASTE);
    m_pActiveHexWnd->GetEventHandler()->ProcessEvent(paste);
}
void oxFrame::OnHistogram(wxCommandEvent&)
{
    // The dialog is created for the active view and left to run; the frame keeps no pointer to it.
    if (m_pActiveHexWnd)
        new HistogramDialog(m_pActiveHexWnd);
}
void oxFrame::OnCollectStrings(wxCommandEvent&)
{
    if (!m_pActiveHexWnd)
        return;
    // The lambda hands the dialog the frame's file chooser for picking where to save the strings.
    auto chooseSaveFile = [](wxWindow* parent, const wxString& message, const wxString& wildcard,
                             wxString& path) {
        return Choosers().ChooseFileToSave(parent, message, wildcard, path);
    };
    (new StringCollectDialog(this, m_pActiveHexWnd, chooseSaveFile))->Show();
}
void oxFrame::OnCopyAs(wxCommandEvent&)
{
    if (!m_pActiveHexWnd)
        return;
    CopyFormatDialog dialog(this);
    // The selection is copied only when the user confirms a format.
    if (dialog.ShowModal() == wxID_OK)
        CopySelectionAs(*m_pActiveHexWnd, dialog.GetFormat());
}
void oxFrame::OnAbout(wxCommandEvent&)
{
    AboutDialog dialog(this);
    dialog.ShowModal();
}
