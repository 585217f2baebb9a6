// The frame's tools over whole documents: F9's comparison of two tabs with its choice of tabs,
// ZIP recovery with its overwrite question as a real message box, and the compressibility
// test.
#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/choicdlg.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include "app/frame_fixture.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "support/zip_fixtures.h"
#include "util/numformat.h"
#include "widgets/wxprompts_gui.h"

namespace {

// Picks tabs in the multiple-choice dialog (none: Cancel) and notes which it offered chosen.
class ChooseTabs : public wxExpectModalBase<wxMultiChoiceDialog, ChooseTabs> {
public:
    // `chosen` holds list indices to pick, and an empty list means Cancel; `preselected` must stay
    // valid until the dialog has been answered, because it receives the list's initial selection.
    ChooseTabs(std::vector<int> chosen, wxArrayInt* preselected)
        : m_chosen(std::move(chosen)), m_preselected(preselected)
    {}

protected:
    // Reads the preselection before SetSelections replaces it, so the test sees which tabs the
    // frame offered rather than the ones it picks.
    int OnInvoked(wxMultiChoiceDialog* dialog) const override
    {
        // The dialog takes its list's state as its OK button would.
        dialog->TransferDataFromWindow();
        *m_preselected = dialog->GetSelections();
        // Cancel returns before the selections are touched, so the frame receives only the cancel.
        if (m_chosen.empty())
            return wxID_CANCEL;
        wxArrayInt selections;
        for (int index : m_chosen)
            selections.Add(index);
        // SetSelections changes the list, and the following transfer copies that state into the
        // selections the frame reads once the modal call returns.
        dialog->SetSelections(selections);
        dialog->TransferDataFromWindow();
        return wxID_OK;
    }

private:
    std::vector<int> m_chosen;
    wxArrayInt* m_preselected;
};

// Answers the single-choice dialog that asks for the second tab by selecting row `m_index` of that
// dialog's own list.
class PickTab : public wxExpectModalBase<wxSingleChoiceDialog, PickTab> {
public:
    explicit PickTab(int index) : m_index(index) {}

protected:
    int OnInvoked(wxSingleChoiceDialog* dialog) const override
    {
        dialog->SetSelection(m_index);
        return wxID_OK;
    }

private:
    int m_index;
};

// Answers a message box with `id` after checking its text.
class AnswerMessage : public wxExpectModalBase<wxMessageDialog, AnswerMessage> {
public:
    // `text` must match the dialog's message exactly.
    AnswerMessage(int id, const char* text) : m_id(id), m_text(text) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        // This is EXPECT rather than ASSERT, so on a mismatch `m_id` is still returned and the
        // rest of the expected dialogs still run.
        EXPECT_EQ(dialog->GetMessage(), m_text);
        return m_id;
    }

private:
    int m_id;
    wxString m_text;
};

// Runs each comparison test with the fixture folder as the working directory and puts the previous
// directory back in TearDown.
class BufferToolsTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        // Saved before the change so that TearDown can put later tests back in the folder they
        // started in.
        m_previousFolder = wxGetCwd();
        // "diffs.txt" goes to the current folder.
        ASSERT_TRUE(wxSetWorkingDirectory(wxString::FromUTF8(folder.Path())));
    }
    void TearDown() override
    {
        // Restored before the base TearDown runs.
        wxSetWorkingDirectory(m_previousFolder);
        FrameFixture::TearDown();
    }

    // Sends a real F9 keypress through the window system, so it reaches the view the same way a
    // user's key would. The pointer is moved 5,5 pixels inside the view and the view is given
    // focus first. The test then waits until the count of key releases rises before pumping
    // events, so the comparison and its prompts have finished before the caller checks anything.
    void PressF9(HexWnd* view)
    {
        m_frame->Raise();
        wxUIActionSimulator().MouseMove(view->GetScreenRect().GetPosition() + wxPoint(5, 5));
        view->SetFocus();
        PumpEvents();
        wxUIActionSimulator sim;
        // Read before the key goes down, so a quick release cannot already be included in the
        // baseline.
        const unsigned before = KeyReleasesSeen();
        sim.KeyDown(WXK_F9);
        sim.KeyUp(WXK_F9);
        // A failure here ends only this helper; the test goes on with its own checks.
        ASSERT_TRUE(WaitForKeyReleases(before));
        PumpEvents();
    }

    // Returns diffs.txt from the test folder as text. Each F9 adds to the same file, and the
    // three-tab test relies on that.
    std::string Report()
    {
        const std::vector<uint8_t> bytes = ReadWholeFile(folder.File("diffs.txt"));
        return std::string(bytes.begin(), bytes.end());
    }

    wxString m_previousFolder;
};

