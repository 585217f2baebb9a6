// The frame's menus: where each command goes, the passing on to the active view, the menu
// keys pressed in a view and in text boxes, and the menu state.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/aui/auibook.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "app/frame_fixture.h"
#include "app/waituntil.h"
#include "document/hexdoc.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "toolkit/menukey_gui.h"

namespace {

// A frame whose handlers record that they ran, and with which id, instead of working.
class RecordingFrame : public oxFrame {
public:
    using oxFrame::oxFrame;

    std::vector<std::pair<std::string, int>> ran;

#define RECORD(handler)                                                                           \
    void handler(wxCommandEvent& event) override { ran.emplace_back(#handler, event.GetId()); }
    RECORD(OnQuit)
    RECORD(OnCloseTab)
    RECORD(OnFullScreen)
    RECORD(OnViewToolBar)
    RECORD(OnViewStatusBar)
    RECORD(OnSave)
    RECORD(OnForwardCommand)
    RECORD(OnFont)
    RECORD(OnGotoAddress)
    RECORD(OnViewFileMap)
    RECORD(OnViewDocList)
    RECORD(OnViewNumberView)
    RECORD(OnViewStringView)
    RECORD(OnViewStructureView)
    RECORD(OnViewDisasmView)
    RECORD(OnViewFatView)
    RECORD(OnViewExportView)
    RECORD(OnToggleInsertMode)
    RECORD(OnOpenFile)
    RECORD(OnOpenDrive)
    RECORD(OnOpenProcess)
    RECORD(OnOpenVectorMemory)
    RECORD(OnNewFile)
    RECORD(OnSaveAs)
    RECORD(OnSettings)
    RECORD(OnFind)
    RECORD(OnFindNext)
    RECORD(OnPastePrevious)
    RECORD(OnHistogram)
    RECORD(OnCollectStrings)
    RECORD(OnOpenSpecial)
    RECORD(OnWriteSpecial)
    RECORD(OnProperties)
    RECORD(OnCopyAs)
    RECORD(OnToggleReadOnly)
    RECORD(OnAbout)
    RECORD(OnOpenTestFile)
    RECORD(OnOpenForeignFile)
    RECORD(OnNextBinaryChar)
    RECORD(OnPrevBinaryChar)
    RECORD(OnZipRecovery)
    RECORD(OnCompressability)
    RECORD(OnSwapBytes2)
    RECORD(OnSwapBytes4)
#undef RECORD
};

// A frame that counts how often the passing on to the view is entered.
class CountingFrame : public oxFrame {
public:
    using oxFrame::oxFrame;

    void OnForwardCommand(wxCommandEvent& event) override
    {
        ++entered;
        oxFrame::OnForwardCommand(event);
    }
    int entered = 0;
};

// Every menu item with an id of its own, in menu order.
std::vector<wxMenuItem*> MenuItems(const wxMenu& menu)
{
    std::vector<wxMenuItem*> items;
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSubMenu()) {
            const std::vector<wxMenuItem*> inner = MenuItems(*item->GetSubMenu());
            items.insert(items.end(), inner.begin(), inner.end());
        } else if (!item->IsSeparator()) {
            items.push_back(item);
        }
    }
    return items;
}

std::vector<wxMenuItem*> MenuBarItems(wxFrame* frame)
{
    std::vector<wxMenuItem*> items;
    wxMenuBar* bar = frame->GetMenuBar();
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        const std::vector<wxMenuItem*> inner = MenuItems(*bar->GetMenu(i));
        items.insert(items.end(), inner.begin(), inner.end());
    }
    return items;
}

// Hands a press and a release of `key` to the toolkit as the display's events for `frame`,
// with the hardware key and symbol the display's keyboard map gives.
void SendKeyFromTheDisplay(wxWindow& frame, const wxAcceleratorEntry& key)
{
    guint state = 0;
    if (key.GetFlags() & wxACCEL_ALT)
        state |= GDK_MOD1_MASK;
    if (key.GetFlags() & wxACCEL_CTRL)
        state |= GDK_CONTROL_MASK;
    if (key.GetFlags() & wxACCEL_SHIFT)
        state |= GDK_SHIFT_MASK;
    GdkDisplay* display = gdk_display_get_default();
    GdkKeymap* keymap = gdk_keymap_get_for_display(display);
    GdkKeymapKey* entries = nullptr;
    gint count = 0;
    const guint plain = GDK_KEY_F1 + guint(key.GetKeyCode() - WXK_F1);
    ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(keymap, plain, &entries, &count));
    const GdkKeymapKey hardware = entries[0];
    g_free(entries);
    guint keyval = plain;
    gdk_keymap_translate_keyboard_state(keymap, hardware.keycode, GdkModifierType(state),
                                        hardware.group, &keyval, nullptr, nullptr, nullptr);
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(frame.GetHandle())));
        event->key.time = GDK_CURRENT_TIME;
        event->key.state = state;
        event->key.keyval = keyval;
        event->key.hardware_keycode = guint16(hardware.keycode);
        event->key.group = guint8(hardware.group);
        gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
}

