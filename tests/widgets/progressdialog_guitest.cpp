#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/testing.h>

#include "document/datasource.h"
#include "document/hexdoc.h"
#include "document/streamcapture.h"
#include "support/doc_fixtures.h"
#include "support/fakeclock.h"
#include "support/guiutil_gui.h"
#include "util/numformat.h"
#include "util/stopwatch.h"
#include "widgets/progressdialog_gui.h"
#include "widgets/wxprompts_gui.h"

// Last: the X11 headers define names such as None and Bool as macros.
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

uint64_t g_nowMs = 0;
uint64_t ReadFakeClock()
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
        m_previousClock = SetMonotonicClock(ReadFakeClock);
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

// Counts the toolkit's updates: each one moves the gauge, handles the pending events and
// draws the window.
class CountingDialog : public oxProgressDialog {
public:
    using oxProgressDialog::oxProgressDialog;
    using oxProgressDialog::Update;
    bool Update(int value, const wxString& message, bool* skip) override
    {
        ++redraws;
        return oxProgressDialog::Update(value, message, skip);
    }

    int redraws = 0;
};

// Moves the pointer onto `button` and clicks it, through the X server as a mouse would; when
// it returns, the press and the release wait in the program's queue, not yet handled.
void ClickQueued(wxWindow* button)
{
    Display* x = gdk_x11_get_default_xdisplay();
    const wxRect rect = button->GetScreenRect();
    XTestFakeMotionEvent(x, -1, rect.x + rect.width / 2, rect.y + rect.height / 2, CurrentTime);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    // The server has made the events once it answers; the answer comes after them.
    XSync(x, False);
}

// The time the window shows beside `caption` ("Elapsed time:" and so on).
wxString TimeShown(wxDialog& dialog, const wxString& caption)
{
    bool next = false;
    for (wxWindow* child : dialog.GetChildren()) {
        auto* text = wxDynamicCast(child, wxStaticText);
        if (!text)
            continue;
        if (next)
            return text->GetLabel();
        next = text->GetLabel() == caption;
    }
    return "(no " + caption + ")";
}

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

// The operation that follows the dialog's construction keeps the program busy: the window must
// be on the screen, drawn, before the first block, not black until the toolkit gets time.
TEST_F(ProgressDialogTest, WindowIsDrawnBeforeTheFirstBlock)
{
    oxProgressDialog dialog(100, nullptr, "Searching", "Test", 1000);
    EXPECT_TRUE(ShowsItsBackground(&dialog));
    const wxImage image = CaptureWindow(&dialog);
    const wxColour background = dialog.GetBackgroundColour();
    wxWindow* label = wxWindow::FindWindowByLabel("Searching\n ", &dialog);
    ASSERT_NE(label, nullptr);
    EXPECT_GT(BlendedPixels(image, label->GetRect(), background, label->GetForegroundColour()), 0)
        << "the message's text";
}

// However many blocks a command reports over a time, the window redraws (and handles its
// events) about every redraw interval, and a new text adds at most one redraw per second.
TEST_F(ProgressDialogTest, RedrawsABoundedNumberOfTimesWhateverTheBlocks)
{
    const uint64_t seconds = 10;
    for (uint64_t blocks : {500, 20000}) {
        SCOPED_TRACE(blocks);
        FakeClock clock;
        CountingDialog dialog(blocks, nullptr, "Reading", "Test", 1000);
        const uint64_t start = FakeClock::now;
        for (uint64_t block = 1; block <= blocks; ++block) {
            FakeClock::now = start + seconds * 1000000000 * block / blocks;
            ASSERT_TRUE(dialog.UpdateProgress(block, true));
        }
        const int perSecond = 1000 / oxProgressDialog::kRedrawIntervalMs;
        EXPECT_LE(dialog.redraws, int(seconds) * (perSecond + 1) + 1);
        EXPECT_GE(dialog.redraws, int(seconds) * perSecond * 3 / 4) << "it still redraws";
    }
}

