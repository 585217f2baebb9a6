/*
 * Drives a SelectionTextCtrl in a bare wxFrame with real key and mouse input, recording each
 * selection-changed event it sends, whose integer and extra long carry the selection's start and
 * end. SetUp gives the control focus, puts the caret at 2 and then drops the events gathered so
 * far, so every test starts from caret 2 with an empty record. Press waits until the key release
 * has been seen before pumping events, so its effects are in place when a test checks them;
 * TearDown destroys the frame and pumps so that it is gone before the next test.
 */
#include "views/selectiontextctrl.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "app/waituntil.h"
#include "support/clipboardtext_gui.h"

namespace {

class SelectionTextCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "selection", wxDefaultPosition, wxSize(400, 200));
        m_text = new SelectionTextCtrl(m_frame, 7, "0123456789");
        // Besides recording, the handler checks that each event carries the control's id 7 and the
        // control itself as its object.
        m_text->Bind(wxEVT_COMMAND_TEXT_SELECTION_CHANGED, [this](wxCommandEvent& event) {
            EXPECT_EQ(event.GetId(), 7);
            EXPECT_EQ(event.GetEventObject(), m_text);
            events.push_back({event.GetInt(), event.GetExtraLong()});
        });
        m_frame->Show();
        m_text->SetFocus();
        // Simulated keys go to the focused window, so the tests cannot start until the control
        // really has focus.
        ASSERT_TRUE(WaitUntil([this] { return m_text->HasFocus(); }));
        m_text->SetInsertionPoint(2);
        PumpEvents();
        events.clear();
    }
    void TearDown() override
    {
        m_frame->Destroy();
        PumpEvents();
    }

    void Press(int key, int modifiers)
    {
        wxUIActionSimulator sim;
        const unsigned before = KeyReleasesSeen();
        sim.KeyDown(key, modifiers);
        sim.KeyUp(key, modifiers);
        ASSERT_TRUE(WaitForKeyReleases(before));
        PumpEvents();
    }

    // A point in the left half of character `pos` on the screen, where a click puts the
    // caret before it.
    wxPoint CharPoint(long pos)
    {
        // The point is a quarter of the way across the character and half a line down; for
        // example, a character from x 40 to x 48 is clicked at x 42.
        const wxPoint left = m_text->PositionToCoords(pos);
        const wxPoint right = m_text->PositionToCoords(pos + 1);
        const int height = m_text->GetCharHeight();
        return m_text->ClientToScreen(
            wxPoint(left.x + (right.x - left.x) / 4, left.y + height / 2));
    }

    std::pair<long, long> Selection()
    {
        long from = -1, to = -1;
        m_text->GetSelection(&from, &to);
        return {from, to};
    }

    wxFrame* m_frame = nullptr;
    SelectionTextCtrl* m_text = nullptr;
    std::vector<std::pair<long, long>> events;
};

} // namespace

TEST_F(SelectionTextCtrlTest, OneEventPerSelectionChange)
{
    // Each Shift+Right grows the selection by one and sends exactly one event; from caret 2, three
    // of them end at (2, 5).
    for (int i = 0; i < 3; ++i) {
        Press(WXK_RIGHT, wxMOD_SHIFT);
        ASSERT_EQ(events.size(), size_t(i + 1));
    }
    EXPECT_EQ(events.back(), (std::pair<long, long>(2, 5)));
}

TEST_F(SelectionTextCtrlTest, ACaretMoveGivesEqualPositions)
{
    // A caret move without a selection is reported with equal start and end.
    Press(WXK_RIGHT, wxMOD_NONE);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.back(), (std::pair<long, long>(3, 3)));
}

TEST_F(SelectionTextCtrlTest, ANewTextSendsNothing)
{
    m_text->SetSelection(1, 4);
    PumpEvents();
    events.clear();
    // Setting or clearing the text changes the selection without sending an event.
    m_text->SetValue("abcdef");
    PumpEvents();
    m_text->Clear();
    PumpEvents();
    EXPECT_TRUE(events.empty());
}

TEST_F(SelectionTextCtrlTest, AReplacedTextSendsNothingAndPutsTheCaretAtItsStart)
{
    int textEvents = 0;
    m_text->Bind(wxEVT_TEXT, [&textEvents](wxCommandEvent&) { ++textEvents; });
    m_text->SetSelection(1, 4);
    PumpEvents();
    events.clear();
    // The text mixes two-, three- and four-byte UTF-8 characters with a line break; it must come
    // back unchanged, with the caret at 0 and neither a selection event nor a text event.
    m_text->SetValue(wxString::FromUTF8("ab\xC3\xA9\n\xE2\x82\xAC\xF0\x9F\x98\x80z"));
    PumpEvents();
    EXPECT_EQ(m_text->GetValue(), wxString::FromUTF8("ab\xC3\xA9\n\xE2\x82\xAC\xF0\x9F\x98\x80z"));
    long from = -1, to = -1;
    m_text->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(textEvents, 0);
}

