// The bar chart in a shown frame: what the mouse selects reaches the parent, and the marker
// is read back from the back buffer.
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include "app/waituntil.h"
#include "dialogs/barviewctrl.h"
#include "support/guiutil_gui.h"

namespace {

// The id the chart is built with; the handler checks each event carries it and names the chart as
// its object.
constexpr int kChartId = 77;
// 524 by 60 pixels: a plot of 512 by 48 from (6, 6), each bar two pixels wide.
const wxSize kChartSize(524, 60);

// Subclassed only to reach the protected back buffer; the inherited constructors keep it built
// like the real control.
class Chart : public oxBarViewCtrl {
public:
    using oxBarViewCtrl::oxBarViewCtrl;

    // Converts the buffer bitmap into an image so that single pixels can be compared; tests call
    // it again after each event to see the new state.
    wxImage Buffer() { return m_backBuffer.GetBuffer().ConvertToImage(); }
};

class BarViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "bars", wxDefaultPosition, wxSize(640, 200));
        auto* panel = new wxPanel(m_frame);
        m_chart = new Chart(panel, kChartId, wxPoint(10, 10), kChartSize);
        m_chart->SetBackgroundColour(wxColour(10, 20, 30));
        // Bound on the panel, so only selection events that travel up from the chart are seen;
        // each reported bar index is appended to received.
        panel->Bind(oxEVT_BAR_SELECTED, [this](wxCommandEvent& event) {
            EXPECT_EQ(event.GetId(), kChartId);
            EXPECT_EQ(event.GetEventObject(), m_chart);
            received.push_back(event.GetInt());
        });
        m_frame->Show();
        // Waits until the toolkit has given the chart its full size and the plot its 512-pixel
        // width, since the bar positions and the buffer depend on both.
        ASSERT_TRUE(WaitUntil([this] {
            return m_chart->GetClientSize() == kChartSize && m_chart->GetPlotRect().width == 512;
        }));
        PumpEvents();
    }

    void TearDown() override
    {
        // Top-level windows are destroyed at idle time, so pumping lets the frame go before the
        // next test builds its own.
        m_frame->Destroy();
        PumpEvents();
    }

    // A point in the middle of the bar's span, inside the plot.
    wxPoint OnBar(int bar) const
    {
        // GetBarX returns the bar's left edge and fills in its width; with two-pixel bars the
        // midpoint is left + 1. Row 40 lies inside the plot, which spans rows 6 to 53.
        int width = 0;
        int left = m_chart->GetBarX(bar, width);
        return wxPoint(left + width / 2, 40);
    }

    void Send(wxEventType type, wxPoint at, bool leftDown)
    {
        // Mouse events are handed straight to the chart's handler, so these tests need no real
        // pointer.
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetLeftDown(leftDown);
        event.SetEventObject(m_chart);
        m_chart->GetEventHandler()->ProcessEvent(event);
    }

    // Compares red, green and blue only; alpha is ignored.
    static bool Is(const wxImage& image, wxPoint p, const wxColour& colour)
    {
        return image.GetRed(p.x, p.y) == colour.Red() &&
               image.GetGreen(p.x, p.y) == colour.Green() &&
               image.GetBlue(p.x, p.y) == colour.Blue();
    }

    wxFrame* m_frame = nullptr;
    Chart* m_chart = nullptr;
    std::vector<int> received;
};

TEST_F(BarViewTest, MotionClickAndADragOffEveryBarReachTheParent)
{
    // Motion with the button up only moves the marker. Pressing on bar 10 and dragging onto bar 11
    // reports each bar.
    Send(wxEVT_MOTION, OnBar(10), false);
    EXPECT_TRUE(received.empty()) << "pointing alone selects nothing";
    Send(wxEVT_LEFT_DOWN, OnBar(10), true);
    Send(wxEVT_MOTION, OnBar(11), true);
    Send(wxEVT_MOTION, OnBar(11), true);
    EXPECT_EQ(m_chart->GetSelection(), 11);
    Send(wxEVT_MOTION, wxPoint(2, 40), true); // the margin left of the plot
    // Two motions onto bar 11 report it once, and dragging into the margin reports -1.
    EXPECT_EQ(received, (std::vector<int>{10, 11, -1}));
    EXPECT_EQ(m_chart->GetSelection(), -1);
}

