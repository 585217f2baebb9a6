// The view's scroll bars, scroll commands, wheel, smooth scrolling and autoscroll over a file
// of many pages, ranges brought into view sideways, and a document of 64 GiB.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/uiaction.h>

#include "document/datasource.h"
#include "hexview/commandids.h"
#include "app/waituntil.h"
#include "support/guiutil_gui.h"
#include "support/hexwnd_fixture_gui.h"

namespace {

class HexScrollTest : public HexWndFixture {
protected:
    // Builds a wheel event by hand and sends it straight to the view's handler, so the view sees
    // exactly these fields whatever the platform's own wheel settings are; pumping afterwards lets
    // any work the view queued in response run before the caller checks the state.
    void Wheel(int rotation, int linesPerAction = 3,
               wxMouseWheelAxis axis = wxMOUSE_WHEEL_VERTICAL, bool ctrl = false)
    {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.m_wheelRotation = rotation;
        // With a delta of 120 a rotation of -120 is one whole notch down and -40 a third of one;
        // the tests rely on the view keeping such fractions until they add up.
        event.m_wheelDelta = 120;
        event.m_linesPerAction = linesPerAction;
        event.m_wheelAxis = axis;
        event.SetControlDown(ctrl);
        event.SetEventObject(View());
        View()->GetEventHandler()->ProcessEvent(event);
        PumpEvents();
    }

    // Only the thumb events read `position`; line, page, top and bottom events ignore it. All of
    // them are vertical.
    void Bar(wxEventType type, int position = 0)
    {
        wxScrollWinEvent event(type, position, wxVERTICAL);
        event.SetEventObject(View());
        View()->GetEventHandler()->ProcessEvent(event);
        PumpEvents();
    }

    // The top line that puts the last line at the bottom of the view: with 100 lines and 30 shown
    // it is 70. Paging and the bottom command are expected to clamp to it.
    uint64_t LastTop() const
    {
        return View()->State().GetLineCount() - uint64_t(View()->State().GetVisibleLines());
    }

    // Runs the smooth finish to its end without waiting for its timer.
    void Finish()
    {
        View()->FinishSmoothScroll();
        SmoothScrollFinisher& finisher = View()->GetAutoscroller().GetFinisher();
        // Bounded at 1000 steps so a finisher that never stops fails the assertion below instead
        // of hanging the test.
        for (int step = 0; finisher.IsRunning() && step < 1000; ++step)
            finisher.Step();
        ASSERT_FALSE(finisher.IsRunning());
    }

    // "At rest" means four things at once: the top line matches, no pixel offset into a line
    // remains, the scroll bar thumb is on the same line (true while bar units equal lines, as in
    // the small fixture file), and the caret is no longer hidden for smooth scrolling.
    void ExpectAtRest(uint64_t top, const std::string& what)
    {
        EXPECT_EQ(View()->State().GetTopLine(), top) << what;
        EXPECT_EQ(View()->State().GetSubLineOffset(), 0) << what;
        EXPECT_EQ(uint64_t(View()->GetScrollPos(wxVERTICAL)), top) << what;
        EXPECT_FALSE(View()->GetCaretState().GetHiddenReasons() & CaretState::SmoothScroll)
            << what;
    }
};

// A source of 64 GiB that makes its bytes up and records every read.
class HugeSource : public DataSource {
public:
    // 2^36 bytes; at 16 bytes a line that is 2^32 lines, far more than the 0x8000 bar units the
    // huge test expects, so bar positions must be scaled.
    static constexpr uint64_t kSize = uint64_t(64) << 30;
    struct ReadCall {
        uint64_t offset;
        uint32_t size;
    };

    HugeSource()
    {
        m_bOpened = true;
        m_title = "huge";
        AddDoc(0, kSize, "Huge");
    }
    // Every call is recorded before the buffer is filled, so a test can check which offsets the
    // view asked for. Each byte is computed from its own offset alone, so any read of the same
    // range returns the same data and the read never fails.
    bool Read(uint64_t offset, uint32_t size, uint8_t* buffer) override
    {
        reads.push_back({offset, size});
        for (uint32_t i = 0; i < size; ++i)
            buffer[i] = uint8_t((offset + i) * 13 + ((offset + i) >> 20));
        return true;
    }
    bool GetLength(uint64_t& length) const override
    {
        length = kSize;
        return true;
    }

