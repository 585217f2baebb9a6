// The hex view's tool commands and diagnostic keys in a real frame, over images made by
// mkfs.fat and mtools.
#include <cinttypes>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>
#include <wx/uiaction.h>

#include "app/frame_fixture.h"
#include "app/oxstatusbar.h"
#include "app/waituntil.h"
#include "dialogs/recentchoice.h"
#include "document/hexdoc.h"
#include "formats/fatvolume.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "models/keystate.h"
#include "support/clipboardtext_gui.h"
#include "support/fat_fixtures.h"

namespace {

// Enters `text` in a recent-choice prompt as its OK button would; with `prompt`, keeps the
// texts of the prompt's labels.
class AnswerRecent : public wxExpectModalBase<oxRecentChoiceDialog, AnswerRecent> {
public:
    explicit AnswerRecent(const std::string& text, wxString* prompt = nullptr)
        : m_text(text), m_prompt(prompt)
    {
    }

protected:
    int OnInvoked(oxRecentChoiceDialog* dialog) const override
    {
        if (m_prompt)
            for (wxWindow* child : dialog->GetChildren())
                if (auto* label = wxDynamicCast(child, wxStaticText))
                    *m_prompt += label->GetLabel();
        dialog->GetChoice()->SetValue(wxString::FromUTF8(m_text));
        dialog->GetChoice()->SaveHistory();
        return wxID_OK;
    }

private:
    std::string m_text;
    wxString* m_prompt;
};

class AnswerText : public wxExpectModalBase<wxTextEntryDialog, AnswerText> {
public:
    explicit AnswerText(const std::string& text) : m_text(text) {}

protected:
    int OnInvoked(wxTextEntryDialog* dialog) const override
    {
        dialog->SetValue(wxString::FromUTF8(m_text));
        return wxID_OK;
    }

private:
    std::string m_text;
};

class HexToolsTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
    }

    // A FAT16 image where "/D" lies in clusters 3, 5 and 6 (the hole "/B" left, then after
    // "/C"), and "/E.BIN" of 700 bytes, deleted, lies before "/F".
    void StartOverImage()
    {
        ToolImage image(folder.Path(), 16);
        ASSERT_TRUE(image.IsOk());
        ASSERT_TRUE(image.Copy("/A", std::vector<uint8_t>(512, 'a'), 1600000000) &&
                    image.Copy("/B", std::vector<uint8_t>(512, 'b'), 1600000000) &&
                    image.Copy("/C", std::vector<uint8_t>(512, 'c'), 1600000000) &&
                    image.Delete("/B") &&
                    image.Copy("/D", std::vector<uint8_t>(1536, 'd'), 1600000000));
        m_deleted = std::vector<uint8_t>(700);
        for (size_t i = 0; i < m_deleted.size(); ++i)
            m_deleted[i] = uint8_t(i * 7 + 1);
        ASSERT_TRUE(image.Copy("/E.BIN", m_deleted, 1614834368) &&
                    image.Copy("/F", std::vector<uint8_t>(100, 'f'), 1600000000) &&
                    image.Delete("/E.BIN"));
        Start({image.Path()});
        ASSERT_NE(View(), nullptr);
        ASSERT_TRUE(Volume().IsValid());
    }

    void TearDown() override
    {
        FrameFixture::TearDown();
        if (!m_previousFolder.empty())
            std::filesystem::current_path(m_previousFolder);
    }

    // The reverse map, which backward walks need, built in the test's folder.
    void BuildMap()
    {
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(folder.Path());
        prompts.yesNoAnswers = {true};
        Volume().BuildBackwardFat();
        ASSERT_TRUE(std::filesystem::exists(folder.File("backward.fat")));
    }

    HexWnd* View() { return m_frame->GetActiveHexWnd(); }
    FatVolume& Volume() { return View()->GetFatVolume(); }
    uint64_t Data(uint64_t cluster) { return Volume().GetRegionOffset(kFatRegionData, cluster); }

    void Key(int key, int modifiers = wxMOD_NONE)
    {
        View()->SetFocus();
        ASSERT_TRUE(WaitUntil([this] { return wxWindow::FindFocus() == View(); }));
        wxUIActionSimulator().Char(key, modifiers);
    }
    void ExpectKeyMoves(int key, int modifiers, uint64_t anchor, uint64_t cursor)
    {
        Key(key, modifiers);
        EXPECT_TRUE(WaitUntil([&] { return View()->State().GetCursor() == cursor; }))
            << "at " << View()->State().GetCursor() << ", expected " << cursor;
        EXPECT_EQ(View()->State().GetAnchor(), anchor);
    }

    std::vector<uint8_t> m_deleted;
    std::filesystem::path m_previousFolder;
};

} // namespace