// Cancel clicked while the run goes on, the clock moving 1 ms a block: the run stops within
// 100 ms of the click's arrival.
TEST_F(ProgressDialogTest, ClickOnCancelStopsTheRunWithin100Ms)
{
    oxProgressDialog dialog(100000, nullptr, "Comparing", "Test", 1000);
    ASSERT_TRUE(dialog.UpdateProgress(0));
    PumpEvents();
    wxWindow* cancel = dialog.FindWindow(wxID_CANCEL);
    ASSERT_NE(cancel, nullptr);
    const uint64_t clickAt = 500;
    uint64_t stoppedAt = 0;
    for (uint64_t block = 1; block < 5000 && !stoppedAt; ++block) {
        g_nowMs += 1;
        if (block == clickAt)
            ClickQueued(cancel);
        if (!dialog.UpdateProgress(block))
            stoppedAt = block;
    }
    ASSERT_NE(stoppedAt, 0u) << "the click never stopped the run";
    EXPECT_GE(stoppedAt, clickAt);
    EXPECT_LE(stoppedAt - clickAt, 100u);
}

// Every window counts the time since it opened, also while the position stays at 0 (a pipe
// read to its end, whose length nobody knows); the estimated and remaining times come from
// the rate the window has seen, also when it opened part way through the operation.
TEST_F(ProgressDialogTest, TheTimesCountWhateverThePosition)
{
    oxProgressDialog unknownLength(0, nullptr, "Reading", "Test", 250);
    for (int i = 0; i < 50; ++i) {
        g_nowMs += 100;
        ASSERT_TRUE(unknownLength.UpdateProgress(0, false, "some bytes read"));
    }
    EXPECT_EQ(TimeShown(unknownLength, "Elapsed time:"), "0:00:05");
    EXPECT_EQ(TimeShown(unknownLength, "Estimated time:"), "unknown");
    EXPECT_EQ(TimeShown(unknownLength, "Remaining time:"), "unknown");

    // Opened at 70%, then 10% a second.
    oxProgressDialog lateStart(1000, nullptr, "Adding...", "Add32", 1000);
    ASSERT_TRUE(lateStart.UpdateProgress(700));
    EXPECT_EQ(TimeShown(lateStart, "Elapsed time:"), "0:00:00");
    EXPECT_EQ(TimeShown(lateStart, "Remaining time:"), "unknown");
    for (uint64_t position = 725; position <= 800; position += 25) {
        g_nowMs += 250;
        ASSERT_TRUE(lateStart.UpdateProgress(position));
    }
    EXPECT_EQ(TimeShown(lateStart, "Elapsed time:"), "0:00:01");
    EXPECT_EQ(TimeShown(lateStart, "Estimated time:"), "0:00:03");
    EXPECT_EQ(TimeShown(lateStart, "Remaining time:"), "0:00:02");
    g_nowMs += 3600 * 1000;
    ASSERT_TRUE(lateStart.UpdateProgress(801));
    EXPECT_EQ(TimeShown(lateStart, "Elapsed time:"), "1:00:01");
}

// What the progress window of a pipe read shows, taken each time it asks the clock, which
// moves 100 ms a call.
std::atomic<bool> g_fiveSecondsShown{false};
wxString g_shownTexts;

uint64_t ClockThatWatchesTheWindow()
{
    g_nowMs += 100;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<oxProgressDialog*>(window)) {
            g_shownTexts.clear();
            for (wxWindow* child : dialog->GetChildren())
                if (auto* text = wxDynamicCast(child, wxStaticText))
                    g_shownTexts += text->GetLabel() + "|";
            if (TimeShown(*dialog, "Elapsed time:") == "0:00:05")
                g_fiveSecondsShown = true;
        }
    return g_nowMs * 1000000;
}

// Open Special on a pipe: the window shows the bytes read so far and counts the time while
// the writer keeps the pipe open.
TEST_F(ProgressDialogTest, APipeReadShowsTheBytesReadAndTheTimeElapsed)
{
    TempFolder folder;
    const std::string fifo = folder.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        const int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        const std::vector<uint8_t> bytes(100000, 'p');
        for (size_t at = 0; fd >= 0 && at < bytes.size();) {
            const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
            if (n <= 0)
                break;
            at += size_t(n);
        }
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!g_fiveSecondsShown && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        close(fd);
    });
    SetMonotonicClock(ClockThatWatchesTheWindow);
    DataSource* source = CaptureStream(wxString::FromUTF8(fifo));
    SetMonotonicClock(ReadFakeClock);
    writer.join();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetDocs()[0]->GetSize(), 100000u);
    Dispose(source);
    EXPECT_TRUE(g_fiveSecondsShown);
    EXPECT_NE(g_shownTexts.Find("\n" + FormatByteSize(100000) + " read|"), wxNOT_FOUND)
        << g_shownTexts;
}