class MenusTest : public FrameFixture {
protected:
    // Chooses the menu item `id` as a click on it would.
    void Choose(int id)
    {
        ASSERT_TRUE(m_frame->ProcessCommand(id)) << id;
        PumpEvents();
    }

    // Presses the key of `accel` with the keyboard focus in `window`.
    void PressIn(wxWindow* window, const wxAcceleratorEntry& accel)
    {
        Focus(window);
        wxUIActionSimulator().Char(accel.GetKeyCode(), accel.GetFlags());
    }

    void Focus(wxWindow* window)
    {
        wxUIActionSimulator().MouseMove(window->GetScreenRect().GetPosition() + wxPoint(5, 5));
        window->SetFocus();
        PumpEvents();
    }

    // A text box "abc" docked beside the view, as the side views have them. Multi-line: a
    // single-line one selects all of its text when it takes the focus.
    wxTextCtrl* DockTextBox(oxFrame* frame)
    {
        auto* docked = new wxTextCtrl(frame, wxID_ANY, "abc", wxDefaultPosition, wxDefaultSize,
                                      wxTE_MULTILINE);
        frame->GetDockingManager().AddPane(docked, wxAuiPaneInfo().Name("text").Left());
        frame->GetDockingManager().Update();
        PumpEvents();
        return docked;
    }

    // Presses Delete in a text box that has the focus and its insertion point at the start.
    void PressDeleteAtStart(wxTextCtrl* box)
    {
        Focus(box);
        box->SetInsertionPoint(0);
        PressIn(box, wxAcceleratorEntry(0, WXK_DELETE));
    }
};

