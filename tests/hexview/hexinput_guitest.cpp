// Keys, clicks and typing in a focused hex view, driven through the display.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "app/waituntil.h"
#include "document/hexdoc.h"
#include "models/keystate.h"
#include "platform/beep.h"
#include "settings/appsettings.h"
#include "support/doc_fixtures.h"
#include "support/guiutil_gui.h"
#include "support/hexwnd_fixture_gui.h"

namespace {

// Incremented by CountBeep, which SetUp installs as the beep hook before resetting this count.
int g_beeps = 0;

void CountBeep()
{
    ++g_beeps;
}

// Pane indices as GetActivePane reports them; Tab steps through them in this order.
constexpr int kBytePane = 1;
constexpr int kTextPane = 2;
constexpr int kUtf16Pane = 3;

// Each test starts with the frame raised and the view focused, because simulated keys and clicks
// go through the display rather than straight to the view.
class HexInputTest : public HexWndFixture {
protected:
    void SetUp() override
    {
        HexWndFixture::SetUp();
        m_previousBeep = SetBeepHook(CountBeep);
        g_beeps = 0;
        Focus();
    }

    void TearDown() override
    {
        SetBeepHook(m_previousBeep);
        HexWndFixture::TearDown();
    }

    void Focus()
    {
        Frame()->Raise();
        wxUIActionSimulator().MouseMove(Frame()->GetScreenRect().GetPosition() + wxPoint(1, 1));
        View()->SetFocus();
        // Lets the raise and focus requests be handled before the first simulated input.
        PumpEvents();
    }

    // The key is handled while it and its modifiers are held.
    void Press(int key, int modifiers = wxMOD_NONE)
    {
        wxUIActionSimulator sim;
        sim.KeyDown(key, modifiers);
        PumpEvents();
        // Read after the key-down has been pumped, so waiting for one more release makes Press
        // return only once the key has been handled, not just queued.
        unsigned before = KeyReleasesSeen();
        sim.KeyUp(key, modifiers);
        ASSERT_TRUE(WaitForKeyReleases(before));
    }

    void Type(const std::string& text)
    {
        // Text sends a press and a release for each character, so the wait is for text.size() more
        // releases.
        unsigned before = KeyReleasesSeen();
        wxUIActionSimulator().Text(text.c_str());
        ASSERT_TRUE(WaitForKeyReleases(before, unsigned(text.size())));
    }

    // For characters that the display's keymap has no key for.
    void PostChar(wchar_t ch)
    {
        // Processed synchronously on the view's handler. A character from 0x80 up is carried only
        // in m_uniChar, with WXK_NONE as its key code.
        wxKeyEvent event(wxEVT_CHAR);
        event.m_uniChar = ch;
        event.m_keyCode = ch < 0x80 ? int(ch) : WXK_NONE;
        event.SetEventObject(View());
        View()->GetEventHandler()->ProcessEvent(event);
        PumpEvents();
    }

    // Anchor and cursor at the same offset, so nothing is selected, and the cursor is on digit 0.
    void PlaceCursor(uint64_t offset, int pane)
    {
        View()->Select(offset, offset, pane, 0, 17);
        PumpEvents();
    }

    // The screen point of a byte cell's left or right quarter.
    wxPoint CellPoint(uint64_t line, int cell, bool rightHalf)
    {
        // The x is three quarters or one quarter across the cell, and the y is the cell's middle,
        // both away from the edges. The point is turned into screen coordinates because the
        // simulator moves the real pointer.
        wxRect rect = View()->State().GetCellRect(line, cell, 1, kBytePane, 0);
        int x = rect.x + (rightHalf ? rect.width * 3 / 4 : rect.width / 4);
        return View()->ClientToScreen(wxPoint(x, rect.y + rect.height / 2));
    }

