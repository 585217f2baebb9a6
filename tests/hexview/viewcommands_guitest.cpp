// The view commands: byte order, address mode and base, line-start shift, ruler and sticky
// address column, the context menus and copying an address.
#include <string>

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "document/datasource.h"
#include "document/hexdoc.h"
#include "hexview/changeflags.h"
#include "hexview/commandids.h"
#include "hexview/viewcommands.h"
#include "settings/appsettings.h"
#include "support/guiutil_gui.h"
#include "support/hexwnd_fixture_gui.h"

namespace {

class ViewCommandsTest : public HexWndFixture {
protected:
    void TearDown() override
    {
        GetAppSettings() = AppSettings();
        HexWndFixture::TearDown();
    }

    // The number the clipboard's address text stands for in `base`, separators dropped.
    static uint64_t ClipboardAddress(int base)
    {
        wxClipboardLocker locker;
        wxTextDataObject data;
        if (!locker || !wxTheClipboard->GetData(data))
            return ~uint64_t(0);
        std::string digits;
        for (wxUniChar ch : data.GetText())
            if (wxIsxdigit(ch))
                digits += char(ch);
        return digits.empty() ? ~uint64_t(0) : std::stoull(digits, nullptr, base);
    }

    // A point in the middle of `line` of the given pane, as window coordinates.
    wxPoint PointIn(int pane, uint64_t line) const
    {
        return {View()->State().GetPaneScreenX(pane) + 2,
                View()->State().LineToY(line) + View()->State().GetLineHeight() / 2};
    }