TEST_F(MenusTest, EveryCommandReachesItsHandler)
{
    const std::vector<std::pair<int, std::string>> table = {
        {175, "OnNewFile"}, {114, "OnOpenFile"}, {186, "OnOpenDrive"},
        {115, "OnOpenProcess"}, {189, "OnOpenVectorMemory"}, {177, "OnOpenSpecial"},
        {178, "OnWriteSpecial"}, {188, "OnToggleReadOnly"}, {210, "OnOpenTestFile"},
        {211, "OnOpenForeignFile"}, {112, "OnSave"}, {113, "OnSaveAs"},
        {151, "OnForwardCommand"}, {152, "OnProperties"}, {150, "OnForwardCommand"},
        {wxID_EXIT, "OnQuit"},
        {145, "OnForwardCommand"}, {146, "OnForwardCommand"}, {153, "OnForwardCommand"},
        {154, "OnForwardCommand"}, {124, "OnForwardCommand"}, {121, "OnForwardCommand"},
        {122, "OnCopyAs"}, {123, "OnForwardCommand"}, {127, "OnForwardCommand"},
        {125, "OnForwardCommand"}, {120, "OnForwardCommand"}, {110, "OnFind"},
        {116, "OnFindNext"}, {117, "OnFindNext"}, {111, "OnForwardCommand"},
        {108, "OnGotoAddress"}, {212, "OnNextBinaryChar"}, {213, "OnPrevBinaryChar"},
        {206, "OnForwardCommand"}, {207, "OnForwardCommand"}, {149, "OnForwardCommand"},
        {147, "OnToggleInsertMode"}, {157, "OnSettings"},
        {140, "OnForwardCommand"}, {141, "OnForwardCommand"}, {142, "OnForwardCommand"},
        {143, "OnForwardCommand"}, {220, "OnForwardCommand"}, {221, "OnForwardCommand"},
        {139, "OnFont"}, {134, "OnForwardCommand"}, {135, "OnForwardCommand"},
        {176, "OnForwardCommand"}, {201, "OnForwardCommand"}, {161, "OnViewStatusBar"},
        {162, "OnViewToolBar"}, {144, "OnFullScreen"}, {172, "OnForwardCommand"},
        {148, "OnViewFileMap"}, {155, "OnViewDocList"}, {164, "OnViewNumberView"},
        {165, "OnViewStringView"}, {166, "OnViewStructureView"}, {167, "OnViewDisasmView"},
        {195, "OnViewFatView"}, {215, "OnViewExportView"},
        {159, "OnHistogram"}, {160, "OnCollectStrings"}, {187, "OnForwardCommand"},
        {205, "OnForwardCommand"}, {208, "OnForwardCommand"}, {214, "OnForwardCommand"},
        {156, "OnForwardCommand"}, {216, "OnZipRecovery"}, {217, "OnCompressability"},
        {218, "OnSwapBytes2"}, {219, "OnSwapBytes4"},
        {199, "OnForwardCommand"}, {190, "OnForwardCommand"}, {196, "OnForwardCommand"},
        {197, "OnForwardCommand"}, {198, "OnForwardCommand"}, {200, "OnForwardCommand"},
        {181, "OnCloseTab"}, {209, "OnAbout"},
    };
    auto* frame = Start<RecordingFrame>({});

    // The table covers the menu bar: every item but the one without a command of its own.
    std::set<int> menuIds;
    for (wxMenuItem* item : MenuBarItems(frame))
        if (item->GetItemLabelText() != "Nothing here")
            menuIds.insert(item->GetId());
    std::set<int> tableIds;
    for (const auto& row : table)
        tableIds.insert(row.first);
    EXPECT_EQ(menuIds, tableIds);

    for (const auto& [id, handler] : table) {
        frame->ran.clear();
        Choose(id);
        ASSERT_EQ(frame->ran.size(), 1u) << id;
        EXPECT_EQ(frame->ran[0].first, handler) << id;
        EXPECT_EQ(frame->ran[0].second, id);
    }

    // Commands without a menu item: one posted by the paste of a previous copy, one by the
    // status bar, queued as the status bar queues them.
    for (const auto& [id, handler] : std::vector<std::pair<int, std::string>>{
             {158, "OnPastePrevious"}, {163, "OnForwardCommand"}}) {
        frame->ran.clear();
        wxQueueEvent(frame, new wxCommandEvent(wxEVT_MENU, id));
        PumpEvents();
        ASSERT_EQ(frame->ran.size(), 1u) << id;
        EXPECT_EQ(frame->ran[0].first, handler) << id;
    }

    // The item without a command of its own lies outside the range passed to the view.
    frame->ran.clear();
    for (wxMenuItem* item : MenuBarItems(frame))
        if (item->GetItemLabelText() == "Nothing here") {
            EXPECT_LT(item->GetId(), 0);
            EXPECT_FALSE(frame->ProcessCommand(item->GetId()));
        }
    PumpEvents();
    EXPECT_TRUE(frame->ran.empty());
}

TEST_F(MenusTest, EachKeyRunsOneCommandAndWriteSpecialOwnsCtrlShiftS)
{
    Start({});
    std::set<std::pair<int, int>> keys;
    int withKey = 0;
    for (wxMenuItem* item : MenuBarItems(m_frame)) {
        const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        if (item->GetItemLabel().Contains("\t")) {
            ASSERT_TRUE(accel) << item->GetItemLabel();
        }
        if (!accel)
            continue;
        ++withKey;
        // "Save A&ll" shows the key of "Write special", above it.
        EXPECT_EQ(keys.emplace(accel->GetFlags(), accel->GetKeyCode()).second,
                  item->GetId() != IDM_SAVE_ALL)
            << item->GetItemLabel() << " shares its key";
    }
    EXPECT_EQ(withKey, 53);
    EXPECT_EQ(ShownMenuKey(*m_frame->GetMenuBar()->FindItem(IDM_SAVE_ALL)), "Shift+Ctrl+S");

    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = 'S';
    key.m_controlDown = true;
    key.m_shiftDown = true;
    EXPECT_EQ(m_frame->FindAcceleratorCommand(key), IDM_WRITE_SPECIAL);
    key.m_shiftDown = false;
    EXPECT_EQ(m_frame->FindAcceleratorCommand(key), IDM_SAVE);
    key.m_keyCode = 'Q';
    EXPECT_EQ(m_frame->FindAcceleratorCommand(key), wxID_NONE);
}