    BeepHook m_previousBeep = nullptr;
};

// Each accelerator must produce exactly one menu id, and it must be the one listed.
TEST_F(HexInputTest, EveryAcceleratorRunsItsCommand)
{
    std::vector<int> ids;
    // The view's first handler: the command groups pushed on the view take their ids there.
    View()->GetEventHandler()->Bind(wxEVT_MENU, [&ids](wxCommandEvent& event) {
        ids.push_back(event.GetId());
        // Skip lets the event go on, so recording the id does not stop the command from running.
        event.Skip();
    });
    struct Case {
        int modifiers;
        int key;
        int command;
    };
    // Keys with and without Shift map to the same id: the command reads Shift itself when it runs,
    // as ShiftFromTheHookExtendsACommand shows.
    const Case cases[] = {
        {wxMOD_NONE, WXK_HOME, 104}, {wxMOD_NONE, WXK_END, 105},
        {wxMOD_CONTROL, WXK_HOME, 106}, {wxMOD_CONTROL, WXK_END, 107},
        {wxMOD_NONE, WXK_TAB, 132}, {wxMOD_SHIFT, WXK_TAB, 133},
        {wxMOD_SHIFT, WXK_HOME, 104}, {wxMOD_SHIFT, WXK_END, 105},
        {wxMOD_CONTROL | wxMOD_SHIFT, WXK_HOME, 106}, {wxMOD_CONTROL | wxMOD_SHIFT, WXK_END, 107},
        {wxMOD_ALT | wxMOD_SHIFT, WXK_LEFT, 173}, {wxMOD_ALT | wxMOD_SHIFT, WXK_RIGHT, 174},
        {wxMOD_ALT, WXK_LEFT, 193}, {wxMOD_ALT, WXK_RIGHT, 194},
        {wxMOD_CONTROL, WXK_LEFT, 191}, {wxMOD_CONTROL, WXK_RIGHT, 192},
    };
    for (const Case& c : cases) {
        // Cleared before each key, so the id from one press cannot count for the next.
        ids.clear();
        Press(c.key, c.modifiers);
        EXPECT_EQ(ids, std::vector<int>{c.command}) << "key " << c.key << " mods " << c.modifiers;
    }
}

// With 16-byte lines, Shift+Home from 0x25 goes to the line start 0x20 and keeps the anchor. A
// plain Right at the end moves both ends to kFileSize, since the cursor cannot go further.
TEST_F(HexInputTest, ShiftWithTheLineAndDocumentKeysExtendsTheSelection)
{
    PlaceCursor(0x25, kBytePane);
    Press(WXK_HOME, wxMOD_SHIFT);
    EXPECT_EQ(View()->State().GetAnchor(), 0x25u);
    EXPECT_EQ(View()->State().GetCursor(), 0x20u);
    Press(WXK_END, wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(View()->State().GetAnchor(), 0x25u);
    EXPECT_EQ(View()->State().GetCursor(), kFileSize);
    Press(WXK_RIGHT, wxMOD_NONE);
    EXPECT_EQ(View()->State().GetAnchor(), kFileSize);
    PlaceCursor(0x10, kBytePane);
    for (int i = 0; i < 3; ++i)
        Press(WXK_RIGHT, wxMOD_SHIFT);
    EXPECT_EQ(View()->State().GetAnchor(), 0x10u);
    EXPECT_EQ(View()->State().GetCursor(), 0x13u);
}

// Each case checks that the anchor ends at the cursor, because a key without Shift collapses the
// selection.
TEST_F(HexInputTest, CursorKeysMoveToTheirOffsets)
{
    GetAppSettings().bInsertMode = true;
    const uint64_t lineBytes = uint64_t(View()->State().GetSettings().iLineBytes);
    const uint64_t page = uint64_t(View()->State().GetVisibleLines());
    ASSERT_EQ(lineBytes, 16u);
    ASSERT_GT(page, 2u);
    // Four pages in, so Page Up from here moves a full page without reaching the start.
    const uint64_t far = 0x25 + 4 * page * lineBytes;
    struct Case {
        uint64_t from;
        int key;
        int modifiers;
        uint64_t expected;
    };
    // End stops on the line's last byte (0x2F), not past it. Page Up from 0x25, less than a page
    // in, keeps the column and gives 0x05. Page Down near the end and Right at the end both stop
    // at kFileSize.
    const Case cases[] = {
        {0x25, WXK_HOME, wxMOD_NONE, 0x20},
        {0x25, WXK_END, wxMOD_NONE, 0x2F},
        {0x25, WXK_HOME, wxMOD_CONTROL, 0},
        {0x25, WXK_END, wxMOD_CONTROL, kFileSize},
        {0x25, WXK_PAGEDOWN, wxMOD_NONE, 0x25 + page * lineBytes},
        {far, WXK_PAGEUP, wxMOD_NONE, far - page * lineBytes},
        {0x25, WXK_PAGEUP, wxMOD_NONE, 0x05},
        {kFileSize - 3, WXK_PAGEDOWN, wxMOD_NONE, kFileSize},
        {0x25, WXK_UP, wxMOD_NONE, 0x15},
        {0x25, WXK_DOWN, wxMOD_NONE, 0x35},
        {0, WXK_LEFT, wxMOD_NONE, 0},
        {kFileSize, WXK_RIGHT, wxMOD_NONE, kFileSize},
    };
    for (const Case& c : cases) {
        PlaceCursor(c.from, kBytePane);
        Press(c.key, c.modifiers);
        EXPECT_EQ(View()->State().GetCursor(), c.expected) << "from " << c.from << " key " << c.key;
        EXPECT_EQ(View()->State().GetAnchor(), c.expected);
    }
}

// Tab goes 1, 2, 3 and back to 1, and Shift+Tab goes back to 3; neither changes the selection
// 4..9.
TEST_F(HexInputTest, TabStepsThroughTheDataPanesKeepingTheSelection)
{
    View()->Select(4, 9, kBytePane, 0, 17);
    Press(WXK_TAB);
    EXPECT_EQ(View()->State().GetActivePane(), kTextPane);
    Press(WXK_TAB);
    EXPECT_EQ(View()->State().GetActivePane(), kUtf16Pane);
    Press(WXK_TAB);
    EXPECT_EQ(View()->State().GetActivePane(), kBytePane);
    Press(WXK_TAB, wxMOD_SHIFT);
    EXPECT_EQ(View()->State().GetActivePane(), kUtf16Pane);
    EXPECT_EQ(View()->State().GetAnchor(), 4u);
    EXPECT_EQ(View()->State().GetCursor(), 9u);
}

// The handler bound on the frame gets the navigation events: direction true for Ctrl+Tab and false
// with Shift. The view's own pane does not change.
TEST_F(HexInputTest, CtrlTabGoesToTheParentAsNavigation)
{
    std::vector<bool> forward;
    Frame()->Bind(wxEVT_NAVIGATION_KEY, [&forward](wxNavigationKeyEvent& event) {
        forward.push_back(event.GetDirection());
    });
    PlaceCursor(4, kBytePane);
    Press(WXK_TAB, wxMOD_CONTROL);
    Press(WXK_TAB, wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(forward, (std::vector<bool>{true, false}));
    EXPECT_EQ(View()->State().GetActivePane(), kBytePane);
}

// Return at 0x10, outside the link, leaves the cursor where it is; at 0x23 it jumps to 0x300, and
// afterwards the highlight is empty, with its start equal to its end.
TEST_F(HexInputTest, ReturnFollowsTheLinkUnderTheCursor)
{
    View()->SetLink(0x20, 4, 0x300);
    PlaceCursor(0x10, kBytePane);
    Press(WXK_RETURN);
    EXPECT_EQ(View()->State().GetCursor(), 0x10u);
    PlaceCursor(0x23, kBytePane);
    Press(WXK_RETURN);
    EXPECT_EQ(View()->State().GetCursor(), 0x300u);
    EXPECT_EQ(View()->GetMarks().GetHighlightStart(), View()->GetMarks().GetHighlightEnd());
}

// 'f' sets the first digit and leaves the cursor on byte 10 at digit 1; '1' completes 0xF1 and
// moves to 11. The expected bytes show the space writing 0x00 at 11. 'g' is not a hex digit, so it
// beeps and the size stays the same.
TEST_F(HexInputTest, HexDigitsOverwriteDigitByDigitAndAreSaved)
{
    GetAppSettings().bInsertMode = false;
    PlaceCursor(10, kBytePane);
    Type("f");
    EXPECT_EQ(View()->State().GetCursor(), 10u);
    EXPECT_EQ(View()->State().GetDigit(), 1);
    Type("1");
    EXPECT_EQ(View()->State().GetCursor(), 11u);
    Type(" ");
    EXPECT_EQ(DocBytes(10, 3), (std::vector<uint8_t>{0xF1, 0x00, FileBytes()[12]}));
    EXPECT_EQ(View()->State().GetCursor(), 12u);
    EXPECT_EQ(View()->State().GetDigit(), 0);
    Type("g");
    EXPECT_EQ(g_beeps, 1);
    EXPECT_EQ(Doc()->GetSize(), kFileSize);

    // Saving writes the edits to the file on disk, and the bytes on either side stay as they were.
    ASSERT_EQ(Doc()->Save(), SaveResult::Saved);
    std::vector<uint8_t> file = ReadWholeFile(FilePath());
    ASSERT_EQ(file.size(), kFileSize);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 9, file.begin() + 14),
              (std::vector<uint8_t>{FileBytes()[9], 0xF1, 0x00, FileBytes()[12], FileBytes()[13]}));
}

// Both digits make one new byte, 0x41, at 10; the old byte 10 moves to 11 and the size grows by
// one.
TEST_F(HexInputTest, HexDigitsInsertANewByte)
{
    GetAppSettings().bInsertMode = true;
    PlaceCursor(10, kBytePane);
    Type("41");
    EXPECT_EQ(Doc()->GetSize(), kFileSize + 1);
    EXPECT_EQ(DocBytes(9, 3), (std::vector<uint8_t>{FileBytes()[9], 0x41, FileBytes()[10]}));
    EXPECT_EQ(View()->State().GetCursor(), 11u);
    EXPECT_EQ(View()->State().GetDigit(), 0);
}

// A byte in base b takes as many digits as 255 does; a digit typed over 0xFF replaces only
// its own place.
TEST_F(HexInputTest, EveryByteBaseShowsAndTypesTheDigitsOfAByte)
{
    GetAppSettings().bInsertMode = false;
    struct Case {
        int base;
        int digits;
        const char* typed;
        uint8_t byte;
    };
    const Case cases[] = {
        {2, 8, "0", 0x7F},  // 11111111 -> 01111111
        {3, 6, "0", 0x0C},  // 100110 -> 000110
        {4, 4, "1", 0x7F},  // 3333 -> 1333
        {7, 3, "0", 0x0A},  // 513 -> 013
        {8, 3, "1", 0x7F},  // 377 -> 177
        {10, 3, "1", 155},  // 255 -> 155
        {15, 3, "0", 0x1E}, // 120 -> 020
        {16, 2, "0", 0x0F}, // FF -> 0F
    };
    for (const Case& c : cases) {
        ViewSettings settings = View()->State().GetSettings();
        settings.iByteBase = c.base;
        View()->ApplySettings(settings);
        PumpEvents();
        EXPECT_EQ(View()->State().GetDigitsPerByte(), c.digits) << "base " << c.base;
        EXPECT_EQ(View()->State().GetDigitsPerCell(kBytePane), c.digits) << "base " << c.base;
        // Puts byte 10 back to 0xFF before each base, so the typed digit replaces its own place in
        // a known value.
        ASSERT_TRUE(Doc()->PutByte(10, 0xFF));
        PlaceCursor(10, kBytePane);
        Type(c.typed);
        EXPECT_EQ(DocBytes(10, 1), std::vector<uint8_t>{c.byte}) << "base " << c.base;
        EXPECT_EQ(View()->State().GetCursor(), 10u) << "base " << c.base;
        EXPECT_EQ(View()->State().GetDigit(), 1) << "base " << c.base;
    }
    EXPECT_EQ(g_beeps, 0);
}

// Digit 7 is the last of base 2's eight digits. Switching to base 16, which has two, clamps it to
// digit 1 on the same byte.
TEST_F(HexInputTest, ABaseOfFewerDigitsKeepsTheCursorInItsCell)
{
    GetAppSettings().bInsertMode = false;
    ViewSettings settings = View()->State().GetSettings();
    settings.iByteBase = 2;
    View()->ApplySettings(settings);
    View()->Select(10, 10, kBytePane, 7, 17);
    PumpEvents();
    ASSERT_EQ(View()->State().GetDigit(), 7);
    settings.iByteBase = 16;
    View()->ApplySettings(settings);
    PumpEvents();
    EXPECT_EQ(View()->State().GetDigit(), 1);
    EXPECT_EQ(View()->State().GetCursor(), 10u);
}

// Ranges are start and end, with the end excluded: a single hex digit marks byte 10, a text-pane
// character marks one byte, and a UTF-16 character inserted at 30 marks two bytes.
TEST_F(HexInputTest, TypedBytesAreChangedRanges)
{
    GetAppSettings().bInsertMode = false;
    PlaceCursor(10, kBytePane);
    Type("f");
    PlaceCursor(20, kTextPane);
    Type("A");
    GetAppSettings().bInsertMode = true;
    PlaceCursor(30, kUtf16Pane);
    Type("B");
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    for (const ByteRange& range : Doc()->GetChangedRanges())
        ranges.emplace_back(range.start, range.end);
    EXPECT_EQ(ranges, (std::vector<std::pair<uint64_t, uint64_t>>{{10, 11}, {20, 21}, {30, 32}}));
}

// At kFileSize overwrite has nothing to replace, so each of the three panes beeps; the shifted
// UTF-16 cell below gives the fourth beep.
TEST_F(HexInputTest, OverwriteAtTheEndBeepsAndLeavesTheDocument)
{
    GetAppSettings().bInsertMode = false;
    for (int pane : {kBytePane, kTextPane, kUtf16Pane}) {
        PlaceCursor(kFileSize, pane);
        Type("a");
    }
    // With a line shift of 1 the last byte begins a UTF-16 cell that would pass the end.
    View()->SetLineStartShift(1);
    PlaceCursor(kFileSize - 1, kUtf16Pane);
    Type("a");
    EXPECT_EQ(g_beeps, 4);
    EXPECT_EQ(Doc()->GetSize(), kFileSize);
    EXPECT_FALSE(Doc()->IsModified());
}

TEST_F(HexInputTest, TextPanesTypeThroughTheirEncoding)
{
    GetAppSettings().bInsertMode = false;
    // Changed in place, without ApplySettings; the next typed character already uses code page
    // 1250.
    View()->GetSettings().iCodePage = 1250;
    PlaceCursor(0, kTextPane);
    Type("A");
    PostChar(L'\u0141'); // L with stroke: 0xA3 in code page 1250
    // This character has no byte in code page 1250, so it gives the one beep, and byte 2 stays as
    // it was.
    PostChar(L'\u4E00'); // not in code page 1250
    EXPECT_EQ(g_beeps, 1);
    EXPECT_EQ(DocBytes(0, 3), (std::vector<uint8_t>{0x41, 0xA3, FileBytes()[2]}));

    PlaceCursor(4, kUtf16Pane);
    // In the default byte order U+4E00 is written low byte first, 0x00 then 0x4E. After order 1,
    // 'A' is written zero byte first, so the two units end at 8.
    PostChar(L'\u4E00');
    View()->GetSettings().iByteOrder = 1;
    Type("A");
    EXPECT_EQ(DocBytes(4, 4), (std::vector<uint8_t>{0x00, 0x4E, 0x00, 0x41}));
    EXPECT_EQ(View()->State().GetCursor(), 8u);
}

// Characters typed in the UTF-16 pane fill the cells as the pane draws them: cells begin at
// each line's start, a line's odd last byte has none, and after a line's last cell typing goes
// on in cell 0 of the next line, over lines of 15 bytes with each shift and byte order.
TEST_F(HexInputTest, Utf16TypingFillsTheCellsAcrossALineEnd)
{
    struct {
        const char* name;
        int shift, byteOrder;
        bool insert;
        uint64_t cursor;
        uint64_t cell;        // where "A" lands: the start of the cursor's cell
        uint64_t lastCell;    // "B", in the line's last cell; "C" follows in the next line
    } cases[] = {
        {"line shift 1", 1, 0, false, 11, 11, 13},
        {"line shift 1, big-endian, from a cell's second byte", 1, 1, false, 12, 11, 13},
        {"line shift 3", 3, 0, false, 13, 13, 15},
        {"line shift 3, big-endian", 3, 1, false, 14, 13, 15},
        {"line shift 1, inserting", 1, 0, true, 12, 11, 13},
        {"line shift 3, big-endian, inserting", 3, 1, true, 13, 13, 15},
    };
    // One UTF-16 unit of an ASCII character: the character first for order 0, the zero byte first
    // for order 1.
    auto unit = [](char ch, int byteOrder) {
        return byteOrder ? std::vector<uint8_t>{0, uint8_t(ch)}
                         : std::vector<uint8_t>{uint8_t(ch), 0};
    };
    for (const auto& c : cases) {
        // Each case types into the file as it is on disk.
        ASSERT_TRUE(View()->OpenFile(wxString::FromUTF8(FilePath()), false));
        ViewSettings settings = View()->State().GetSettings();
        settings.iLineBytes = 15;
        settings.iByteOrder = c.byteOrder;
        View()->ApplySettings(settings);
        View()->SetLineStartShift(c.shift);
        GetAppSettings().bInsertMode = c.insert;
        PlaceCursor(c.cursor, kUtf16Pane);
        Type("ABC");
        const uint64_t lineEnd = c.lastCell + 3; // the byte without a cell lies between
        std::vector<uint8_t> expected = unit('A', c.byteOrder);
        std::vector<uint8_t> b = unit('B', c.byteOrder), cUnit = unit('C', c.byteOrder);
        expected.insert(expected.end(), b.begin(), b.end());
        // Overwriting passes the byte without a cell by; inserting moves the byte that stood
        // at the cell there, as every later byte moves on.
        expected.push_back(FileBytes()[c.insert ? c.cell : lineEnd - 1]);
        expected.insert(expected.end(), cUnit.begin(), cUnit.end());
        EXPECT_EQ(DocBytes(c.cell, uint32_t(expected.size())), expected) << c.name;
        EXPECT_EQ(View()->State().GetCursor(), lineEnd + 2) << c.name;
        // Inserting adds three two-byte units, six bytes in all.
        EXPECT_EQ(Doc()->GetSize(), kFileSize + (c.insert ? 6 : 0)) << c.name;
        EXPECT_EQ(g_beeps, 0) << c.name;
    }
    // The odd last byte of a line (with the last case's shift 3) has no cell to type into.
    ASSERT_TRUE(View()->OpenFile(wxString::FromUTF8(FilePath()), false));
    GetAppSettings().bInsertMode = false;
    PlaceCursor(17, kUtf16Pane);
    Type("A");
    EXPECT_EQ(g_beeps, 1);
    EXPECT_EQ(DocBytes(17, 1), std::vector<uint8_t>{FileBytes()[17]});
}

// At the end of a document of odd length the caret stands behind the last byte: a character
// typed there goes after it.
TEST_F(HexInputTest, Utf16TypingAtTheEndOfAnOddDocumentGoesAfterTheLastByte)
{
    const std::vector<uint8_t> bytes = TestPattern(25);
    for (int shift : {1, 3}) {
        for (int byteOrder : {0, 1}) {
            // Each shift and byte order gets its own file, so no case starts from another case's
            // edits.
            const std::string name = "odd" + std::to_string(shift) + std::to_string(byteOrder);
            ASSERT_TRUE(View()->OpenFile(wxString::FromUTF8(MakeFile(name, bytes)), false));
            ViewSettings settings = View()->State().GetSettings();
            settings.iLineBytes = 15;
            settings.iByteOrder = byteOrder;
            View()->ApplySettings(settings);
            View()->SetLineStartShift(shift);
            GetAppSettings().bInsertMode = true;
            PlaceCursor(0, kBytePane);
            // Ctrl+End puts the cursor at 25, behind the last byte, and the two Tabs then take the
            // byte pane to the UTF-16 pane.
            Press(WXK_END, wxMOD_CONTROL);
            Press(WXK_TAB);
            Press(WXK_TAB);
            ASSERT_EQ(View()->State().GetActivePane(), kUtf16Pane);
            Type("Z");
            // Byte 24 is untouched, and the unit for 'Z' follows it, in the case's byte order.
            std::vector<uint8_t> end = {bytes[24], 'Z', 0};
            if (byteOrder)
                std::swap(end[1], end[2]);
            EXPECT_EQ(Doc()->GetSize(), 27u) << "shift " << shift;
            EXPECT_EQ(DocBytes(24, 3), end) << "shift " << shift << " order " << byteOrder;
            EXPECT_EQ(View()->State().GetCursor(), 27u) << "shift " << shift;
        }
    }
    EXPECT_EQ(g_beeps, 0);
}

TEST_F(HexInputTest, KeysWithoutACharacterNeverType)
{
    for (bool insert : {false, true}) {
        GetAppSettings().bInsertMode = insert;
        PlaceCursor(10, kTextPane);
        // Delete is among these keys: at cursor 10 in the text pane it neither types nor deletes
        // in either mode.
        for (int key : {WXK_INSERT, WXK_DELETE, WXK_F1, WXK_F3, WXK_F12, WXK_ESCAPE})
            Press(key);
    }
    EXPECT_EQ(Doc()->GetSize(), kFileSize);
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(g_beeps, 0);
}

TEST_F(HexInputTest, BackspaceZeroesOrDeletesTheByteBefore)
{
    PlaceCursor(0, kBytePane);
    // At offset 0 there is no byte before the cursor, so Backspace only beeps.
    Press(WXK_BACK);
    EXPECT_EQ(g_beeps, 1);
    EXPECT_FALSE(Doc()->IsModified());

    GetAppSettings().bInsertMode = false;
    PlaceCursor(5, kBytePane);
    Press(WXK_BACK);
    EXPECT_EQ(DocBytes(4, 1), std::vector<uint8_t>{0});
    EXPECT_EQ(View()->State().GetCursor(), 4u);

    GetAppSettings().bInsertMode = true;
    // Insert mode removes byte 3, so the zero written at 4 moves to 3.
    Press(WXK_BACK);
    EXPECT_EQ(Doc()->GetSize(), kFileSize - 1);
    EXPECT_EQ(DocBytes(3, 1), std::vector<uint8_t>{0});
    EXPECT_EQ(View()->State().GetCursor(), 3u);
}

TEST_F(HexInputTest, DragFromARightHalfSelectsFromTheNextByteAndEndsOnRelease)
{
    wxUIActionSimulator sim;
    // A press on the right quarter of cell 2 sets the anchor at 3, the next byte; moves to the
    // left quarters of cells 6 and 7 put the cursor at 6 and then 7.
    sim.MouseMove(CellPoint(0, 2, true));
    PumpEvents();
    sim.MouseDown();
    EXPECT_TRUE(WaitUntil([this] { return View()->IsDragging(); }));
    sim.MouseMove(CellPoint(0, 6, false));
    EXPECT_TRUE(WaitUntil([this] { return View()->State().GetCursor() == 6u; }));
    sim.MouseMove(CellPoint(0, 7, false));
    EXPECT_TRUE(WaitUntil([this] { return View()->State().GetCursor() == 7u; }));
    sim.MouseUp();
    EXPECT_TRUE(WaitUntil([this] { return !View()->IsDragging(); }));
    // Releasing the button ends the drag and also gives up the mouse capture.
    EXPECT_FALSE(View()->HasCapture());
    EXPECT_EQ(View()->State().GetAnchor(), 3u);
    EXPECT_EQ(View()->State().GetCursor(), 7u);
    EXPECT_EQ(View()->State().GetActivePane(), kBytePane);
}

// Shift+click on the right half of a UTF-16 cell takes that whole cell in, as a drag does,
// also the last cell of a line whose odd last byte has none.
TEST_F(HexInputTest, ShiftClickOnAUtf16CellsRightHalfTakesTheWholeCell)
{
    struct {
        int shift;
        uint64_t line;
        int cell;
        uint64_t cursor;
    } cases[] = {
        {1, 1, 2, 7}, {1, 1, 6, 15}, {3, 0, 6, 2}, {3, 1, 6, 17}, {3, 2, 3, 26},
    };
    ViewSettings settings = View()->State().GetSettings();
    settings.iLineBytes = 15;
    View()->ApplySettings(settings);
    wxUIActionSimulator sim;
    for (const auto& c : cases) {
        View()->SetLineStartShift(c.shift);
        // Starts every case from cursor 40, so a moved cursor shows that the click was handled,
        // and Shift keeps the anchor at 40.
        PlaceCursor(40, kUtf16Pane);
        wxRect rect = View()->State().GetCellRect(c.line, c.cell, 1, kUtf16Pane, 0);
        sim.MouseMove(View()->ClientToScreen(
            wxPoint(rect.x + rect.width * 3 / 4, rect.y + rect.height / 2)));
        PumpEvents();
        sim.KeyDown(WXK_SHIFT);
        sim.MouseClick();
        EXPECT_TRUE(
            WaitUntil([&] { return View()->State().GetCursor() != 40u && !View()->IsDragging(); }));
        sim.KeyUp(WXK_SHIFT);
        PumpEvents();
        EXPECT_EQ(View()->State().GetAnchor(), 40u) << "shift " << c.shift << " cell " << c.cell;
        EXPECT_EQ(View()->State().GetCursor(), c.cursor)
            << "shift " << c.shift << " cell " << c.cell;
    }
}

// A click on a UTF-16 cell puts the cursor on the bytes drawn in it, also on a shifted first
// line whose room before its bytes is odd.
TEST_F(HexInputTest, AClickOnAUtf16CellTakesTheBytesDrawnThere)
{
    struct {
        int lineBytes, shift;
        uint64_t line;
        int cell;
        uint64_t cursor;
    } cases[] = {
        {15, 4, 0, 5, 0}, {15, 4, 0, 6, 2}, {16, 5, 0, 6, 2}, {16, 4, 0, 7, 2}, {15, 0, 1, 6, 27},
    };
    wxUIActionSimulator sim;
    for (const auto& c : cases) {
        ViewSettings settings = View()->State().GetSettings();
        settings.iLineBytes = c.lineBytes;
        View()->ApplySettings(settings);
        View()->SetLineStartShift(c.shift);
        // Wide enough for the whole line, so no cell lies beyond the window's right edge.
        ASSERT_TRUE(ResizeFrameClient(wxSize(View()->State().GetLineWidth() + 40, 300)));
        PlaceCursor(40, kBytePane);
        wxRect rect = View()->State().GetCellRect(c.line, c.cell, 1, kUtf16Pane, 0);
        sim.MouseMove(
            View()->ClientToScreen(wxPoint(rect.x + rect.width / 4, rect.y + rect.height / 2)));
        PumpEvents();
        sim.MouseClick();
        EXPECT_TRUE(
            WaitUntil([&] { return View()->State().GetCursor() != 40u && !View()->IsDragging(); }));
        EXPECT_EQ(View()->State().GetCursor(), c.cursor)
            << c.lineBytes << " shift " << c.shift << " cell " << c.cell;
        EXPECT_EQ(View()->State().GetActivePane(), kUtf16Pane);
    }
}

TEST_F(HexInputTest, ALostCaptureEndsTheDrag)
{
    wxUIActionSimulator sim;
    sim.MouseMove(CellPoint(1, 1, false));
    PumpEvents();
    sim.MouseDown();
    PumpEvents();
    ASSERT_TRUE(View()->IsDragging());
    // Processed directly on the view's handler, as if the display had taken the capture away in
    // the middle of the drag.
    wxMouseCaptureLostEvent lost(View()->GetId());
    View()->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(View()->IsDragging());
    sim.MouseUp();
    PumpEvents();
    EXPECT_EQ(View()->State().GetCursor(), 0x11u);
}

// Keys pressed while the program is busy are handled after their Shift went up: each key
// and the command it becomes take Shift from the press itself.
TEST_F(HexInputTest, KeysQueuedWhileBusyKeepTheirShift)
{
    const std::string path = folder.File("big.bin");
    WriteWholeFile(path, {});
    constexpr uint64_t kSize = uint64_t(64) << 30;
    std::filesystem::resize_file(path, kSize); // sparse: no room taken
    ASSERT_TRUE(View()->OpenFile(wxString::FromUTF8(path), false));
    PumpEvents();
    Focus();
    PlaceCursor(0x10, kBytePane);
    // Pressed and released back to back while nothing handles events yet: a command of the
    // view's keys, then a key the view reads itself.
    wxUIActionSimulator sim;
    // Char sends the press and the release together, with the modifiers held only for that key.
    // The first key sets the anchor at 0 and the second extends to kSize.
    sim.Char(WXK_HOME, wxMOD_CONTROL);
    sim.Char(WXK_END, wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_TRUE(WaitUntil([this] { return View()->State().GetCursor() == kSize; }));
    EXPECT_EQ(View()->State().GetAnchor(), 0u);

    // Ctrl+End moves both ends to kSize, and Shift+Left then extends the selection one byte back
    // while keeping the anchor.
    sim.Char(WXK_END, wxMOD_CONTROL);
    sim.Char(WXK_LEFT, wxMOD_SHIFT);
    ASSERT_TRUE(WaitUntil([this] { return View()->State().GetCursor() == kSize - 1; }));
    EXPECT_EQ(View()->State().GetAnchor(), kSize);
}

TEST_F(HexInputTest, ShiftFromTheHookExtendsACommand)
{
    // The hook reports Shift as held, so posting the end-of-line command extends the selection
    // from 0x25 to 0x2F instead of moving it.
    ShiftStateHook previous = SetShiftStateHook([] { return true; });
    PlaceCursor(0x25, kBytePane);
    PostCommand(105);
    // Restored right after the command, so later code reads the real Shift state again.
    SetShiftStateHook(previous);
    EXPECT_EQ(View()->State().GetAnchor(), 0x25u);
    EXPECT_EQ(View()->State().GetCursor(), 0x2Fu);
}

} // namespace