TEST_F(HexToolsTest, ArrowsStepAFragmentedChain)
{
    StartOverImage();
    const int64_t d = Volume().FindPath("/D");
    ASSERT_EQ(d, 3);
    ASSERT_EQ(Volume().ReadFatEntry(3), 5u);
    ASSERT_EQ(Volume().ReadFatEntry(5), 6u);

    View()->MoveCursor(Data(3) + 10, false, 0, 0, 0);
    ExpectKeyMoves(WXK_LEFT, wxMOD_ALT, Data(3), Data(3)); // to the cluster's start first
    ExpectKeyMoves(WXK_RIGHT, wxMOD_ALT, Data(5), Data(5)); // along the chain
    ExpectKeyMoves(WXK_RIGHT, wxMOD_CONTROL, Data(6), Data(6)); // numerically
    // The key's Shift is up again before the event is handled: the hook stands in for it.
    ShiftStateHook previousHook = SetShiftStateHook([] { return true; });
    ExpectKeyMoves(WXK_LEFT, wxMOD_CONTROL | wxMOD_SHIFT, Data(6), Data(5)); // extending
    SetShiftStateHook(previousHook);

    BuildMap();
    View()->MoveCursor(Data(5), false, 0, 0, 0);
    ExpectKeyMoves(WXK_LEFT, wxMOD_ALT, Data(3), Data(3));

    // In a FAT the same keys step the entries.
    const uint64_t fat = Volume().GetLayout().fatStart;
    View()->MoveCursor(fat + 3 * 2, false, 0, 0, 0);
    ExpectKeyMoves(WXK_RIGHT, wxMOD_ALT, fat + 5 * 2, fat + 5 * 2);
}

// A backward step that the out-of-date reverse map cannot make says so; once the FAT is as
// the map was built from it again, the step works.
TEST_F(HexToolsTest, AStepBackThroughAnOutOfDateMapSaysSoUntilTheFatMatchesAgain)
{
    WriteSettings("bDefaultReadOnly=0\n");
    StartOverImage();
    BuildMap();
    HexDoc* doc = View()->State().GetDocument();
    const uint8_t end16[2] = {0xFF, 0xFF};
    // /D's first cluster 3 no longer leads to 5.
    ASSERT_TRUE(doc->ReplaceAt(Volume().GetLayout().fatStart + 3 * 2, 2, end16, 2));
    View()->MoveCursor(Data(5), false, 0, 0, 0);
    Key(WXK_LEFT, wxMOD_ALT);
    ASSERT_TRUE(WaitUntil([this] { return !prompts.Texts("message").empty(); }));
    EXPECT_NE(prompts.Texts("message")[0].find("backward.fat"), std::string::npos);
    EXPECT_EQ(View()->State().GetCursor(), Data(5));
    SendCommand(IDM_FIRST_CLUSTER);
    EXPECT_EQ(prompts.Texts("message").size(), 2u);
    EXPECT_EQ(View()->State().GetCursor(), Data(5));

    ASSERT_TRUE(doc->Undo());
    View()->MoveCursor(Data(5), false, 0, 0, 0);
    ExpectKeyMoves(WXK_LEFT, wxMOD_ALT, Data(3), Data(3));
    EXPECT_EQ(prompts.Texts("message").size(), 2u);
}

TEST_F(HexToolsTest, Fat12StepsEveryEntryBothWaysAndGoesToItsCluster)
{
    ToolImage image(folder.Path(), 12);
    ASSERT_TRUE(image.IsOk() && image.Copy("/A", std::vector<uint8_t>(8 * 512, 'a'), 1600000000));
    Start({image.Path()});
    ASSERT_TRUE(Volume().IsValid());
    ASSERT_EQ(Volume().FindPath("/A"), 2);
    // Entry c starts at byte c * 3 / 2 of the FAT, odd entries in the middle of a byte pair.
    const uint64_t fat = Volume().GetLayout().fatStart;
    const auto entry = [fat](uint64_t c) { return fat + c * 3 / 2; };

    View()->MoveCursor(entry(2), false, 0, 0, 0);
    for (uint64_t c = 3; c <= 9; ++c) // along the chain
        ExpectKeyMoves(WXK_RIGHT, wxMOD_ALT, entry(c), entry(c));
    for (uint64_t c = 8; c >= 2; --c) // numerically
        ExpectKeyMoves(WXK_LEFT, wxMOD_CONTROL, entry(c), entry(c));
    for (uint64_t c = 3; c <= 6; ++c)
        ExpectKeyMoves(WXK_RIGHT, wxMOD_CONTROL, entry(c), entry(c));
    // From within an entry, back to its start first.
    View()->MoveCursor(entry(5) + 1, false, 0, 0, 0);
    ExpectKeyMoves(WXK_LEFT, wxMOD_CONTROL, entry(5), entry(5));

    // Alt+J from an odd entry's last byte lands on its cluster, and back on its entry.
    View()->MoveCursor(entry(5) + 1, false, 0, 0, 0);
    ExpectKeyMoves('j', wxMOD_ALT, Data(5), Data(5));
    ExpectKeyMoves('j', wxMOD_ALT, entry(5), entry(5));
}

