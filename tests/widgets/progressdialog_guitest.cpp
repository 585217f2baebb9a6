#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include "support/guiutil_gui.h"
#include "util/numformat.h"
#include "util/stopwatch.h"
#include "widgets/progressdialog_gui.h"
#include "widgets/wxprompts_gui.h"

namespace {

uint64_t g_nowMs = 0;
uint64_t FakeClock()
{
    return g_nowMs * 1000000;
}

// Answers a message box and remembers what it asked.
class AnswerQuestion : public wxExpectModalBase<wxMessageDialog, AnswerQuestion> {
public:
    AnswerQuestion(int answer, wxString* question, wxString* caption)
        : m_answer(answer), m_question(question), m_caption(caption)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_question = dialog->GetMessage();
        *m_caption = dialog->GetTitle();
        return m_answer;
    }

private:
    int m_answer;
    wxString* m_question;
    wxString* m_caption;
};

class ProgressDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_nowMs = 100000;
        m_previousClock = SetMonotonicClock(FakeClock);
        InstallWxPrompts();
    }
    void TearDown() override
    {
        InstallPrompts(nullptr);
        SetMonotonicClock(m_previousClock);
    }

    void PressCancel(wxDialog& dialog)
    {
        wxCommandEvent press(wxEVT_BUTTON, wxID_CANCEL);
        press.SetEventObject(dialog.FindWindow(wxID_CANCEL));
        dialog.ProcessWindowEvent(press);
    }

private:
    MonotonicClockFn m_previousClock = nullptr;
};

wxString RateLine(uint64_t current, uint64_t average)
{
    return FormatByteSize(current) + "/s, avg. " + FormatByteSize(average) + "/s";
}

} // namespace

TEST_F(ProgressDialogTest, TextChangesOncePerIntervalWithTheRateLine)
{
    oxProgressDialog dialog(10000000, nullptr, "Copying", "Test", 1000);
    EXPECT_EQ(dialog.GetMessage(), "Copying\n ");

    g_nowMs += 999;
    ASSERT_TRUE(dialog.UpdateProgress(1000000, true));
    EXPECT_EQ(dialog.GetMessage(), "Copying\n ") << "no text before one interval has passed";
    EXPECT_EQ(dialog.GetValue(), 100);

    g_nowMs += 1;
    ASSERT_TRUE(dialog.UpdateProgress(2000000, true));
    EXPECT_EQ(dialog.GetMessage(), "Copying\n" + RateLine(2000000, 2000000));

    g_nowMs += 1000;
    ASSERT_TRUE(dialog.UpdateProgress(3000000, true, " (extra)"));
    EXPECT_EQ(dialog.GetMessage(), "Copying\n" + RateLine(1500000, 1500000) + " (extra)");

    // The current rate spans the last two intervals: 5 MB over 2 s; the average 7 MB over 3 s.
    g_nowMs += 1000;
    ASSERT_TRUE(dialog.UpdateProgress(7000000, true));
    EXPECT_EQ(dialog.GetMessage(), "Copying\n" + RateLine(2500000, 2333333));
}

TEST_F(ProgressDialogTest, GaugeStaysBelowTheLastStepWhileWorkRemains)
{
    oxProgressDialog dialog(1000, nullptr, "Searching", "Test", 1000);
    // Reaching the last step would make the toolkit's dialog wait for the user here.
    ASSERT_TRUE(dialog.UpdateProgress(1000));
    EXPECT_EQ(dialog.GetValue(), 999);
    ASSERT_TRUE(dialog.UpdateProgress(5000));
    EXPECT_EQ(dialog.GetValue(), 999);
}

TEST_F(ProgressDialogTest, CancelAsksAndNoResumes)
{
    oxProgressDialog dialog(100, nullptr, "Saving", "Test", 1000);
    ASSERT_TRUE(dialog.UpdateProgress(10));
    PressCancel(dialog);
    EXPECT_FALSE(dialog.UpdateProgress(20));

    wxString question, caption;
    bool abort = true;
    wxTEST_DIALOG(abort = dialog.AskAbort(), AnswerQuestion(wxID_NO, &question, &caption));
    EXPECT_FALSE(abort);
    EXPECT_EQ(question, "Are you sure you want to abort?");
    EXPECT_EQ(caption, "O. Hex");
    EXPECT_TRUE(dialog.UpdateProgress(30)) << "No resumes the dialog";

    PressCancel(dialog);
    EXPECT_FALSE(dialog.UpdateProgress(40));
    wxTEST_DIALOG(abort = dialog.AskAbort(), AnswerQuestion(wxID_YES, &question, &caption));
    EXPECT_TRUE(abort);
}

// A caller in the document model asks through the installed prompts and then reports again:
// going on after a stop resumes the dialog behind the progress sink.
TEST_F(ProgressDialogTest, SinkResumesWhenTheCallerGoesOn)
{
    std::unique_ptr<ProgressSink> sink = Prompts().StartProgress(100, "Saving", "Test", 1000);
    ASSERT_TRUE(sink->UpdateProgress(10));
    auto* dialog = dynamic_cast<wxDialog*>(wxGetTopLevelParent(
        wxWindow::FindWindowByLabel("Saving\n ")));
    ASSERT_NE(dialog, nullptr);
    PressCancel(*dialog);
    EXPECT_FALSE(sink->UpdateProgress(20));
    wxString question, caption;
    bool abort = true;
    wxTEST_DIALOG(abort = AskAbort(), AnswerQuestion(wxID_NO, &question, &caption));
    EXPECT_FALSE(abort);
    EXPECT_TRUE(sink->UpdateProgress(30));
}