TEST_F(MenusTest, EveryMenuKeyWorksInTheHexView)
{
    auto* frame = Start<RecordingFrame>({});
    HexWnd* view = frame->GetActiveHexWnd();
    ASSERT_NE(view, nullptr);
    for (wxMenuItem* item : MenuBarItems(frame)) {
        const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        if (!accel || item->GetId() == IDM_SAVE_ALL) // its key is "Write special"'s
            continue;
        frame->ran.clear();
        PressIn(view, *accel);
        EXPECT_TRUE(WaitUntil([&] { return !frame->ran.empty(); })) << item->GetItemLabel();
        PumpEvents();
        ASSERT_EQ(frame->ran.size(), 1u) << item->GetItemLabel();
        EXPECT_EQ(frame->ran[0].second, item->GetId()) << item->GetItemLabel();
    }
}

// Outside the hex view GTK's own menu keys answer: Ctrl+Shift+S, shown beside both items,
// runs "Write special" alone.
TEST_F(MenusTest, CtrlShiftSInATextBoxRunsWriteSpecialOnly)
{
    auto* frame = Start<RecordingFrame>({});
    wxTextCtrl* docked = DockTextBox(frame);
    PressIn(docked, wxAcceleratorEntry(wxACCEL_CTRL | wxACCEL_SHIFT, 'S'));
    EXPECT_TRUE(WaitUntil([&] { return !frame->ran.empty(); }));
    PumpEvents();
    EXPECT_EQ(frame->ran, (std::vector<std::pair<std::string, int>>{
                              {"OnWriteSpecial", IDM_WRITE_SPECIAL}}));
    EXPECT_EQ(docked->GetValue(), "abc");
}

// A key runs the binding of exactly the modifiers held: each function key binding with Alt,
// Ctrl or Shift added runs the binding of those modifiers, when there is one, and nothing
// else; in the hex view and outside it, where GTK's menu keys answer. `press` presses a key
// with the focus in a window and returns once it was handled.
void ExpectFunctionKeysMatchTheirModifiers(
    RecordingFrame* frame, wxWindow* textBox,
    const std::function<void(wxWindow*, const wxAcceleratorEntry&)>& press)
{
    std::map<std::pair<int, int>, int> bindings; // (flags, key) -> command
    for (wxMenuItem* item : MenuBarItems(frame)) {
        const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        if (accel && accel->GetKeyCode() >= WXK_F1 && accel->GetKeyCode() <= WXK_F24)
            bindings.emplace(std::make_pair(accel->GetFlags(), accel->GetKeyCode()), item->GetId());
    }
    ASSERT_GE(bindings.size(), 8u);
    for (const auto& [binding, command] : bindings) {
        for (int added : {wxACCEL_ALT, wxACCEL_CTRL, wxACCEL_SHIFT}) {
            if (binding.first & added)
                continue;
            const wxAcceleratorEntry pressed(binding.first | added, binding.second);
            const auto other = bindings.find({pressed.GetFlags(), pressed.GetKeyCode()});
            for (wxWindow* window : {static_cast<wxWindow*>(frame->GetActiveHexWnd()), textBox}) {
                frame->ran.clear();
                press(window, pressed);
                const std::string what = (pressed.ToString() + " in " +
                                          window->GetClassInfo()->GetClassName()).utf8_string();
                // A text box may keep a key of its own (GTK's Ctrl+F1 shows its tooltip).
                const bool inView = window == frame->GetActiveHexWnd();
                if (other == bindings.end() || (!inView && frame->ran.empty())) {
                    EXPECT_TRUE(frame->ran.empty()) << what << " ran " << frame->ran[0].second;
                } else {
                    ASSERT_EQ(frame->ran.size(), 1u) << what;
                    EXPECT_EQ(frame->ran[0].second, other->second) << what;
                }
            }
        }
    }
}

TEST_F(MenusTest, AFunctionKeyRunsOnlyTheBindingOfItsOwnModifiers)
{
    auto* frame = Start<RecordingFrame>({});
    ExpectFunctionKeysMatchTheirModifiers(
        frame, DockTextBox(frame), [this](wxWindow* window, const wxAcceleratorEntry& key) {
            const unsigned before = KeyReleasesSeen();
            PressIn(window, key);
            ASSERT_TRUE(WaitForKeyReleases(before));
            PumpEvents();
        });
}