TEST_F(BarViewTest, AClickWithoutMotionSinceTheRedrawSendsNothing)
{
    // SetSelection(40) from the owner changes the selection silently. Redraw(false) clears it to
    // -1, and a press at the spot of the last motion then reports nothing.
    Send(wxEVT_MOTION, OnBar(30), false);
    m_chart->SetSelection(40);
    EXPECT_TRUE(received.empty()) << "the owner's selection is not reported";
    EXPECT_EQ(m_chart->GetSelection(), 40);
    m_chart->Redraw(false);
    EXPECT_EQ(m_chart->GetSelection(), -1);
    Send(wxEVT_LEFT_DOWN, OnBar(30), true);
    EXPECT_TRUE(received.empty());
}

TEST_F(BarViewTest, ARealClickSelectsTheBarUnderThePointer)
{
    wxUIActionSimulator sim;
    // The pointer moves in the server's own time, so the click waits until the pointer is seen
    // over bar 50.
    sim.MouseMove(m_chart->ClientToScreen(OnBar(50)));
    ASSERT_TRUE(
        WaitUntil([this] { return m_chart->ScreenToClient(wxGetMousePosition()) == OnBar(50); }));
    PumpEvents();
    sim.MouseClick();
    EXPECT_TRUE(WaitUntil([this] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<int>{50});
}

// The marked bar's column inside the plot shows inverted, with a triangle in the bar's colour
// above and below; moving on puts all of it back.
TEST_F(BarViewTest, MarkerIsDrawnIntoTheBufferAndErasedAgain)
{
    const wxColour back(10, 20, 30);
    const wxColour bar(100, 100, 100);
    // Bar 100: pixels 206 and 207, 100 x 47 / 256 + 1 = 19 pixels high up to y 53.
    const wxPoint column(206, 20), inBar(207, 50), below(207, 57), above(207, 2);
    wxImage image = m_chart->Buffer();
    ASSERT_TRUE(Is(image, column, back));
    ASSERT_TRUE(Is(image, inBar, bar));
    ASSERT_TRUE(Is(image, below, back));

    Send(wxEVT_MOTION, OnBar(100), false);
    image = m_chart->Buffer();
    // Inversion is 255 minus each channel: the background (10, 20, 30) becomes (245, 235, 225),
    // and bar grey 100 becomes 155.
    EXPECT_TRUE(Is(image, column, wxColour(245, 235, 225)));
    EXPECT_TRUE(Is(image, inBar, wxColour(155, 155, 155)));
    EXPECT_TRUE(Is(image, wxPoint(207, 35), wxColour(155, 155, 155))) << "the bar's top row";
    // The bar's top row is 53 - 19 + 1 = 35, so row 34 is background and shows inverted.
    EXPECT_TRUE(Is(image, wxPoint(207, 34), wxColour(245, 235, 225)));
    // In the margins below and above the plot, the triangles are drawn in the bar's own colour.
    EXPECT_TRUE(Is(image, below, bar));
    EXPECT_TRUE(Is(image, above, bar));
    // Bars start at x 6 and are two pixels wide, so bar 99 covers 204 and 205 and is left
    // untouched.
    EXPECT_TRUE(Is(image, wxPoint(205, 20), back)) << "bar 99 stays";

    Send(wxEVT_MOTION, OnBar(200), false);
    image = m_chart->Buffer();
    // Moving to another bar restores bar 100's column, its bar pixel and both margins.
    EXPECT_TRUE(Is(image, column, back));
    EXPECT_TRUE(Is(image, inBar, bar));
    EXPECT_TRUE(Is(image, below, back));
    EXPECT_TRUE(Is(image, above, back));
    // Bar 200 starts at 6 + 2 x 200 = 406, so its column now shows the inverted background.
    EXPECT_TRUE(Is(image, wxPoint(406, 10), wxColour(245, 235, 225)));
}

} // namespace