    void SendMouse(wxEventType type, const wxPoint& point)
    {
        wxMouseEvent event(type);
        event.SetPosition(point);
        event.SetEventObject(View());
        View()->GetEventHandler()->ProcessEvent(event);
        PumpEvents();
    }
};

TEST_F(ViewCommandsTest, ByteOrderFlipsForTheViewAndItsDocument)
{
    const std::vector<uint8_t>& bytes = FileBytes();
    uint64_t value = 0;
    PostCommand(IDM_TOGGLE_ENDIAN);
    EXPECT_EQ(View()->State().GetSettings().iByteOrder, 1);
    ASSERT_TRUE(Doc()->ReadInt(0, 2, value));
    EXPECT_EQ(value, uint64_t(bytes[0]) << 8 | bytes[1]);
    EXPECT_GE(owner.Find(CF_ALL), 0);
    PostCommand(IDM_TOGGLE_ENDIAN);
    EXPECT_EQ(View()->State().GetSettings().iByteOrder, 0);
    ASSERT_TRUE(Doc()->ReadInt(0, 2, value));
    EXPECT_EQ(value, uint64_t(bytes[1]) << 8 | bytes[0]);
}

TEST_F(ViewCommandsTest, AppliedSettingsTakeTheirByteOrderToTheDocument)
{
    ViewSettings settings = View()->State().GetSettings();
    settings.iByteOrder = 1;
    View()->ApplySettings(settings);
    EXPECT_EQ(Doc()->GetByteOrder(), 1);
}

// The address column and the status bar's three numbers change base together; a click on
// the address column toggles, and any base but 16 becomes 16.
TEST_F(ViewCommandsTest, AddressBaseToggleTakesTheStatusBarAlong)
{
    struct Case {
        int from, to, statusMode;
    };
    const Case cases[] = {{16, 10, 0}, {10, 16, 1}, {8, 16, 1}};
    for (const Case& c : cases) {
        View()->GetSettings().iAddressBase = c.from;
        View()->UpdateLayout();
        owner.Clear();
        SendMouse(wxEVT_LEFT_DOWN, PointIn(0, 1));
        SendMouse(wxEVT_LEFT_UP, PointIn(0, 1));
        EXPECT_EQ(View()->State().GetSettings().iAddressBase, c.to) << c.from;
        const AppSettings& app = GetAppSettings();
        EXPECT_EQ(app.iStatusOffsetBase, c.statusMode) << c.from;
        EXPECT_EQ(app.iStatusValueBase, c.statusMode) << c.from;
        EXPECT_EQ(app.iStatusSizeBase, c.statusMode) << c.from;
        EXPECT_GE(owner.Find(CF_ALL), 0) << c.from;
    }
    // The copied address is written as the column shows it: decimal now.
    View()->GetSettings().iAddressBase = 16;
    View()->ToggleAddressBase();
    View()->Select(31, 31, 0, 0, 0);
    PostCommand(IDM_COPY_CURSOR_ADDRESS);
    EXPECT_EQ(ClipboardAddress(10), 31u);
}

TEST_F(ViewCommandsTest, AddressModeDecidesTheCopiedAddressOfARegion)
{
    MemorySource* source = MemorySource::Create(TestPattern(0x300));
    for (HexDoc* doc : source->GetDocs())
        delete doc;
    source->AddDoc(0, 0x100, "A");
    source->AddDoc(0x100, 0x200, "B");
    ASSERT_TRUE(View()->SetDataSource(source));
    ASSERT_TRUE(View()->SetDocument(View()->State().GetDocuments()[1]));
    View()->Select(0x25, 0x25, 0, 0, 0);

    PostCommand(IDM_COPY_CURSOR_ADDRESS);
    EXPECT_EQ(ClipboardAddress(16), 0x125u);
    PostCommand(IDM_RELATIVE_ADDRESSES);
    EXPECT_FALSE(View()->State().GetSettings().bAbsoluteAddresses);
    PostCommand(IDM_COPY_CURSOR_ADDRESS);
    EXPECT_EQ(ClipboardAddress(16), 0x25u);
    // Choosing the mode already in force changes nothing and reports nothing.
    owner.Clear();
    PostCommand(IDM_RELATIVE_ADDRESSES);
    EXPECT_TRUE(owner.flags.empty());
    PostCommand(IDM_ABSOLUTE_ADDRESSES);
    EXPECT_TRUE(View()->State().GetSettings().bAbsoluteAddresses);
    EXPECT_GE(owner.Find(CF_ALL), 0);
}

TEST_F(ViewCommandsTest, LineShiftStepsRoundTheLine)
{
    const int lineBytes = View()->State().GetSettings().iLineBytes;
    ASSERT_EQ(View()->State().GetLineStartShift(), 0);
    for (int expected = lineBytes - 1; expected >= 0; --expected) {
        PostCommand(IDM_LINE_SHIFT_LEFT);
        ASSERT_EQ(View()->State().GetLineStartShift(), expected);
    }
    PostCommand(IDM_LINE_SHIFT_RIGHT);
    EXPECT_EQ(View()->State().GetLineStartShift(), 1);
    EXPECT_EQ(View()->State().LineColToOffset(1, 0), 1u);
    PostCommand(IDM_LINE_SHIFT_LEFT);
    PostCommand(IDM_LINE_SHIFT_LEFT);
    EXPECT_EQ(View()->State().GetLineStartShift(), lineBytes - 1);
    PostCommand(IDM_LINE_SHIFT_RIGHT);
    EXPECT_EQ(View()->State().GetLineStartShift(), 0);
}

// Copy Address takes the first byte of the line last under the pointer, wherever the line
// starts after a shift.
TEST_F(ViewCommandsTest, CopyAddressTakesTheLineUnderThePointer)
{
    for (int i = 0; i < 5; ++i)
        PostCommand(IDM_LINE_SHIFT_RIGHT);
    SendMouse(wxEVT_MOTION, PointIn(1, 3));
    PostCommand(IDM_COPY_ADDRESS);
    EXPECT_EQ(ClipboardAddress(16), uint64_t(5 + 2 * View()->State().GetSettings().iLineBytes));
    SendMouse(wxEVT_MOTION, PointIn(0, 0));
    PostCommand(IDM_COPY_ADDRESS);
    EXPECT_EQ(ClipboardAddress(16), 0u);
}

TEST_F(ViewCommandsTest, RulerAndStickyAddressFollowTheFramesMenu)
{
    auto* menu = new wxMenu;
    menu->AppendCheckItem(IDM_RULER, "&Ruler")->Check(true);
    menu->AppendCheckItem(IDM_STICKY_ADDRESS, "Sticky &Address Bar")->Check(true);
    auto* bar = new wxMenuBar;
    bar->Append(menu, "&View");
    Frame()->SetMenuBar(bar);
    PumpEvents();
    ASSERT_TRUE(View()->State().GetSettings().bShowRuler);

    // On the ruler its own menu; with the ruler gone the same point is the address column.
    const wxPoint rulerPoint(View()->State().GetPaneScreenX(0) + 2, 1);
    std::unique_ptr<wxMenu> rulerMenu = MakeContextMenu(*View(), rulerPoint);
    ASSERT_EQ(rulerMenu->GetMenuItemCount(), 1u);
    EXPECT_EQ(rulerMenu->FindItemByPosition(0)->GetId(), IDM_RULER);
    EXPECT_TRUE(rulerMenu->IsChecked(IDM_RULER));

    PostCommand(IDM_RULER);
    EXPECT_FALSE(View()->State().GetSettings().bShowRuler);
    EXPECT_FALSE(bar->IsChecked(IDM_RULER));
    EXPECT_NE(MakeContextMenu(*View(), rulerPoint)->FindItem(IDM_COPY_ADDRESS), nullptr);

    PostCommand(IDM_STICKY_ADDRESS);
    EXPECT_FALSE(View()->State().GetSettings().bStickyAddr);
    EXPECT_FALSE(bar->IsChecked(IDM_STICKY_ADDRESS));
    PostCommand(IDM_STICKY_ADDRESS);
    EXPECT_TRUE(bar->IsChecked(IDM_STICKY_ADDRESS));
}

// The keyboard's menu key asks for the menu without a pointer position, which the view
// answers with the address menu at the caret.
TEST_F(ViewCommandsTest, MenuKeyAsksForTheMenuWithoutAPosition)
{
    std::vector<wxPoint> asked;
    View()->Bind(wxEVT_CONTEXT_MENU,
                 [&](wxContextMenuEvent& event) { asked.push_back(event.GetPosition()); });
    Frame()->Raise();
    wxUIActionSimulator().MouseMove(Frame()->GetScreenRect().GetPosition() + wxPoint(1, 1));
    View()->SetFocus();
    PumpEvents();
    wxUIActionSimulator().Char(WXK_MENU);
    PumpEvents();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], wxDefaultPosition);
}

TEST_F(ViewCommandsTest, ContextMenusByPlace)
{
    // From the keyboard: the address menu, its mode item checked.
    std::unique_ptr<wxMenu> keyboard = MakeContextMenu(*View(), wxDefaultPosition);
    ASSERT_EQ(keyboard->GetMenuItemCount(), 4u);
    EXPECT_EQ(keyboard->FindItemByPosition(0)->GetItemLabelText(), "Copy Address");
    EXPECT_TRUE(keyboard->FindItemByPosition(1)->IsSeparator());
    EXPECT_TRUE(keyboard->IsChecked(IDM_ABSOLUTE_ADDRESSES));
    EXPECT_FALSE(keyboard->IsChecked(IDM_RELATIVE_ADDRESSES));

    std::unique_ptr<wxMenu> bytes = MakeContextMenu(*View(), PointIn(1, 2));
    ASSERT_EQ(bytes->GetMenuItemCount(), 1u);
    EXPECT_EQ(bytes->FindItemByPosition(0)->GetItemLabelText(), "Nothing");
}

} // namespace