// The same through the toolkit's own handling of a key event, as the display sends it, so
// that it runs on a display without simulated keys too: under Wayland, whose keyboard map
// counts Alt as used by a function key, Alt+F1 ran F1's item.
TEST_F(MenusTest, AFunctionKeyFromTheDisplayRunsOnlyTheBindingOfItsOwnModifiers)
{
    auto* frame = Start<RecordingFrame>({});
    ExpectFunctionKeysMatchTheirModifiers(
        frame, DockTextBox(frame), [frame](wxWindow* window, const wxAcceleratorEntry& key) {
            window->SetFocus();
            PumpEvents();
            SendKeyFromTheDisplay(*frame, key);
            PumpEvents();
        });
}

// The view's diagnostic keys are the plain function keys: F9 (the comparison, which wants two
// buffers) runs, Ctrl+F9 and Shift+F9 do not.
TEST_F(MenusTest, TheDiagnosticKeysRunWithoutModifiersOnly)
{
    Start({});
    ScriptedPrompts prompts;
    HexWnd* view = m_frame->GetActiveHexWnd();
    ASSERT_NE(view, nullptr);
    for (int flags : {wxACCEL_CTRL, wxACCEL_SHIFT, wxACCEL_NORMAL}) {
        const unsigned before = KeyReleasesSeen();
        PressIn(view, wxAcceleratorEntry(flags, WXK_F9));
        ASSERT_TRUE(WaitForKeyReleases(before));
        PumpEvents();
        EXPECT_EQ(prompts.Texts("message").size(), flags == wxACCEL_NORMAL ? 1u : 0u) << flags;
    }
}

// The stock exit item would take GTK's stock key; "E&xit" has none, in the view or out of it.
TEST_F(MenusTest, CtrlQDoesNotQuit)
{
    auto* frame = Start<RecordingFrame>({});
    EXPECT_EQ(ShownMenuKey(*frame->GetMenuBar()->FindItem(wxID_EXIT)), "");
    wxTextCtrl* docked = DockTextBox(frame);
    for (wxWindow* window : {static_cast<wxWindow*>(frame->GetActiveHexWnd()),
                             static_cast<wxWindow*>(docked)}) {
        ASSERT_NE(window, nullptr);
        const unsigned before = KeyReleasesSeen();
        PressIn(window, wxAcceleratorEntry(wxACCEL_CTRL, 'Q'));
        ASSERT_TRUE(WaitForKeyReleases(before));
        PumpEvents();
        EXPECT_TRUE(frame->ran.empty()) << frame->ran[0].first;
        EXPECT_TRUE(frame->IsShown());
    }
}

TEST_F(MenusTest, TextBoxesKeepThePlainKeys)
{
    auto* frame = Start<RecordingFrame>({});
    wxTextCtrl* docked = DockTextBox(frame);

    PressDeleteAtStart(docked);
    EXPECT_TRUE(WaitUntil([&] { return docked->GetValue() == "bc"; }));
    PumpEvents();
    EXPECT_TRUE(frame->ran.empty());

    // And in a dialog of the frame.
    auto* dialog = new wxDialog(frame, wxID_ANY, "dialog");
    auto* boxed = new wxTextCtrl(dialog, wxID_ANY, "xyz", wxDefaultPosition, wxDefaultSize,
                                 wxTE_MULTILINE);
    dialog->Show();
    PumpEvents();
    PressDeleteAtStart(boxed);
    EXPECT_TRUE(WaitUntil([&] { return boxed->GetValue() == "yz"; }));
    PressIn(boxed, wxAcceleratorEntry(0, WXK_INSERT));
    PressIn(boxed, wxAcceleratorEntry(0, WXK_F3));
    PumpEvents();
    EXPECT_TRUE(frame->ran.empty());
    dialog->Destroy();
}