// With a single tab, F9 only explains that two buffers are needed.
TEST_F(BufferToolsTest, F9WithOneBufferSaysTwoAreNeeded)
{
    Start({File("a.bin", "hello")});
    PressF9(m_frame->GetActiveHexWnd());
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "Need at least two buffers open.");
    EXPECT_EQ(prompts.shown[0].caption, "CompareBuffers");
}

// "hello" and "heXlo" differ only at offset 2, where 'l' is 0x6C and 'X' is 0x58. That gives one
// block of one byte, with the first and last difference both at 0x2. The report lists the two
// names, then a line for each block, then the summary.
TEST_F(BufferToolsTest, F9WithTwoTabsComparesThemIntoTheReport)
{
    Start({File("a.bin", "hello"), File("b.bin", "heXlo")});
    PressF9(m_frame->GetActiveHexWnd());
    const std::string summary = "5 bytes compared.\n1 different block found in 1 byte.\n"
                                "First difference is at 0x2.\nLast difference is at 0x2";
    ASSERT_EQ(prompts.Texts("message"), std::vector<std::string>{summary + "."});
    EXPECT_EQ(prompts.shown.back().caption, "Message");
    // The positions take the digits of the views' largest address.
    const std::vector<HexWnd*> views = m_frame->GetHexWnds();
    // The block's address in the report is padded to the number of hex digits in the larger of the
    // two views' largest addresses.
    const int width = CountDigits(
        std::max(views[0]->State().GetMaxAddress(), views[1]->State().GetMaxAddress()), 16);
    EXPECT_EQ(Report(), "a.bin\nb.bin\n" + wxString::Format("0x%0*X", width, 2).ToStdString() +
                            ",   1 byte  6C => 58\n" + summary + ".\n\n");
}

TEST_F(BufferToolsTest, F9AboveTheQuickCheckSizeAsksFirst)
{
    // Two 5-byte files are above the quick-check size of 4, so checksums are compared first. The
    // question's answer here leads to no byte comparison: no message appears and no diffs.txt is
    // written.
    GetAppSettings().nSmartCompareSize = 4;
    Start({File("a.bin", "hello"), File("b.bin", "hello")});
    PressF9(m_frame->GetActiveHexWnd());
    ASSERT_EQ(prompts.Texts("question"),
              std::vector<std::string>{"Checksums match.\n\nDo full byte-by-byte comparison?"});
    EXPECT_EQ(prompts.shown.back().caption, "O.Hex Buffer Comparison");
    EXPECT_EQ(prompts.shown.back().icon, PromptIcon::Information);
    EXPECT_TRUE(prompts.Texts("message").empty());
    // A nonzero result from access with F_OK means diffs.txt does not exist.
    EXPECT_NE(access(folder.File("diffs.txt").c_str(), F_OK), 0);
}

// With three tabs the frame asks which two to compare.
TEST_F(BufferToolsTest, F9WithThreeTabsAsksWhichTwo)
{
    Start({File("a.bin", "hello"), File("b.bin", "heXlo"), File("c.bin", "hellO")});
    const std::vector<HexWnd*> views = m_frame->GetHexWnds();
    ASSERT_EQ(views.size(), 3u);
    // From the last tab its neighbour is the one before it.
    m_frame->GetNotebook()->SetSelection(2);
    PumpEvents();
    ASSERT_EQ(m_frame->GetActiveHexWnd(), views[2]);

    wxArrayInt preselected;
    // The frame offers the active tab (2) and the one before it (1) as preselected. Choosing 2 and
    // then 0 produces a report that lists a.bin before c.bin, that is, in tab order. "hello" and
    // "hellO" differ first at 0x4.
    wxTEST_DIALOG(PressF9(views[2]), ChooseTabs({2, 0}, &preselected));
    EXPECT_EQ(std::vector<int>(preselected.begin(), preselected.end()), (std::vector<int>{1, 2}));
    EXPECT_EQ(Report().substr(0, 12), "a.bin\nc.bin\n");
    ASSERT_EQ(prompts.Texts("message").size(), 1u);
    EXPECT_NE(prompts.Texts("message")[0].find("First difference is at 0x4."), std::string::npos);

    // One chosen: the second comes from the other tabs.
    wxTEST_DIALOG(PressF9(views[2]), ChooseTabs({1}, &preselected), PickTab(1));
    const std::string report = Report();
    EXPECT_NE(report.find(".\n\nb.bin\nc.bin\n0x"), std::string::npos) << report;
    ASSERT_EQ(prompts.Texts("message").size(), 2u);
    EXPECT_NE(prompts.Texts("message")[1].find("1 different block found in 3 bytes."),
              std::string::npos);

    // Cancelling the choice shows no further prompt.
    const size_t shown = prompts.shown.size();
    wxTEST_DIALOG(PressF9(views[2]), ChooseTabs({}, &preselected));
    EXPECT_EQ(prompts.shown.size(), shown);
}