TEST_F(SelectionTextCtrlTest, DraggingSelectsAndADoubleClickSelectsAWord)
{
    m_text->SetValue("alpha beta\ngamma delta");
    PumpEvents();
    wxUIActionSimulator sim;
    // From the "p" of alpha to the "m" of gamma, across the line break.
    sim.MouseMove(CharPoint(2));
    PumpEvents();
    sim.MouseDown();
    // Waiting for mouse capture shows that the press was taken as the start of a drag.
    ASSERT_TRUE(WaitUntil([this] { return m_text->HasCapture(); }));
    sim.MouseMove(CharPoint(13));
    // Position 13 is the "m" of gamma, since "alpha beta\n" takes positions 0 to 10.
    ASSERT_TRUE(WaitUntil([this] { return Selection().second == 13; }))
        << Selection().first << " " << Selection().second;
    sim.MouseUp();
    ASSERT_TRUE(WaitUntil([this] { return !m_text->HasCapture(); }));
    EXPECT_EQ(Selection(), (std::pair<long, long>(2, 13)));
    EXPECT_EQ(events.back(), (std::pair<long, long>(2, 13)));
    EXPECT_EQ(m_text->GetStringSelection(), "pha beta\nga");

    // "delta" takes positions 17 to 21, so a double click on 18 selects the word.
    sim.MouseMove(CharPoint(18));
    PumpEvents();
    sim.MouseDblClick();
    EXPECT_TRUE(WaitUntil([this] { return m_text->GetStringSelection() == "delta"; }));
}

TEST_F(SelectionTextCtrlTest, ARightClickAsksForTheContextMenu)
{
    int menus = 0;
    m_text->Bind(wxEVT_CONTEXT_MENU, [&menus](wxContextMenuEvent&) { ++menus; });
    wxUIActionSimulator sim;
    sim.MouseMove(CharPoint(3));
    PumpEvents();
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(WaitUntil([&menus] { return menus == 1; }));
    // The click left the caret where it was.
    EXPECT_EQ(Selection(), (std::pair<long, long>(2, 2)));
}

TEST_F(SelectionTextCtrlTest, KeysMoveByLinesAndWordsAndSelectAll)
{
    m_text->SetValue("one two\nthree\n\tfour");
    m_text->SetInsertionPoint(1);
    PumpEvents();
    events.clear();
    // The positions are "one two\n" 0 to 7, "three\n" 8 to 13 and "\tfour" 14 to 18, ending at 19;
    // Shift+Down from 1 keeps column 1 on the next line, giving 9, and Shift+End goes to that
    // line's end, 13.
    Press(WXK_DOWN, wxMOD_SHIFT);
    EXPECT_EQ(Selection(), (std::pair<long, long>(1, 9)));
    Press(WXK_END, wxMOD_SHIFT);
    EXPECT_EQ(Selection(), (std::pair<long, long>(1, 13)));
    // Without Shift, Left leaves a selection at its start.
    Press(WXK_LEFT, wxMOD_NONE);
    EXPECT_EQ(Selection(), (std::pair<long, long>(1, 1)));
    // Ctrl+Shift+Right stops at the end of "one", which is 3.
    Press(WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(Selection(), (std::pair<long, long>(1, 3)));
    Press(WXK_END, wxMOD_CONTROL);
    EXPECT_EQ(Selection(), (std::pair<long, long>(19, 19)));
    // Home goes to the line's start at 14, before the tab, not to the first word.
    Press(WXK_HOME, wxMOD_NONE);
    EXPECT_EQ(Selection(), (std::pair<long, long>(14, 14)));
    Press('A', wxMOD_CONTROL);
    EXPECT_EQ(Selection(), (std::pair<long, long>(0, 19)));
    // Each of the seven presses sent exactly one event.
    EXPECT_EQ(events.size(), 7u);
}

TEST_F(SelectionTextCtrlTest, CtrlCCopiesTheSelectedTextAndASelectionIsThePrimaryOne)
{
    ClipboardTurn turn;
    m_text->SetValue(wxString::FromUTF8("caf\xC3\xA9 au lait"));
    // Positions count characters, so (2, 7) takes "fé au" although é is two bytes in UTF-8;
    // setting the selection alone already fills the primary selection, before Ctrl+C copies the
    // same text to the clipboard.
    m_text->SetSelection(2, 7);
    PumpEvents();
    const wxString primary = TakeClipboardText(true);
    Press('C', wxMOD_CONTROL);
    const wxString copied = TakeClipboardText();
    EXPECT_EQ(primary, wxString::FromUTF8("f\xC3\xA9 au"));
    EXPECT_EQ(copied, wxString::FromUTF8("f\xC3\xA9 au"));
}

TEST_F(SelectionTextCtrlTest, TheViewFollowsTheCaretAlongALongLine)
{
    m_text->SetValue(wxString('x', 5000) + "\n" + wxString('y', 10));
    PumpEvents();
    // End on the 5,000-character line must scroll the view across until the caret at 5000 lies
    // within the client area.
    Press(WXK_END, wxMOD_NONE);
    int x = 0, y = 0;
    m_text->GetViewStart(&x, &y);
    EXPECT_GT(x, 0);
    const wxPoint caret = m_text->PositionToCoords(5000);
    EXPECT_GE(caret.x, 0);
    EXPECT_LE(caret.x, m_text->GetClientSize().x);
    // Down to the short line: back to where its end shows.
    Press(WXK_DOWN, wxMOD_NONE);
    // Down moves to the 10-character line at 5001 to 5010, whose end, 5011, is the closest it has
    // to column 5000, and the view must scroll back until that end shows.
    EXPECT_EQ(Selection(), (std::pair<long, long>(5011, 5011)));
    const int end = m_text->PositionToCoords(5011).x;
    EXPECT_GE(end, 0);
    EXPECT_LE(end, m_text->GetClientSize().x);
}