TEST_F(HexToolsTest, AStepThatFindsSomethingClearsTheEndNote)
{
    // The run of 'a' ends at 4, in the one binary byte.
    Start({File("a.bin", "aaaa\x01" "bbbb")});
    auto* bar = m_frame->GetOxStatusBar();
    const auto note = [bar] { return bar->GetStatusText(oxStatusBar::kHelpField); };
    // Ctrl+B and Ctrl+E from the last byte find nothing; either from 0 finds the byte at 4.
    for (char failing : {'b', 'e'})
        for (char finding : {'b', 'e'}) {
            SCOPED_TRACE(std::string("Ctrl+") + finding + " after Ctrl+" + failing);
            View()->MoveCursor(8, false, 0, 0, 0);
            Key(failing, wxMOD_CONTROL);
            ASSERT_TRUE(WaitUntil([&] { return !note().empty(); }));
            View()->MoveCursor(0, false, 0, 0, 0);
            Key(finding, wxMOD_CONTROL);
            EXPECT_TRUE(WaitUntil([&] { return View()->State().GetAnchor() == 4u; }));
            EXPECT_TRUE(WaitUntil([&] { return note().empty(); })) << note();
        }
}

TEST_F(HexToolsTest, GoToCommandsLandWhereTheImageSays)
{
    StartOverImage();
    const uint64_t fat = Volume().GetLayout().fatStart;
    View()->MoveCursor(Data(5) + 3, false, 0, 0, 0);
    SendCommand(IDM_GO_TO_FAT_ENTRY);
    EXPECT_EQ(View()->State().GetCursor(), fat + 5 * 2);
    SendCommand(IDM_GO_TO_FAT_ENTRY);
    EXPECT_EQ(View()->State().GetCursor(), Data(5));
    BuildMap();
    SendCommand(IDM_FIRST_CLUSTER);
    EXPECT_EQ(View()->State().GetCursor(), Data(3));
    SendCommand(IDM_LAST_CLUSTER);
    EXPECT_EQ(View()->State().GetCursor(), Data(6));
    wxTEST_DIALOG(SendCommand(IDM_GO_TO_PATH), AnswerText("/C"));
    EXPECT_EQ(View()->State().GetCursor(), Data(4));
    wxTEST_DIALOG(SendCommand(IDM_GO_TO_CLUSTER), AnswerRecent("0x5"));
    EXPECT_EQ(View()->State().GetCursor(), Data(5));

    wxTEST_DIALOG(SendCommand(IDM_GO_TO_CLUSTER), AnswerRecent("zz"));
    EXPECT_EQ(prompts.Texts("message"), std::vector<std::string>{"I didn't understand \"zz\""});
    EXPECT_EQ(View()->State().GetCursor(), Data(5));
}

TEST_F(HexToolsTest, AutoSaveWritesADeletedFileWithItsTime)
{
    StartOverImage();
    HexDoc* doc = View()->State().GetDocument();
    const uint64_t root = Volume().GetLayout().rootStart;
    uint64_t entry = root;
    while (doc->GetAt(entry) != 0xE5 || doc->GetAt(entry + 1) != ' ' || doc->GetAt(entry + 8) != 'B')
        ASSERT_LT(entry += 32, root + 32 * 16);
    View()->MoveCursor(entry + 7, false, 0, 0, 0);
    const std::string out = folder.File("saved.bin");
    prompts.saveFileNames = {out};
    SendCommand(IDM_FAT_AUTO_SAVE);
    std::ifstream in(out, std::ios::binary);
    std::vector<uint8_t> saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, m_deleted);
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1614834368);
    EXPECT_EQ(prompts.Texts("message"), std::vector<std::string>{"700 bytes saved."});
}

