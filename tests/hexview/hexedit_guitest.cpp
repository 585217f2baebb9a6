// The hex view's edit commands, sent as menu commands to a view whose owner has a clipboard.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/radiobox.h>
#include <wx/testing.h>

#include "dialogs/pasteformatdialog.h"
#include "document/hexdoc.h"
#include "hexview/clipboardmanager.h"
#include "hexview/editcommandhandler.h"
#include "models/pasteinterpret.h"
#include "platform/beep.h"
#include "settings/appsettings.h"
#include "support/clipboardtext_gui.h"
#include "support/hexwnd_fixture_gui.h"

namespace {

// Pane indices passed to Select: 1 is the byte pane, 2 the text pane and 3 the UTF-16 pane.
constexpr int kBytePane = 1;
constexpr int kTextPane = 2;
constexpr int kUtf16Pane = 3;

// Counts calls of the beep hook that SetUp installs, and SetUp resets it, so each test compares it
// with exact counts.
int g_beeps = 0;

std::vector<uint8_t> Ascii26()
{
    std::vector<uint8_t> bytes;
    for (char c = 'A'; c <= 'Z'; ++c)
        bytes.push_back(uint8_t(c));
    return bytes;
}

// Lends the fixture's view owner a clipboard manager and sends beeps into g_beeps for the length
// of each test.
class HexEditTest : public HexWndFixture {
protected:
    void SetUp() override
    {
        HexWndFixture::SetUp();
        // The clipboard commands go through this pointer, and
        // WithoutAClipboardCopyCutAndPasteDoNothing sets it to null to check that they then do
        // nothing.
        owner.clipboard = &m_clipboard;
        g_beeps = 0;
        // The previous hook is kept so TearDown can put it back; otherwise this lambda would go on
        // counting beeps after the test ends.
        m_previousBeep = SetBeepHook([] { ++g_beeps; });
    }

    void TearDown() override
    {
        // Undone before the fixture's own TearDown, in the reverse order of SetUp.
        SetBeepHook(m_previousBeep);
        HexWndFixture::TearDown();
    }

    // Opens the fixture's file again with the read-only flag set. An ASSERT that fails here
    // returns only from this helper, not from the calling test.
    void ReopenReadOnly()
    {
        ASSERT_TRUE(View()->OpenFile(wxString::FromUTF8(FilePath()), true));
        ASSERT_TRUE(View()->State().IsReadOnly());
    }

    // Puts text on the system clipboard without going through the view, so a paste command gets
    // known input; the locker keeps the clipboard open until it leaves scope.
    static void PlaceText(const wxString& text)
    {
        wxClipboardLocker locker;
        ASSERT_TRUE(!!locker);
        ASSERT_TRUE(wxTheClipboard->SetData(new wxTextDataObject(text)));
    }

    // Bytes of the file as the fixture wrote it, for comparing with the document after edits;
    // offset + length must stay within FileBytes().
    std::vector<uint8_t> FileRange(size_t offset, size_t length)
    {
        return std::vector<uint8_t>(FileBytes().begin() + long(offset),
                                    FileBytes().begin() + long(offset + length));
    }

