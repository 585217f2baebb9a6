// The string and number views, docked in a real frame.
#include <functional>

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "app/frame_fixture.h"
#include "app/waituntil.h"
#include "document/hexdoc.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "support/clipboardtext_gui.h"
#include "views/doclist.h"
#include "views/numberview.h"
#include "views/stringview.h"

namespace {

class TextViewsTest : public FrameFixture {
protected:
    HexWnd* Active() { return m_frame->GetActiveHexWnd(); }
    StringView* Strings() { return m_frame->GetStringView(); }
    NumberView* Numbers() { return m_frame->GetNumberView(); }

    // A writable file of 0x200 binary bytes holding `text` at 0x100.
    void StartWithTextAt100(const std::string& text)
    {
        // Filler bytes of 0x01 surround the text, so the string view's run is the text alone. The
        // file is made writable for the tests that type or replace bytes.
        std::string bytes(0x200, '\x01');
        bytes.replace(0x100, text.size(), text);
        WriteSettings("bDefaultReadOnly=0\n");
        Start({File("t.bin", bytes)});
        ASSERT_NE(Strings(), nullptr);
        ASSERT_NE(Numbers(), nullptr);
    }

    bool StringsShow(const wxString& text) { return Strings()->GetValue() == text; }

    // The number view's line with this label, without the label.
    wxString NumberLine(const wxString& label)
    {
        for (const wxString& line : wxSplit(Numbers()->GetValue(), '\n', '\0'))
            if (line.StartsWith(label + ": "))
                return line.Mid(label.length() + 2);
        return "<none>";
    }
};

TEST_F(TextViewsTest, TheStringViewShowsTheRunAndTextSelectionsHighlightTheirBytes)
{
    StartWithTextAt100("ABCDEFGH");
    EXPECT_EQ(m_frame->GetDockingManager().GetPane(Strings()).name, "String");
    HexWnd* view = Active();
    // With the cursor inside the text at 0x104, the view shows the whole run around it, starting
    // at 0x100.
    ASSERT_TRUE(view->MoveCursor(0x104, false, 0, 0, 0));
    ASSERT_TRUE(WaitUntil([this] { return StringsShow("ABCDEFGH"); }));

    // Characters 2 to 5 are the bytes 0x102 to 0x104.
    Strings()->SetSelection(2, 5);
    // Character i maps to byte 0x100 + i, and the end is exclusive: characters 2 to 5 give 0x102
    // up to 0x105.
    ASSERT_TRUE(WaitUntil([&] { return view->GetMarks().GetHighlightEnd() == 0x105; }));
    EXPECT_EQ(view->GetMarks().GetHighlightStart(), 0x102u);
    // A caret without a selection highlights its one byte.
    Strings()->SetSelection(6, 6);
    ASSERT_TRUE(WaitUntil([&] { return view->GetMarks().GetHighlightStart() == 0x106; }));
    EXPECT_EQ(view->GetMarks().GetHighlightEnd(), 0x107u);

    // Typing inside the run shows the new byte, although the run did not move.
    ASSERT_TRUE(view->MoveCursor(0x101, false, 0, 0, 0));
    // In overwrite mode, the hex digits 6 and 1 replace byte 0x101 with 0x61, a lowercase a.
    GetAppSettings().bInsertMode = false;
    ASSERT_TRUE(view->GetPaneInput().TypeChar(L'6'));
    ASSERT_TRUE(view->GetPaneInput().TypeChar(L'1'));
    EXPECT_TRUE(WaitUntil([this] { return StringsShow("AaCDEFGH"); }));
}

TEST_F(TextViewsTest, DraggingOverTheTextHighlightsItsBytesOnlyAClickTakesTheFocusAndCtrlCCopiesIt)
{
    StartWithTextAt100("ABCDEFGH");
    HexWnd* view = Active();
    view->SetFocus();
    ASSERT_TRUE(WaitUntil([view] { return view->HasFocus(); }));
    ASSERT_TRUE(view->MoveCursor(0x104, false, 0, 0, 0));
    ASSERT_TRUE(WaitUntil([this] { return StringsShow("ABCDEFGH"); }));
    PumpEvents();
    EXPECT_TRUE(view->HasFocus());

    // From just inside character 1 to just inside character 4: characters 1 to 3.
    const auto at = [this](long pos) {
        // Picks a point one pixel right of the character's left edge and half a line down, so the
        // press falls inside the character, not on its border.
        const wxPoint corner = Strings()->PositionToCoords(pos);
        return Strings()->ClientToScreen(corner + wxPoint(1, Strings()->GetCharHeight() / 2));
    };
    wxUIActionSimulator sim;
    sim.MouseMove(at(1));
    PumpEvents();
    sim.MouseDown();
    ASSERT_TRUE(WaitUntil([this] { return Strings()->HasCapture(); }));
    sim.MouseMove(at(4));
    // Dragging from 1 to 4 selects characters 1 to 3, which are bytes 0x101 up to 0x104.
    ASSERT_TRUE(WaitUntil([view] { return view->GetMarks().GetHighlightEnd() == 0x104; }));
    sim.MouseUp();
    ASSERT_TRUE(WaitUntil([this] { return !Strings()->HasCapture(); }));
    EXPECT_EQ(view->GetMarks().GetHighlightStart(), 0x101u);
    EXPECT_TRUE(Strings()->HasFocus());

    // Ctrl+C there copies the text, not the hex view's bytes as the menu's Copy would.
    ClipboardTurn turn;
    // The count of key releases is taken first, so the wait below can tell when the release of
    // Ctrl+C has been seen.
    const unsigned releases = KeyReleasesSeen();
    sim.KeyDown('C', wxMOD_CONTROL);
    sim.KeyUp('C', wxMOD_CONTROL);
    ASSERT_TRUE(WaitForKeyReleases(releases));
    PumpEvents();
    const wxString copied = TakeClipboardText();
    EXPECT_EQ(copied, "BCD");
}

TEST_F(TextViewsTest, AHugeSelectionShowsItsFirstBytesAfterAnEditAndAShorterTextAfterThat)
{
    // 0x30000 bytes of the alphabet repeated, more than the 0xFFFF the view shows of one
    // selection.
    std::string letters(0x30000, 'a');
    for (size_t i = 0; i < letters.size(); ++i)
        letters[i] = char('a' + i % 26);
    WriteSettings("bDefaultReadOnly=0\n");
    Start({File("t.bin", letters)});
    ASSERT_NE(Strings(), nullptr);
    HexWnd* view = Active();
    const auto shows = [this](const std::string& bytes, size_t start, size_t length) {
        const wxString text = wxString::FromUTF8(bytes.substr(start, length));
        return WaitUntil([&] { return StringsShow(text); });
    };
    view->Select(0, letters.size(), 0, 0, 0);
    EXPECT_TRUE(shows(letters, 0, 0xFFFF));

    // Every byte one higher under the same selection.
    std::string higher = letters;
    for (char& c : higher)
        ++c;
    // Replaces every byte at once while the selection stays, so the shown text must follow the
    // edit.
    ASSERT_TRUE(view->State().GetDocument()->ReplaceAt(
        0, higher.size(), reinterpret_cast<const uint8_t*>(higher.data()), higher.size()));
    EXPECT_TRUE(shows(higher, 0, 0xFFFF));
    view->Select(0x20001, 0x20004, 0, 0, 0);
    // A short selection, 0x20001 up to 0x20004, shows exactly its 3 bytes.
    EXPECT_TRUE(shows(higher, 0x20001, 3));
    view->Select(0x10, 0x20000, 0, 0, 0);
    EXPECT_TRUE(shows(higher, 0x10, 0xFFFF));
    // No text replaced moved the hex view.
    EXPECT_EQ(view->GetMarks().GetHighlightStart(), view->GetMarks().GetHighlightEnd());
}

TEST_F(TextViewsTest, SixteenBitTextMapsTwoBytesACharacter)
{
    StartWithTextAt100(std::string("W\0o\0r\0d\0", 8));
    HexWnd* view = Active();
    // Two bytes per character: even with the cursor at 0x103, on the zero after r, the view shows
    // Word.
    ASSERT_TRUE(view->MoveCursor(0x103, false, 0, 0, 0));
    ASSERT_TRUE(WaitUntil([this] { return StringsShow("Word"); }));
    // Characters 1 to 3 are bytes 0x102 up to 0x106.
    Strings()->SetSelection(1, 3);
    ASSERT_TRUE(WaitUntil([&] { return view->GetMarks().GetHighlightEnd() == 0x106; }));
    EXPECT_EQ(view->GetMarks().GetHighlightStart(), 0x102u);

    // A fixed encoding reads its own run at the cursor: in UTF-8 a zero byte is no text.
    wxCommandEvent utf8(wxEVT_MENU, StringView::ID_UTF8);
    Strings()->GetEventHandler()->ProcessEvent(utf8);
    // The byte at 0x103 is zero, so UTF-8 finds no text there. At 0x102 the run is the single o
    // between zeros.
    EXPECT_TRUE(WaitUntil([this] { return StringsShow(""); }));
    ASSERT_TRUE(view->MoveCursor(0x102, false, 0, 0, 0));
    EXPECT_TRUE(WaitUntil([this] { return StringsShow("o"); }));
    std::unique_ptr<wxMenu> menu = Strings()->MakeContextMenu();
    EXPECT_TRUE(menu->IsChecked(StringView::ID_UTF8));
    EXPECT_FALSE(menu->IsChecked(StringView::ID_AUTO));
    EXPECT_EQ(menu->GetLabelText(StringView::ID_UTF16), "UTF-16 (Windows Unicode)");
}

TEST_F(TextViewsTest, AFixedEncodingShowsItsTextAroundTheCursor)
{
    // Grüße in UTF-8 is 7 bytes: G and r at 0x100 and 0x101, ü at 0x102 and 0x103, ß at 0x104 and
    // 0x105, and e at 0x106. Before UTF-8 is chosen, only Gr is shown.
    StartWithTextAt100(wxString(L"Gr\u00FC\u00DFe").utf8_string());
    HexWnd* view = Active();
    ASSERT_TRUE(view->MoveCursor(0x101, false, 0, 0, 0));
    ASSERT_TRUE(WaitUntil([this] { return StringsShow("Gr"); }));
    wxCommandEvent utf8(wxEVT_MENU, StringView::ID_UTF8);
    Strings()->GetEventHandler()->ProcessEvent(utf8);
    EXPECT_TRUE(WaitUntil([this] { return StringsShow(L"Gr\u00FC\u00DFe"); }));
    // The characters map to their bytes: "ß" is 0x104 and 0x105.
    Strings()->SetSelection(3, 4);
    ASSERT_TRUE(WaitUntil([&] { return view->GetMarks().GetHighlightEnd() == 0x106; }));
    EXPECT_EQ(view->GetMarks().GetHighlightStart(), 0x104u);
}

TEST_F(TextViewsTest, TheNumberViewSkipsAnUnchangedSelectionAndRefreshesAfterAnEdit)
{
    StartWithTextAt100("\xFF\xFF\xFF\xFF");
    EXPECT_EQ(m_frame->GetDockingManager().GetPane(Numbers()).name, "Numbers");
    HexWnd* view = Active();
    view->Select(0x100, 0x104, 0, 0, 0);
    ASSERT_TRUE(WaitUntil([this] { return NumberLine("u32") == "4294967295"; }));
    EXPECT_EQ(NumberLine("s 8"), "-1");
    EXPECT_EQ(NumberLine("u16"), "65535");
    // The refresh count is kept to show that the reversed selection below causes no refresh.
    const int refreshes = Numbers()->GetRefreshCount();

    // The same bytes selected the other way round.
    view->Select(0x104, 0x100, 0, 0, 0);
    // Pending flags at zero mean the view has handled the change; an unchanged count means it
    // found the same bytes and skipped the refresh.
    ASSERT_TRUE(WaitUntil([this] { return Numbers()->GetPendingFlags() == 0; }));
    EXPECT_EQ(Numbers()->GetRefreshCount(), refreshes);

    // An edit under the same selection.
    const uint8_t one = 1;
    // Same selection, new bytes 01 FF FF FF: u 8 becomes 1, and exactly one refresh runs.
    ASSERT_TRUE(view->State().GetDocument()->ReplaceAt(0x100, 1, &one, 1));
    EXPECT_TRUE(WaitUntil([this] { return NumberLine("u 8") == "1"; }));
    EXPECT_EQ(Numbers()->GetRefreshCount(), refreshes + 1);
}

TEST_F(TextViewsTest, AViewShownAgainCatchesUpWithWhatItMissed)
{
    StartWithTextAt100(std::string("\x07\x00\x00\x00", 4));
    HexWnd* view = Active();
    // The view is hidden before the cursor moves, so it misses the change. The bytes 07 00 00 00
    // read little-endian give 7 once it is shown again.
    SendCommand(IDM_VIEW_NUMBER_VIEW);
    ASSERT_FALSE(m_frame->GetDockingManager().GetPane(Numbers()).IsShown());
    ASSERT_TRUE(view->MoveCursor(0x100, false, 0, 0, 0));
    PumpEvents();
    SendCommand(IDM_VIEW_NUMBER_VIEW);
    EXPECT_TRUE(WaitUntil([this] { return NumberLine("u32") == "7"; }));
}

TEST_F(TextViewsTest, TheMenuTogglesTheirPanesAndMakesThemOnFirstUse)
{
    WriteSettings("bNumberView=0\nbStringView=0\nbDocList=0\n");
    Start({File("a.bin")});
    // Each row gives a command, the setting it flips, a getter for its window (null until first
    // made) and the side its pane docks on.
    const struct {
        int command;
        bool AppSettings::*flag;
        std::function<wxWindow*()> window;
        int side;
    } toggles[] = {
        {IDM_VIEW_NUMBER_VIEW, &AppSettings::bNumberView, [this] { return Numbers(); },
         wxAUI_DOCK_RIGHT},
        {IDM_VIEW_STRING_VIEW, &AppSettings::bStringView, [this] { return Strings(); },
         wxAUI_DOCK_RIGHT},
        {IDM_VIEW_DOC_LIST, &AppSettings::bDocList, [this] { return m_frame->GetDocList(); },
         wxAUI_DOCK_BOTTOM},
    };
    wxAuiManager& manager = m_frame->GetDockingManager();
    for (const auto& t : toggles) {
        SCOPED_TRACE(t.command);
        // Each window is made only on the first use of its command. The second send hides it and
        // clears both the setting and the menu check.
        EXPECT_EQ(t.window(), nullptr);
        SendCommand(t.command);
        ASSERT_NE(t.window(), nullptr);
        EXPECT_TRUE(manager.GetPane(t.window()).IsShown());
        EXPECT_EQ(manager.GetPane(t.window()).dock_direction, t.side);
        EXPECT_TRUE(GetAppSettings().*t.flag);
        EXPECT_TRUE(m_frame->GetMenuBar()->IsChecked(t.command));
        SendCommand(t.command);
        EXPECT_FALSE(manager.GetPane(t.window()).IsShown());
        EXPECT_FALSE(GetAppSettings().*t.flag);
        EXPECT_FALSE(m_frame->GetMenuBar()->IsChecked(t.command));
    }
}

} // namespace