// /D lies in two runs, around /C: its cluster chain gives its bytes, not the clusters between.
TEST_F(HexToolsTest, AutoSaveFollowsTheClusterChainOfAFragmentedFile)
{
    StartOverImage();
    HexDoc* doc = View()->State().GetDocument();
    const uint64_t root = Volume().GetLayout().rootStart;
    uint64_t entry = root;
    while (doc->GetAt(entry) != 'D' || doc->GetAt(entry + 1) != ' ')
        ASSERT_LT(entry += 32, root + 32 * 16);
    View()->MoveCursor(entry, false, 0, 0, 0);
    const std::string out = folder.File("d.bin");
    prompts.saveFileNames = {out};
    SendCommand(IDM_FAT_AUTO_SAVE);
    std::ifstream in(out, std::ios::binary);
    std::vector<uint8_t> saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, std::vector<uint8_t>(1536, 'd'));
    EXPECT_EQ(prompts.Texts("message"), std::vector<std::string>{"1536 bytes saved."});

    // A chain cut short under the file saves what it holds and says what is missing.
    const FatLayout layout = Volume().GetLayout();
    const std::string image = View()->State().GetSource()->GetFileName().utf8_string();
    {
        std::fstream patch(image, std::ios::in | std::ios::out | std::ios::binary);
        for (uint32_t fat = 0; fat < layout.fatCount; ++fat) {
            patch.seekp(std::streamoff(layout.fatStart + fat * layout.fatBytes + 3 * 2));
            patch.write("\xFF\xFF", 2);
        }
        ASSERT_TRUE(patch.good());
    }
    m_frame->OpenPath(image, true);
    ASSERT_TRUE(Volume().IsValid());
    View()->MoveCursor(entry, false, 0, 0, 0);
    prompts.saveFileNames = {out};
    SendCommand(IDM_FAT_AUTO_SAVE);
    std::ifstream again(out, std::ios::binary);
    saved.assign(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, std::vector<uint8_t>(512, 'd'));
    ASSERT_EQ(prompts.Texts("message").size(), 2u);
    EXPECT_EQ(prompts.Texts("message")[1],
              "512 bytes saved.\nThe file is 1536 bytes long, but its cluster chain ends after "
              "512 bytes: 1024 bytes are missing.");
}

// A deleted file that was fragmented: its first run ends where the next file's data begins,
// and the message says how much of it is missing.
TEST_F(HexToolsTest, AutoSaveOfADeletedFragmentedFileSaysWhatIsMissing)
{
    ToolImage image(folder.Path(), 16);
    ASSERT_TRUE(image.IsOk());
    std::vector<uint8_t> big(30000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 13 + 5);
    // BIG takes the twelve clusters HOLE left, then the ones after NEXT.
    ASSERT_TRUE(image.Copy("/HOLE", std::vector<uint8_t>(6144, 'h'), 1600000000) &&
                image.Copy("/NEXT", std::vector<uint8_t>(1000, 'n'), 1600000000) &&
                image.Delete("/HOLE") && image.Copy("/BIG", big, 1600000000) &&
                image.Delete("/BIG"));
    Start({image.Path()});
    ASSERT_TRUE(Volume().IsValid());
    HexDoc* doc = View()->State().GetDocument();
    const uint64_t root = Volume().GetLayout().rootStart;
    uint64_t entry = root;
    while (doc->GetAt(entry) != 0xE5 || doc->GetAt(entry + 1) != 'I' || doc->GetAt(entry + 2) != 'G')
        ASSERT_LT(entry += 32, root + 32 * 16);
    View()->MoveCursor(entry, false, 0, 0, 0);
    const std::string out = folder.File("big.bin");
    prompts.saveFileNames = {out};
    SendCommand(IDM_FAT_AUTO_SAVE);
    std::ifstream in(out, std::ios::binary);
    std::vector<uint8_t> saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(saved == std::vector<uint8_t>(big.begin(), big.begin() + 6144));
    EXPECT_EQ(prompts.Texts("message"),
              std::vector<std::string>{
                  "6144 bytes saved.\nThe file is 30000 bytes long, but it is deleted and the next "
                  "file's data begins after 6144 bytes: 23856 bytes are missing."});
}