// Replaces the scripted prompts with real message boxes, so the test answers wxMessageDialog
// through wxTEST_DIALOG.
class ZipRecoveryFrameTest : public BufferToolsTest {
protected:
    // The real message boxes, answered through the test's expectations.
    void UseMessageBoxes() { m_scripted = InstallPrompts(&m_boxes); }
    void TearDown() override
    {
        // Restored only if UseMessageBoxes ran, and before the base TearDown.
        if (m_scripted)
            InstallPrompts(m_scripted);
        BufferToolsTest::TearDown();
    }

    WxPrompts m_boxes;
    UserPrompts* m_scripted = nullptr;
};

TEST_F(ZipRecoveryFrameTest, TheOverwriteQuestionAnsweredNoYesAndCancel)
{
    // The archive holds ok.txt ("new") and second.txt ("2"). Recovery writes into the working
    // directory, which is the test folder.
    const std::string archive =
        File("archive.zip", ZipEntry({"ok.txt", "new"}) + ZipEntry({"second.txt", "2", true}) +
                                ZipCentralDirectoryStart());
    Start({archive});
    UseMessageBoxes();
    const char* question = "ok.txt exists.  Overwrite?";

    // First run: ok.txt already exists and No keeps "old". second.txt does not exist yet, so it is
    // extracted without a question, and the summary reports ok.txt as skipped.
    File("ok.txt", "old");
    wxTEST_DIALOG(SendCommand(IDM_ZIP_RECOVERY), AnswerMessage(wxID_NO, question),
                  AnswerMessage(wxID_OK, "These files were extracted:\n second.txt\n\n1 entry "
                                         "was skipped:\n ok.txt: the existing file was kept"));
    EXPECT_EQ(ReadWholeFile(folder.File("ok.txt")), (std::vector<uint8_t>{'o', 'l', 'd'}));

    // Second run: both files now exist, and Yes to both questions overwrites them.
    wxTEST_DIALOG(SendCommand(IDM_ZIP_RECOVERY), AnswerMessage(wxID_YES, question),
                  AnswerMessage(wxID_YES, "second.txt exists.  Overwrite?"),
                  AnswerMessage(wxID_OK, "These files were extracted:\n ok.txt\n second.txt"));
    EXPECT_EQ(ReadWholeFile(folder.File("ok.txt")), (std::vector<uint8_t>{'n', 'e', 'w'}));

    // Third run: Cancel at the first question stops the whole run. The removed second.txt is not
    // written again and no summary box appears.
    File("ok.txt", "old");
    unlink(folder.File("second.txt").c_str());
    wxTEST_DIALOG(SendCommand(IDM_ZIP_RECOVERY), AnswerMessage(wxID_CANCEL, question));
    EXPECT_EQ(ReadWholeFile(folder.File("ok.txt")), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_NE(access(folder.File("second.txt").c_str(), F_OK), 0);
}

// A new document has no file behind it; across both commands exactly one message prompt with this
// text is expected.
TEST_F(BufferToolsTest, ANewDocumentHasNothingToRecoverOrTest)
{
    Start({});
    SendCommand(IDM_ZIP_RECOVERY);
    SendCommand(IDM_COMPRESSABILITY);
    EXPECT_EQ(prompts.Texts("message"), std::vector<std::string>{"This only works on files."});
}

TEST_F(BufferToolsTest, CompressibilityOfAFile)
{
    // A file of 1000 'a' bytes. rfind with position 0 tests only the start of the message, and the
    // count is shown with a thousands separator.
    Start({File("text.txt", std::string(1000, 'a'))});
    SendCommand(IDM_COMPRESSABILITY);
    ASSERT_EQ(prompts.Texts("message").size(), 1u);
    EXPECT_EQ(
        prompts.Texts("message")[0].rfind("Tested 1,000 bytes with fast zlib compression.\n", 0),
        0u);
    EXPECT_EQ(prompts.shown.back().caption, "O. Hex");
}

} // namespace