    // Grows with every read until a test clears it; the huge test clears it before each step.
    std::vector<ReadCall> reads;
};

// Pixel rows of two images, compared over `width` pixels.
bool SameRow(const wxImage& a, int rowA, const wxImage& b, int rowB, int width)
{
    // Assumes three bytes a pixel with rows packed back to back. Each image is addressed by its
    // own width, so the two may differ in width, but `width` must fit in both.
    const unsigned char* pa = a.GetData() + size_t(rowA) * size_t(a.GetWidth()) * 3;
    const unsigned char* pb = b.GetData() + size_t(rowB) * size_t(b.GetWidth()) * 3;
    return std::equal(pa, pa + size_t(width) * 3, pb);
}

TEST_F(HexScrollTest, WheelScrollsByNotchesAndKeepsPartialOnes)
{
    // More than ten lines past one page, so neither the three-line notches nor the page step below
    // is cut short by the end of the file.
    ASSERT_GT(View()->State().GetLineCount(), uint64_t(View()->State().GetVisibleLines()) + 10);
    Wheel(-120);
    EXPECT_EQ(View()->State().GetTopLine(), 3u);
    Wheel(120);
    EXPECT_EQ(View()->State().GetTopLine(), 0u);
    Wheel(120); // nothing above the first line
    EXPECT_EQ(View()->State().GetTopLine(), 0u);
    for (int i = 0; i < 3; ++i) // a fine wheel: 40 units, 3 lines a notch, one line each
        Wheel(-40);
    EXPECT_EQ(View()->State().GetTopLine(), 3u);
    Wheel(-120, -1); // a page setting scrolls a page less one line
    EXPECT_EQ(View()->State().GetTopLine(), 3u + uint64_t(View()->State().GetVisibleLines()) - 1);
}

TEST_F(HexScrollTest, SidewaysWheelAndCtrlWheelNeverScrollVertically)
{
    Wheel(-120, 3, wxMOUSE_WHEEL_HORIZONTAL);
    EXPECT_EQ(View()->State().GetTopLine(), 0u);
    Wheel(-120, 3, wxMOUSE_WHEEL_VERTICAL, true); // steps the font size instead
    EXPECT_EQ(View()->State().GetTopLine(), 0u);
}

TEST_F(HexScrollTest, ScrollBarEventsMoveTheTopLine)
{
    const uint64_t visible = uint64_t(View()->State().GetVisibleLines());
    Bar(wxEVT_SCROLLWIN_LINEDOWN);
    EXPECT_EQ(View()->State().GetTopLine(), 1u);
    Bar(wxEVT_SCROLLWIN_PAGEDOWN);
    EXPECT_EQ(View()->State().GetTopLine(), 1u + visible);
    Bar(wxEVT_SCROLLWIN_BOTTOM);
    EXPECT_EQ(View()->State().GetTopLine(), LastTop());
    Bar(wxEVT_SCROLLWIN_PAGEDOWN);
    EXPECT_EQ(View()->State().GetTopLine(), LastTop());
    Bar(wxEVT_SCROLLWIN_THUMBTRACK, 100);
    EXPECT_EQ(View()->State().GetTopLine(), 100u);
    Bar(wxEVT_SCROLLWIN_TOP);
    EXPECT_EQ(View()->State().GetTopLine(), 0u);
}

TEST_F(HexScrollTest, LineCommandsKeepTheCursorOnTheView)
{
    View()->Select(0, 0, 1, 0, 0);
    PostCommand(141); // one line down: the cursor on line 0 moves to the new top line
    EXPECT_EQ(View()->State().GetTopLine(), 1u);
    EXPECT_EQ(View()->GetSelection().cursor, uint64_t(View()->State().LineColToOffset(1, 0)));
    PostCommand(143); // a page down leaves the cursor where it is
    EXPECT_EQ(View()->State().GetTopLine(), 1u + uint64_t(View()->State().GetVisibleLines()));
    // The cursor is still on the offset it got from the line step, though that line is now above
    // the view.
    EXPECT_EQ(View()->GetSelection().cursor, uint64_t(View()->State().LineColToOffset(1, 0)));
    PostCommand(142);
    PostCommand(140);
    EXPECT_EQ(View()->State().GetTopLine(), 0u);
}

TEST_F(HexScrollTest, SmoothScrollComesToRestOnTheNextLineItsWayWent)
{
    const int h = View()->State().GetLineHeight();
    // Needs more than six pixels a line so that the deltas 5, -3 and h - 1 all stay inside one
    // line and each makes a separate case.
    ASSERT_GT(h, 6);
    const uint64_t last = LastTop();
    struct Case {
        const char* what;
        uint64_t from;
        int dy;
        uint64_t rest;
    };
    const Case cases[] = {
        {"a little down", 0, 5, 1},
        {"a little up", 10, -3, 9},
        {"all but a pixel of a line down", 10, h - 1, 11},
        {"up from the first line", 0, -5, 0},
        {"down at the end", last, 5, last},
        {"beyond a jump of three lines: whole jumps", 5, 6 * h + 7, 11},
        {"down into the last line", last - 1, h + 4, last},
    };
    for (const Case& c : cases) {
        View()->ScrollTo(c.from, -1);
        // Cleared so the check below sees only the notifications from this case: one is expected
        // exactly when the resting line differs from where the case started.
        owner.Clear();
        View()->ScrollByPixels(0, c.dy);
        // The caret check applies only while a partial line is showing; at either end the move may
        // leave the offset at zero.
        if (View()->State().GetSubLineOffset() != 0) {
            EXPECT_TRUE(View()->GetCaretState().GetHiddenReasons() & CaretState::SmoothScroll)
                << c.what;
        }
        Finish();
        ExpectAtRest(c.rest, c.what);
        EXPECT_EQ(owner.AnyWith(CF_SCROLLED), c.rest != c.from) << c.what;
    }
}

TEST_F(HexScrollTest, JumpDuringTheSmoothFinishLandsOnItsLine)
{
    View()->ScrollByPixels(0, 5);
    View()->FinishSmoothScroll();
    // One step leaves the finisher partway, with a pixel offset still set, so the jump below has
    // to cut a running finish short.
    View()->GetAutoscroller().GetFinisher().Step();
    ASSERT_NE(View()->State().GetSubLineOffset(), 0);
    View()->ScrollTo(40, -1);
    EXPECT_FALSE(View()->GetAutoscroller().GetFinisher().IsRunning());
    ExpectAtRest(40, "jumped");
}

TEST_F(HexScrollTest, LinesDrawnHigherBySubLineOffsetArePixelExact)
{
    // Run with and without the sticky address strip, since both change what is drawn at the left.
    for (bool sticky : {false, true}) {
        ViewSettings settings = View()->State().GetSettings();
        settings.bShowRuler = true;
        settings.bStickyAddr = sticky;
        View()->ApplySettings(settings);
        PumpEvents();
        View()->ScrollTo(3, 0);
        // The caret and the hover mark are taken out of both renders so that only the scroll can
        // make them differ; the matching ShowCaret restores the caret after each pass.
        View()->HideCaret(CaretState::Dragging);
        View()->ClearHover();
        wxBitmap bitmap;
        View()->RenderToBitmap(bitmap);
        const wxImage atRest = bitmap.ConvertToImage();
        const int ruler = View()->State().GetViewGeometry().ShownRulerHeight();
        const int width = atRest.GetWidth();
        const int height = atRest.GetHeight();
        ASSERT_GT(ruler, 0);
        for (int offset :
             {1, View()->State().GetLineHeight() / 2, View()->State().GetLineHeight() - 1}) {
            View()->ScrollByPixels(0, offset);
            ASSERT_EQ(View()->State().GetSubLineOffset(), offset);
            View()->RenderToBitmap(bitmap);
            const wxImage shifted = bitmap.ConvertToImage();
            for (int y = 0; y < ruler; ++y)
                ASSERT_TRUE(SameRow(shifted, y, atRest, y, width))
                    << "the ruler stays, row " << y << " sticky " << sticky;
            // Below the ruler, row y of the shifted image must equal row y + offset of the resting
            // one: the content is drawn `offset` pixels higher. Rows whose source would fall past
            // the bottom are not compared.
            for (int y = ruler; y + offset < height; ++y)
                ASSERT_TRUE(SameRow(shifted, y, atRest, y + offset, width))
                    << "row " << y << " offset " << offset << " sticky " << sticky;
            View()->ScrollTo(3, 0); // back to rest
        }
        View()->ShowCaret(CaretState::Dragging);
    }
}

TEST_F(HexScrollTest, MiddleButtonAutoscrollMovesTheViewAndLetsGoOfTheMouse)
{
    Autoscroller& scroller = View()->GetAutoscroller();
    const wxPoint click = View()->ClientToScreen(wxPoint(200, 150));
    wxUIActionSimulator sim;
    View()->SetFocus();
    sim.MouseMove(click);
    PumpEvents();
    // The click goes to the view only if it already has the keyboard focus, which the final check
    // compares against.
    ASSERT_EQ(wxWindow::FindFocus(), View());
    sim.MouseDown(wxMOUSE_BTN_MIDDLE);
    PumpEvents();
    ASSERT_TRUE(scroller.IsRunning());
    ASSERT_NE(scroller.GetMarker(), nullptr);
    // While autoscrolling the marker window holds the mouse capture, so moves anywhere reach the
    // scroller.
    EXPECT_EQ(wxWindow::GetCapture(), scroller.GetMarker());
    sim.MouseUp(wxMOUSE_BTN_MIDDLE);
    PumpEvents();
    EXPECT_TRUE(scroller.IsRunning()) << "releasing the starting click without moving";
    EXPECT_EQ(View()->State().GetTopLine(), 0u);

    // 80 pixels below the starting click; 200 steps at that distance must move the view down and
    // show the downward cursor.
    sim.MouseMove(click + wxPoint(0, 80));
    PumpEvents();
    for (int i = 0; i < 200; ++i)
        scroller.Step();
    EXPECT_GT(View()->State().GetTopLine(), 0u);
    EXPECT_EQ(scroller.GetCursorShape(), ScrollMath::kCursorDown);

    // A second middle click stops the autoscroll, releases the capture and hands the focus back to
    // the view.
    sim.MouseDown(wxMOUSE_BTN_MIDDLE);
    PumpEvents();
    EXPECT_FALSE(scroller.IsRunning());
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    EXPECT_EQ(wxWindow::FindFocus(), View()) << "the keyboard is back with the view";
    sim.MouseUp(wxMOUSE_BTN_MIDDLE);
    PumpEvents();
    // The rest line follows the smooth-scroll rule tested above: scrolling went down, so any
    // partial line rounds on to the next one.
    uint64_t top = View()->State().GetTopLine() + (View()->State().GetSubLineOffset() > 0 ? 1 : 0);
    Finish();
    ExpectAtRest(top, "after autoscroll");
    EXPECT_TRUE(View()->GetChildren().empty()) << "the marker is gone";
    EXPECT_FALSE(scroller.IsActive());
}

TEST_F(HexScrollTest, RangeBroughtIntoViewSideways)
{
    ASSERT_TRUE(ResizeFrameClient(wxSize(320, 400)));
    // Waits until the view's geometry has caught up with the new client width, since the expected
    // positions are computed from it.
    ASSERT_TRUE(WaitUntil([this] {
        return View()->State().GetViewGeometry().visibleWidth == View()->GetClientSize().x;
    }));
    // The line is more than 100 pixels wider than the client area, so there is room to scroll both
    // ways.
    ASSERT_GT(View()->State().GetLineWidth(), View()->GetClientSize().x + 100);
    const int margin = 2 * View()->GetFontState().GetTextCellWidth();
    enum Expect { RightAtMargin, LeftAtMargin, Centred, AtStart };
    struct Case {
        const char* what;
        int flags;
        bool sticky;
        int column;
        int from; // the horizontal position before
        Expect expect;
    };
    const Case cases[] = {
        {"least scrolling to the right", 0x00, false, 15, 0, RightAtMargin},
        {"least scrolling to the left", 0x00, false, 8, 100000, LeftAtMargin},
        {"left past the sticky strip", 0x00, true, 8, 100000, LeftAtMargin},
        {"right with the sticky strip", 0x00, true, 15, 0, RightAtMargin},
        {"centred", 0x10, false, 12, 0, Centred},
        {"always centred", 0x20, false, 12, 0, Centred},
        {"centred with the sticky strip", 0x10, true, 12, 0, Centred},
        {"near the line's start", 0x10, false, 0, 100000, AtStart},
    };
    for (const Case& c : cases) {
        ViewSettings settings = View()->State().GetSettings();
        settings.bStickyAddr = c.sticky;
        View()->ApplySettings(settings);
        PumpEvents();
        // Starts from the left end or from 100000, far to the right, depending on which direction
        // the case tests.
        View()->ScrollTo(0, c.from);
        // As the view reads it now: on a loaded display a scroll bar may still come or go.
        const int client = View()->GetClientSize().x;
        const uint64_t offset = 5 * 16 + uint64_t(c.column);
        View()->ScrollToRange(offset, offset + 1, c.flags, 1);
        // The usable area starts after the sticky strip when it is shown, so left margins and
        // centring are measured from there.
        const int left = c.sticky ? View()->State().GetViewGeometry().stickyWidth : 0;
        const wxRect cell = View()->State().GetCellRect(5, c.column, 1, 1, 0);
        const int cellLeft = cell.x;
        switch (c.expect) {
        case RightAtMargin:
            EXPECT_EQ(cellLeft + cell.width + margin, client) << c.what;
            break;
        case LeftAtMargin:
            EXPECT_EQ(cellLeft - margin, left) << c.what;
            break;
        case Centred:
            // Allows a pixel either way for halving odd widths.
            EXPECT_NEAR(cellLeft + cell.width / 2, left + (client - left) / 2, 1) << c.what;
            break;
        case AtStart:
            EXPECT_EQ(View()->State().GetHorizontalPosition(), 0) << c.what;
            break;
        }
    }
}

// A range brought into view in a UTF-16 pane brings the cells drawn over its bytes, also on a
// shifted first line whose room before its bytes is odd.
TEST_F(HexScrollTest, RangeBroughtIntoViewInAUtf16PaneShowsItsCells)
{
    constexpr int kUtf16Pane = 3;
    struct {
        int lineBytes, shift;
        uint64_t start, end;
        uint64_t line;
        int lastPlace;
    } cases[] = {
        {15, 4, 1, 2, 0, 5},   {16, 3, 1, 2, 0, 6},   {16, 1, 4, 5, 1, 1},
        {15, 0, 17, 18, 1, 1}, {16, 0, 21, 23, 1, 3},
    };
    ASSERT_TRUE(ResizeFrameClient(wxSize(320, 400)));
    const int margin = 2 * View()->GetFontState().GetTextCellWidth();
    for (const auto& c : cases) {
        ViewSettings settings = View()->State().GetSettings();
        settings.iLineBytes = c.lineBytes;
        View()->ApplySettings(settings);
        View()->SetLineStartShift(c.shift);
        PumpEvents();
        // The test only means something while pane 3 draws two bytes per cell.
        ASSERT_EQ(View()->GetPane(kUtf16Pane).m_bytesPerCell, 2);
        View()->ScrollTo(0, 0);
        // As the view reads it now: on a loaded display a scroll bar may still come or go.
        const int client = View()->GetClientSize().x;
        View()->ScrollToRange(c.start, c.end, 0x00, kUtf16Pane);
        // The least scrolling to the right puts the range's last cell at the right margin (none
        // of these cells ends its line, where the line's end would hold the view).
        const wxRect cell = View()->State().GetCellRect(c.line, c.lastPlace, 1, kUtf16Pane, 0);
        // A shifted first line or a 15-byte line moves the cells drawn over the range, so the case
        // gives the line and the place of the cell that ends the range.
        EXPECT_EQ(cell.x + cell.width + margin, client)
            << c.lineBytes << " shift " << c.shift << " from " << c.start;
    }
}

TEST_F(HexScrollTest, HugeDocumentScrollsToItsEndMiddleAndBackReadingOnlyTheShownLines)
{
    // The test keeps this raw pointer after handing the source to the view, to read its recorded
    // reads.
    auto* source = new HugeSource;
    ASSERT_TRUE(View()->SetDataSource(source));
    PumpEvents();
    const uint64_t lines = View()->State().GetLineCount();
    // 2^32 lines of bytes plus one for the cursor behind the last byte: 2^32 + 1.
    ASSERT_EQ(lines, HugeSource::kSize / 16 + 1); // the cursor's line behind the last byte
    EXPECT_EQ(View()->GetScrollRange(wxVERTICAL), 0x8000);
    const int visible = View()->State().GetVisibleLines();
    const uint64_t last = lines - uint64_t(visible);
    const uint64_t middle = uint64_t(0x4000) * (lines / 0x8000);
    // The line of the target offset, less half a page, so the offset lands in the middle of the
    // view.
    const uint64_t centred = (HugeSource::kSize / 3 + 5) / 16 - uint64_t(visible / 2);

    struct Step {
        const char* what;
        std::function<void()> act;
        uint64_t top;
        int bar;
    };
    const Step steps[] = {
        {"to the end", [this] { Bar(wxEVT_SCROLLWIN_BOTTOM); }, last, 0x8000 - visible},
        {"to the middle", [this] { Bar(wxEVT_SCROLLWIN_THUMBTRACK, 0x4000); }, middle, 0x4000},
        {"back to the start", [this] { Bar(wxEVT_SCROLLWIN_TOP); }, 0, 0},
        {"the thumb at its end",
         [this, visible] { Bar(wxEVT_SCROLLWIN_THUMBTRACK, 0x8000 - visible); }, last,
         0x8000 - visible},
        {"a notch up: the bar stays at its end", [this] { Wheel(120); }, last - 3,
         0x8000 - visible},
        {"to the document's start", [this] { PostCommand(IDM_DOC_START); }, 0, 0},
        {"to the document's end", [this] { PostCommand(IDM_DOC_END); }, last,
         0x8000 - visible},
        {"an offset centred", [this] { View()->ScrollToOffset(HugeSource::kSize / 3 + 5); },
         centred, int(centred / (lines / 0x8000))},
    };
    wxBitmap bitmap;
    for (const Step& step : steps) {
        // Cleared so each step's check covers only the reads that step caused.
        source->reads.clear();
        step.act();
        PumpEvents();
        View()->RenderToBitmap(bitmap);
        EXPECT_EQ(View()->State().GetTopLine(), step.top) << step.what;
        EXPECT_EQ(View()->GetScrollPos(wxVERTICAL), step.bar) << step.what;
        EXPECT_EQ(View()->GetFirstVisibleOffset(), step.top * 16) << step.what;
        // The shown lines, rounded out to the cache's 4 KiB pages.
        const uint64_t first = step.top * 16 / 4096 * 4096;
        // Two lines beyond the visible ones, rounded up to a 4 KiB page and capped at the file's
        // end. With top 0 and 30 lines shown: 32 * 16 = 512, rounded up to 4096.
        const uint64_t shownEnd = (step.top + uint64_t(visible) + 2) * 16;
        const uint64_t end = std::min(HugeSource::kSize, (shownEnd + 4095) / 4096 * 4096);
        for (const HugeSource::ReadCall& read : source->reads) {
            EXPECT_GE(read.offset, first) << step.what;
            EXPECT_LE(read.offset + read.size, end) << step.what;
        }
    }
}

} // namespace