TEST_F(HexToolsTest, CopySectorAndDifferenceStatus)
{
    StartOverImage();
    HexDoc* doc = View()->State().GetDocument();
    wxTEST_DIALOG(SendCommand(IDM_COPY_SECTOR), AnswerRecent("0"));
    const std::string text = ClipboardText().utf8_string();
    ASSERT_EQ(text.size(), 1024u);
    EXPECT_EQ(text.substr(0, 6), "EB3C90"); // the boot sector's jump
    wxTEST_DIALOG(SendCommand(IDM_COPY_SECTOR), AnswerRecent("0x7FFFFF00"));
    EXPECT_EQ(prompts.Texts("message"), std::vector<std::string>{"Read failed."});

    SendCommand(IDM_COPY_FONT_CODE_POINTS);
    const wxString points = ClipboardText();
    EXPECT_TRUE(points.StartsWith(" !\"#")) << points.substr(0, 8);
    EXPECT_EQ(points.find(wxUniChar(0)), wxString::npos);

    View()->MoveCursor(doc->GetSize() - 1, false, 0, 0, 0);
    SendCommand(IDM_FIND_NEXT_DIFF);
    EXPECT_TRUE(m_frame->GetOxStatusBar()->GetStatusText(oxStatusBar::kHelpField)
                    .StartsWith("Reached end of file in "));
    View()->MoveCursor(Data(3), false, 0, 0, 0);
    SendCommand(IDM_FIND_NEXT_DIFF);
    EXPECT_EQ(View()->State().GetAnchor(), Data(4)); // "/C" lies between the pieces of "/D"
}

// The prompt offers the offsets from which a whole sector can be read, and the last of them
// copies one.
TEST_F(HexToolsTest, CopySectorOffersOnlyOffsetsWithAWholeSector)
{
    StartOverImage();
    const uint64_t last = View()->State().GetDocument()->GetSize() - 512;
    wxString prompt;
    wxTEST_DIALOG(SendCommand(IDM_COPY_SECTOR),
                  AnswerRecent(wxString::Format("0x%" PRIX64, last).ToStdString(), &prompt));
    EXPECT_EQ(prompt, wxString::Format("Starting address, (0 - %" PRIX64 ")", last));
    EXPECT_EQ(ClipboardText().utf8_string().size(), 1024u);
    EXPECT_TRUE(prompts.Texts("message").empty());
    wxTEST_DIALOG(SendCommand(IDM_COPY_SECTOR),
                  AnswerRecent(wxString::Format("0x%" PRIX64, last + 1).ToStdString()));
    EXPECT_EQ(prompts.Texts("message"), std::vector<std::string>{"Read failed."});
}

TEST_F(HexToolsTest, CopySectorOfADocumentShorterThanASectorAsksNothing)
{
    Start({File("short.bin", std::string(511, 'x'))});
    ASSERT_NE(View(), nullptr);
    SendCommand(IDM_COPY_SECTOR);
    EXPECT_EQ(prompts.Texts("message"),
              std::vector<std::string>{"The document is shorter than a sector."});
}

// An addend beyond 32 bits is refused with a message and adds nothing; -2147483648 still
// adds, and 0xFFFFFFFF, all 32 bits set, subtracts one.
TEST_F(HexToolsTest, Add32TakesEvery32BitAddendAndRefusesOthers)
{
    WriteSettings("bDefaultReadOnly=0\n");
    Start({File("words.bin", std::string("\x01\0\0\0\0\0\0\0", 8))});
    ASSERT_NE(View(), nullptr);
    HexDoc* doc = View()->State().GetDocument();
    View()->Select(0, 4, 0, 0, 0);
    for (const char* text : {"-2147483649", "4294967296", "--1"}) {
        prompts.shown.clear();
        wxTEST_DIALOG(SendCommand(IDM_ADD32), AnswerRecent(text));
        EXPECT_EQ(prompts.Texts("message"),
                  std::vector<std::string>{std::string("I don't understand ") + text + "."});
        EXPECT_EQ(doc->ReadU32(0), 1u) << text;
    }
    wxTEST_DIALOG(SendCommand(IDM_ADD32), AnswerRecent("-2147483648"));
    EXPECT_EQ(doc->ReadU32(0), 0x80000001u);
    wxTEST_DIALOG(SendCommand(IDM_ADD32), AnswerRecent("0xFFFFFFFF"));
    EXPECT_EQ(doc->ReadU32(0), 0x80000000u);
}

TEST_F(HexToolsTest, DiagnosticKeysRun)
{
    StartOverImage();
    View()->MoveCursor(Volume().GetLayout().rootStart, false, 0, 0, 0);
    for (int key : {WXK_F5, WXK_F6, WXK_F7, WXK_F8})
        Key(key);
    ASSERT_TRUE(WaitUntil([this] { return prompts.Texts("question").size() == 1; }));
    EXPECT_EQ(prompts.Texts("question")[0], "Build backward FAT32?"); // answered No
    Key(WXK_F10);
    EXPECT_TRUE(WaitUntil([this] { return View()->State().GetSettings().iByteOrder == 1; }));
}