TEST_F(MenusTest, ViewCommandsGoToTheActiveViewOnly)
{
    auto* frame = Start<CountingFrame>({File("a.bin"), File("b.bin")});
    std::vector<HexWnd*> views = frame->GetHexWnds();
    ASSERT_EQ(views.size(), 2u);
    std::vector<HexWnd*> undone;
    for (HexWnd* view : views)
        view->Bind(wxEVT_MENU, [&undone, view](wxCommandEvent&) { undone.push_back(view); },
                   IDM_UNDO);

    Choose(IDM_UNDO);
    EXPECT_EQ(undone, std::vector<HexWnd*>{views[0]});
    EXPECT_EQ(frame->entered, 1);

    frame->GetNotebook()->SetSelection(1);
    PumpEvents();
    ASSERT_EQ(frame->GetActiveHexWnd(), views[1]);
    undone.clear();
    Choose(IDM_UNDO);
    EXPECT_EQ(undone, std::vector<HexWnd*>{views[1]});

    // A command the view does not handle comes back once and ends there.
    frame->entered = 0;
    Choose(IDM_REPLACE);
    EXPECT_EQ(frame->entered, 2);

    // Without an active view nothing happens.
    CloseTab();
    CloseTab();
    ASSERT_EQ(frame->GetActiveHexWnd(), nullptr);
    frame->entered = 0;
    Choose(IDM_UNDO);
    EXPECT_EQ(frame->entered, 1);
}

TEST_F(MenusTest, MenuStateFollowsTheSettingsAndTheActiveView)
{
    WriteSettings("bStatusBar=0\nbFileMap=0\nbDisasmView=1\nbDefaultReadOnly=1\n");
    Start({File("a.bin")});
    wxMenuBar* bar = m_frame->GetMenuBar();
    EXPECT_FALSE(bar->IsChecked(IDM_VIEW_STATUS_BAR));
    EXPECT_FALSE(bar->IsChecked(IDM_VIEW_FILE_MAP));
    EXPECT_TRUE(bar->IsChecked(IDM_VIEW_DISASM_VIEW));
    EXPECT_TRUE(bar->IsChecked(IDM_VIEW_DOC_LIST));
    EXPECT_FALSE(bar->IsChecked(IDM_FULL_SCREEN));
    EXPECT_EQ(bar->GetLabel(IDM_TOGGLE_READ_ONLY), "Re-open writeable");

    HexWnd* view = m_frame->GetActiveHexWnd();
    view->GetSettings().bShowRuler = false;
    view->GetSettings().bAdjustLineBytes = true;
    m_frame->UpdateMenus();
    EXPECT_FALSE(bar->IsChecked(IDM_RULER));
    EXPECT_TRUE(bar->IsChecked(IDM_STICKY_ADDRESS));
    EXPECT_TRUE(bar->IsChecked(IDM_ADJUST_COLUMNS));

    // With the last view gone the view's marks and the label stay; the next view sets them.
    CloseTab();
    ASSERT_EQ(m_frame->GetActiveHexWnd(), nullptr);
    EXPECT_EQ(bar->GetLabel(IDM_TOGGLE_READ_ONLY), "Re-open writeable");
    EXPECT_FALSE(bar->IsChecked(IDM_RULER));
    LastUsedViewSettings().bShowRuler = true;
    m_frame->OpenPath(File("b.bin"), false);
    EXPECT_EQ(bar->GetLabel(IDM_TOGGLE_READ_ONLY), "Re-open read-only");
    EXPECT_TRUE(bar->IsChecked(IDM_RULER));
}

TEST_F(MenusTest, SaveSaysOnceWhyItFailedAndNothingWhenCancelled)
{
    Start({});
    HexWnd* view = m_frame->GetActiveHexWnd();

    // A new document asks for a name; the chooser is cancelled: nothing to report.
    ASSERT_TRUE(
        view->State().GetDocument()->ReplaceAt(0, 0, reinterpret_cast<const uint8_t*>("x"), 1));
    Choose(IDM_SAVE);
    EXPECT_EQ(prompts.Texts("save").size(), 1u);
    EXPECT_TRUE(prompts.Texts("message").empty());

    // A failed write says why itself, in one box.
    MemorySource* source = MemorySource::Create({1, 2, 3});
    source->failWritesAfter = 0;
    ASSERT_TRUE(view->SetDataSource(source));
    ASSERT_TRUE(view->State().GetDocument()->PutByte(0, 9));
    Choose(IDM_SAVE);
    ASSERT_EQ(prompts.Texts("message").size(), 1u);
    EXPECT_NE(prompts.Texts("message")[0].find("failed while writing"), std::string::npos)
        << prompts.Texts("message")[0];
    EXPECT_TRUE(view->State().GetDocument()->IsModified());

    source->failWritesAfter = -1;
    Choose(IDM_SAVE);
    EXPECT_EQ(prompts.Texts("message").size(), 1u);
    EXPECT_EQ(source->bytes, (std::vector<uint8_t>{9, 2, 3}));
}

} // namespace