    // Owned by the test and lent to owner.clipboard by pointer, so it must outlive every command
    // the view runs.
    ClipboardManager m_clipboard;
    BeepHook m_previousBeep = nullptr;
};

// In insert mode the paste grows the document: the four bytes selected at 4..8 are inserted at
// 0x100, and the byte that stood at 0x100 moves to 0x104.
TEST_F(HexEditTest, SelectAllCopyAndPaste)
{
    GetAppSettings().bInsertMode = true;
    PostCommand(120);
    EXPECT_EQ(View()->State().GetAnchor(), 0u);
    EXPECT_EQ(View()->State().GetCursor(), kFileSize);

    View()->Select(4, 8, kBytePane, 0, 17);
    PostCommand(121);
    View()->Select(0x100, 0x100, kBytePane, 0, 17);
    PostCommand(123);
    EXPECT_EQ(Doc()->GetSize(), kFileSize + 4);
    EXPECT_EQ(DocBytes(0x100, 4), FileRange(4, 4));
    EXPECT_EQ(DocBytes(0x104, 1), FileRange(0x100, 1));
}

// Select(8, 4) puts the anchor after the cursor, so the selection covers bytes 4 to 7. After the
// cut, both ends sit at 4, where the old byte 8 now is.
TEST_F(HexEditTest, CutUndoRedo)
{
    GetAppSettings().bInsertMode = true;
    View()->Select(8, 4, kBytePane, 0, 17);
    PostCommand(124);
    EXPECT_EQ(Doc()->GetSize(), kFileSize - 4);
    EXPECT_EQ(View()->State().GetCursor(), 4u);
    EXPECT_EQ(View()->State().GetAnchor(), 4u);
    EXPECT_EQ(DocBytes(4, 1), FileRange(8, 1));
    PostCommand(145);
    EXPECT_EQ(Doc()->GetSize(), kFileSize);
    EXPECT_EQ(DocBytes(4, 4), FileRange(4, 4));
    PostCommand(146);
    EXPECT_EQ(Doc()->GetSize(), kFileSize - 4);
}

// In overwrite mode the selection 2..5 is zeroed in place (bytes 2, 3 and 4) and the size stays
// the same; in insert mode Backspace over 10..12 removes those two bytes.
TEST_F(HexEditTest, DeleteAndBackspaceOverASelection)
{
    GetAppSettings().bInsertMode = false;
    View()->Select(2, 5, kBytePane, 0, 17);
    PostCommand(125);
    EXPECT_EQ(Doc()->GetSize(), kFileSize);
    EXPECT_EQ(DocBytes(1, 5), (std::vector<uint8_t>{FileBytes()[1], 0, 0, 0, FileBytes()[5]}));
    EXPECT_EQ(View()->State().GetCursor(), 2u);

    GetAppSettings().bInsertMode = true;
    View()->Select(10, 12, kBytePane, 0, 17);
    View()->GetPaneInput().Backspace();
    EXPECT_EQ(Doc()->GetSize(), kFileSize - 2);
    EXPECT_EQ(View()->State().GetCursor(), 10u);
}

TEST_F(HexEditTest, CopyFromTheTextPaneGivesOtherProgramsEveryByte)
{
    // Seven non-zero bytes and then nine zeros, which the expected text shows as nine spaces.
    const std::vector<uint8_t> header = {0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(View()->OpenFile(wxString::FromUTF8(MakeFile("elf", header)), false));
    View()->Select(0, 16, kTextPane, 0, 17);
    PostCommand(121);

    wxClipboardLocker locker;
    ASSERT_TRUE(!!locker);
    wxTextDataObject text;
    ASSERT_TRUE(wxTheClipboard->GetData(text));
    // The text pane shows a zero byte as a blank.
    EXPECT_EQ(text.GetText(), wxString(L"\x7F" L"ELF\x02\x01\x01") + wxString(9, ' '));
}

// The view hands its lines and byte order to the copy and the paste of its UTF-16 pane.
TEST_F(HexEditTest, TheUtf16PaneCopiesAndPastesItsOwnCells)
{
    // Byte order 1 reads each unit with its zero byte first, so the units at 1..6 and 8..13 give
    // "ABCDEF". The '?' at 7, the odd last byte of a line, falls in no cell and is not copied.
    const std::vector<uint8_t> bytes = {'z', 0, 'A', 0, 'B', 0, 'C', '?', 0, 'D', 0, 'E', 0, 'F'};
    ASSERT_TRUE(View()->OpenFile(wxString::FromUTF8(MakeFile("units", bytes)), false));
    ViewSettings settings = View()->State().GetSettings();
    settings.iLineBytes = 7;
    settings.iByteOrder = 1;
    View()->ApplySettings(settings);
    View()->SetLineStartShift(1);
    View()->Select(2, 13, kUtf16Pane, 0, 17);
    ASSERT_TRUE(CopySelectionAs(*View(), CopyFormat(CopyFormat::SameAsCurrentPane)));
    EXPECT_EQ(ClipboardText(), "ABCDEF");

    {
        wxClipboardLocker locker;
        ASSERT_TRUE(!!locker);
        ASSERT_TRUE(wxTheClipboard->SetData(new wxTextDataObject("xy")));
    }
    GetAppSettings().bInsertMode = false;
    // The cursor at 11 lies in the cell 10..11, so the overwrite starts at 10 and writes each unit
    // with its zero byte first.
    View()->Select(11, 11, kUtf16Pane, 0, 17);
    PostCommand(123);
    EXPECT_EQ(DocBytes(10, 4), (std::vector<uint8_t>{0, 'x', 0, 'y'}));
}

// "As shown on screen" copies the lines the selection touches as the view draws them: the
// address, the byte column and the text, unselected places blank.
TEST_F(HexEditTest, AsShownOnScreenCopiesTheLinesAsDrawn)
{
    // Bytes 6..9 are 'G' to 'J'. With 8-byte lines they cross the line break at 8, so two lines
    // are copied.
    ASSERT_TRUE(View()->OpenFile(wxString::FromUTF8(MakeFile("abc", Ascii26())), false));
    ViewSettings settings = View()->State().GetSettings();
    settings.iLineBytes = 8;
    View()->ApplySettings(settings);
    View()->Select(6, 10, kBytePane, 0, 17);
    ASSERT_TRUE(CopySelectionAs(*View(), CopyFormat(CopyFormat::AsShownOnScreen)));
    // The UTF-16 column shows each two bytes as one character, here the stand-in of the
    // font's missing ones.
    EXPECT_EQ(ClipboardText(), wxString::FromUTF8("00                     47 48        GH     \u00B7\r\n"
                                                  "08  49 4A                     IJ        \u00B7\r\n"));
}

// With no clipboard, the cut and the paste leave the size as it was and the document unmodified.
TEST_F(HexEditTest, WithoutAClipboardCopyCutAndPasteDoNothing)
{
    owner.clipboard = nullptr;
    GetAppSettings().bInsertMode = true;
    View()->Select(4, 8, kBytePane, 0, 17);
    PostCommand(124);
    PostCommand(123);
    EXPECT_EQ(Doc()->GetSize(), kFileSize);
    EXPECT_FALSE(Doc()->IsModified());
}

// On a read-only view the cut still copies 4..7 as spaced hex digits ending in CRLF, replacing the
// "before" put there first. It then beeps once and leaves the bytes and the selection untouched.
TEST_F(HexEditTest, CutOnAReadOnlyViewCopiesAndBeeps)
{
    ReopenReadOnly();
    PlaceText("before");
    View()->Select(4, 8, kBytePane, 0, 17);
    PostCommand(124);
    EXPECT_EQ(ClipboardText(), wxString::Format("%02X %02X %02X %02X\r\n", FileBytes()[4],
                                                FileBytes()[5], FileBytes()[6], FileBytes()[7]));
    EXPECT_EQ(g_beeps, 1);
    EXPECT_EQ(Doc()->GetSize(), kFileSize);
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(DocBytes(4, 4), FileRange(4, 4));
    EXPECT_EQ(View()->State().GetAnchor(), 4u);
    EXPECT_EQ(View()->State().GetCursor(), 8u);
}

// Answers "Paste Format" with `mode`, noting its parent and the mode it offered first.
class ChoosePasteMode : public wxExpectModalBase<PasteFormatDialog, ChoosePasteMode> {
public:
    // The two pointers point at the test's own locals and must stay valid until the dialog has
    // been handled.
    ChoosePasteMode(int mode, wxWindow** parent, int* offered)
        : m_mode(mode), m_parent(parent), m_offered(offered)
    {
    }

protected:
    // Reads the parent and the mode before changing the selection, so offered is the mode the
    // dialog opened with. Returning wxID_OK acts as if the user accepted.
    int OnInvoked(PasteFormatDialog* dialog) const override
    {
        *m_parent = dialog->GetParent();
        *m_offered = dialog->GetMode();
        dialog->GetFormatBox()->SetSelection(m_mode);
        return wxID_OK;
    }

private:
    int m_mode;
    wxWindow** m_parent;
    int* m_offered;
};

// Picking PasteHex turns "41 42" into the two bytes 0x41 and 0x42, inserted at 4 even though the
// cursor is in the text pane. The cursor then ends after them at 6.
TEST_F(HexEditTest, PasteAsAsksForTheFormat)
{
    PlaceText("41 42");
    View()->Select(4, 4, kTextPane, 0, 17);
    wxWindow* parent = nullptr;
    int offered = -1;
    wxTEST_DIALOG(PostCommand(127), ChoosePasteMode(PasteHex, &parent, &offered));
    EXPECT_EQ(parent, View());
    EXPECT_EQ(offered, PasteAuto);
    EXPECT_EQ(Doc()->GetSize(), kFileSize + 2);
    EXPECT_EQ(DocBytes(4, 3), (std::vector<uint8_t>{0x41, 0x42, FileBytes()[4]}));
    EXPECT_EQ(View()->State().GetCursor(), 6u);

    // A cancelled dialog changes nothing and does not beep.
    wxTEST_DIALOG(PostCommand(127), wxExpectDismissableModal<PasteFormatDialog>(wxID_CANCEL));
    EXPECT_EQ(Doc()->GetSize(), kFileSize + 2);
    EXPECT_EQ(g_beeps, 0);
}

TEST_F(HexEditTest, PasteOnAReadOnlyViewBeeps)
{
    ReopenReadOnly();
    PlaceText("41 42");
    View()->Select(4, 4, kBytePane, 0, 17);
    // g_beeps is reset on each pass, so each command must beep exactly once by itself.
    for (int command : {123, 127}) {
        g_beeps = 0;
        PostCommand(command);
        EXPECT_EQ(g_beeps, 1) << "command " << command;
    }
    EXPECT_EQ(Doc()->GetSize(), kFileSize);
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(DocBytes(0, 8), FileRange(0, 8));
}

} // namespace
