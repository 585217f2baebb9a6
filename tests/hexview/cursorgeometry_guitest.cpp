// Cursor, selection and caret over the pure geometry, with a host that records what the view
// would be asked to do. No window is opened.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "hexview/caret.h"
#include "hexview/changeflags.h"
#include "hexview/layout.h"
#include "hexview/selectionmodel.h"
#include "settings/viewsettings.h"
#include "support/geometry_fixtures.h"

namespace {

// One recorded ScrollToRange request: the range the model asked the view to bring into sight and
// the flags it passed, so tests can check that flags reach the host unchanged.
struct Scroll {
    uint64_t start;
    uint64_t end;
    int flags;
};

// Stands in for the view. Geometry comes from plain public fields that a test may change between
// calls, and each outgoing request is counted or appended, so a test can check how many times the
// model asked to highlight, refresh, scroll or report.
class RecordingHost : public SelectionHost {
public:
    LineGeometry GetLineGeometry() const override { return LineGeometry(size, lineBytes, shift); }
    const DisplayPane& GetPane(int index) const override { return panes[size_t(index)]; }
    uint64_t GetDocStart() const override { return docStart; }
    // Each SetHighlight call is counted, whatever range is passed; the first SetSelection test
    // expects exactly one per reported change.
    void SetHighlight(uint64_t, uint64_t, const void*) override { ++highlightsCleared; }
    void RefreshLines(uint64_t, uint64_t, bool) override { ++refreshes; }
    void ScrollToRange(uint64_t start, uint64_t end, int flags, int) override
    {
        scrolls.push_back({start, end, flags});
    }
    void NotifyChange(int flags) override { changes.push_back(flags); }

    uint64_t size = 1000;
    int lineBytes = 16;
    int shift = 0;
    uint64_t docStart = 0;
    PaneArray panes;
    int highlightsCleared = 0;
    int refreshes = 0;
    std::vector<Scroll> scrolls;
    std::vector<int> changes;
};

// host is declared before model, so the host already exists when the model is bound to it. The
// constructor body lays the panes out afterwards, before any test runs.
class SelectionModelTest : public testing::Test {
protected:
    SelectionModelTest() { LayoutPanes(host.panes, settings, SmallTestFont(), 8); }

    ViewSettings settings;
    RecordingHost host;
    SelectionModel model{host};
};

TEST_F(SelectionModelTest, SetSelectionKeepsTheDigitInsideTheCell)
{
    model.SetSelection(10, 10, 1, 5);
    // The requested digit 5 is pulled back to 1, the last digit of a two-digit byte cell.
    EXPECT_EQ(model.GetDigit(), 1); // the byte column has two digits
    EXPECT_EQ(host.changes, std::vector<int>{CF_SELECTION});
    EXPECT_EQ(host.highlightsCleared, 1);
    EXPECT_EQ(host.refreshes, 2);

    model.SetSelection(10, 20, 1, 1);
    EXPECT_EQ(model.GetDigit(), 0);
    EXPECT_EQ(model.GetSelection().anchor, 10u);
    EXPECT_EQ(model.GetSelection().cursor, 20u);

    // Pane 0 (the address pane) and -1 keep the active pane; nothing changes, nothing reported.
    host.changes.clear();
    // Same offsets, pane 0 and pane -1: the active pane stays 1 and the digit is already 0, so no
    // change is reported.
    model.SetSelection(10, 20, 0, 0);
    model.SetSelection(10, 20, -1, 0);
    EXPECT_TRUE(host.changes.empty());
    EXPECT_EQ(model.GetActivePane(), 1);

    model.SetSelection(20, 20, 2, 3);
    EXPECT_EQ(model.GetActivePane(), 2);
    EXPECT_EQ(model.GetDigit(), 0); // one character a cell
    // Pane 7 is empty, so the request leaves pane 2 active.
    model.SetSelection(20, 20, 7, 0); // an empty pane cannot become active
    EXPECT_EQ(model.GetActivePane(), 2);
}

// A selection kept from a longer document (another view's, a saved state) ends at this one's
// end.
TEST_F(SelectionModelTest, SetSelectionEndsAtTheDocumentsEnd)
{
    struct Case {
        uint64_t anchor, cursor;
        uint64_t expectedAnchor, expectedCursor;
    };
    const Case cases[] = {
        {30, 1030, 30, 1000},
        {2000, 40, 1000, 40},
        {1500, 3000, 1000, 1000},
        {~uint64_t(0), 1000, 1000, 1000},
    };
    // Each case first resets to 0,0, so the clamped result never matches the previous state and
    // the change is always applied. For example, anchor 30 with cursor 1030 becomes 30 to 1000,
    // the document size.
    for (const Case& c : cases) {
        model.SetSelection(0, 0, 1, 0);
        model.SetSelection(c.anchor, c.cursor, 1, 0);
        EXPECT_EQ(model.GetAnchor(), c.expectedAnchor) << c.anchor << " " << c.cursor;
        EXPECT_EQ(model.GetCursor(), c.expectedCursor) << c.anchor << " " << c.cursor;
    }
    // Clamped onto the selection it holds, nothing changes and nothing is reported.
    host.changes.clear();
    // 1200 and 5000 both clamp to 1000, which is the 1000,1000 state the last case left behind, so
    // nothing differs and nothing is reported.
    model.SetSelection(1200, 5000, 1, 0);
    EXPECT_TRUE(host.changes.empty());
}

TEST_F(SelectionModelTest, RangesAndTheWholeDocument)
{
    // The anchor is after the cursor here. The range below still comes out in order, 12 to 30,
    // while the selection itself keeps anchor 30.
    model.SetSelection(30, 12, 1, 0);
    uint64_t start = 0;
    uint64_t end = 0;
    model.GetSelectionRange(start, end);
    EXPECT_EQ(start, 12u);
    EXPECT_EQ(end, 30u);
    EXPECT_EQ(model.GetSelectionOrAll().anchor, 30u);

    // An empty selection makes GetSelectionOrAll return 0 to the size. The pane and digit still
    // come from the current selection.
    model.SetSelection(12, 12, 1, 1);
    Selection all = model.GetSelectionOrAll();
    EXPECT_EQ(all.anchor, 0u);
    EXPECT_EQ(all.cursor, 1000u);
    EXPECT_EQ(all.pane, 1);
    EXPECT_EQ(all.digit, 1);
}

TEST_F(SelectionModelTest, MoveCursorRefusesOffsetsPastTheEnd)
{
    // 1001 is one past the size. It is refused before anything is reported, while 1000, the end
    // itself, is a valid cursor.
    EXPECT_FALSE(model.MoveCursor(1001, false, 0, 0, 0x11));
    EXPECT_TRUE(host.changes.empty());
    EXPECT_TRUE(model.MoveCursor(1000, false, 0, 0, 0x11));
    EXPECT_EQ(model.GetCursor(), 1000u);
    EXPECT_EQ(model.GetAnchor(), 1000u);

    // With extend set, the anchor stays at 1000, and the 0x11 flags arrive unchanged in the
    // recorded scroll request.
    EXPECT_TRUE(model.MoveCursor(500, true, 0, 1, 0x11));
    EXPECT_EQ(model.GetAnchor(), 1000u);
    EXPECT_EQ(model.GetCursor(), 500u);
    ASSERT_FALSE(host.scrolls.empty());
    EXPECT_EQ(host.scrolls.back().start, 500u);
    EXPECT_EQ(host.scrolls.back().flags, 0x11);
}

TEST_F(SelectionModelTest, GoToByOrigin)
{
    // With docStart set, FromAddress subtracts 0x5000 from the value: 0x5010 gives 0x10, and an
    // address below the start gives 0.
    host.docStart = 0x5000;
    struct Case {
        uint64_t cursor;
        uint64_t value;
        int origin;
        uint64_t expected;
    };
    const Case cases[] = {
        {0, 0x5010, SelectionModel::FromAddress, 0x10},
        {0, 0x4000, SelectionModel::FromAddress, 0},
        {0, ~uint64_t(0), SelectionModel::FromAddress, 1000}, // far past the region: its size
        {7, 20, SelectionModel::FromStart, 20},
        {7, 5000, SelectionModel::FromStart, 1000},
        {100, 50, SelectionModel::ForwardFromCursor, 150},
        {100, 5000, SelectionModel::ForwardFromCursor, 1000},
        {100, ~uint64_t(0) - 2, SelectionModel::ForwardFromCursor, 97}, // wraps: 3 back
        {100, 30, SelectionModel::BackFromCursor, 70},
        {100, 300, SelectionModel::BackFromCursor, 0},
        {100, 10, SelectionModel::BackFromEnd, 990},
        {100, 2000, SelectionModel::BackFromEnd, 0},
    };
    // ForwardFromCursor adds modulo 2^64: 100 + (2^64 - 3) wraps to 97. BackFromCursor and
    // BackFromEnd stop at 0, and every result is capped at the size, 1000.
    for (const Case& c : cases) {
        model.SetSelection(c.cursor, c.cursor, 1, 0);
        EXPECT_TRUE(model.GoTo(c.value, false, c.origin));
        EXPECT_EQ(model.GetCursor(), c.expected) << c.value << " origin " << c.origin;
    }
    // Origins outside the known set make GoTo return false. The cursor stays at the 0 left by the
    // last case.
    EXPECT_FALSE(model.GoTo(1, false, 5));
    EXPECT_FALSE(model.GoTo(1, false, -1));
    EXPECT_EQ(model.GetCursor(), 0u);
}

TEST_F(SelectionModelTest, MoveCursorByLinesAndBytes)
{
    model.SetSelection(35, 35, 1, 0); // line 2, column 3
    model.MoveCursorBy(2, 0, false);
    EXPECT_EQ(model.GetCursor(), 67u);
    model.MoveCursorBy(-10, 0, false);
    EXPECT_EQ(model.GetCursor(), 3u);
    model.MoveCursorBy(0, -10, false);
    EXPECT_EQ(model.GetCursor(), 0u);
    // A line count far past the last line puts the cursor on the end, 1000, rather than
    // overflowing.
    model.MoveCursorBy(INT64_MAX, 0, false); // past the last line: the end
    EXPECT_EQ(model.GetCursor(), 1000u);
    model.MoveCursorBy(INT64_MIN, 5, true); // line 0, the end's column 8, then 5 bytes on
    EXPECT_EQ(model.GetCursor(), 13u);
    EXPECT_EQ(model.GetAnchor(), 1000u);
}

TEST_F(SelectionModelTest, StepCellDigitByDigit)
{
    int digit = 0;
    // With a digit pointer, stepping right first moves to the cell's second digit at the same
    // offset. Only the next step moves to the next byte, at digit 0.
    EXPECT_EQ(model.StepCell(1, 15, &digit), 15u);
    EXPECT_EQ(digit, 1);
    EXPECT_EQ(model.StepCell(1, 15, &digit), 16u); // wraps to the next line
    EXPECT_EQ(digit, 0);
    EXPECT_EQ(model.StepCell(-1, 16, &digit), 15u);
    EXPECT_EQ(digit, 1);
    EXPECT_EQ(model.StepCell(-1, 15, &digit), 15u);
    EXPECT_EQ(digit, 0);
    EXPECT_EQ(model.StepCell(-1, 0, &digit), 0u); // the first byte stays
    EXPECT_EQ(digit, 0);
    EXPECT_EQ(model.StepCell(1, 1000, &digit), 1000u); // the end stays
    // Without a digit pointer, a step moves a whole byte at a time.
    EXPECT_EQ(model.StepCell(1, 999, nullptr), 1000u);

    // The UTF-16 pane steps two bytes a cell.
    model.SetSelection(0, 0, 3, 0);
    EXPECT_EQ(model.StepCell(1, 4, nullptr), 6u);
    EXPECT_EQ(model.StepCell(1, 14, nullptr), 16u);
    EXPECT_EQ(model.StepCell(-1, 16, nullptr), 14u);
}

TEST_F(SelectionModelTest, StepCellAcrossTheShortFirstLine)
{
    // With shift 3, stepping by one byte still crosses the first line's boundary in both
    // directions, and it stops at 0 going left.
    host.shift = 3;
    EXPECT_EQ(model.StepCell(-1, 3, nullptr), 2u);
    EXPECT_EQ(model.StepCell(1, 2, nullptr), 3u);
    EXPECT_EQ(model.StepCell(-1, 1, nullptr), 0u);
    EXPECT_EQ(model.StepCell(-1, 0, nullptr), 0u);
}

// Right walks the UTF-16 cells as the pane draws them, passing each byte without a cell by
// and ending at the document's end; Left walks them back, where from the end it passes the
// cell the end cuts short (the cursor there already stands in that cell).
TEST_F(SelectionModelTest, StepCellWalksTheUtf16CellsAsDrawn)
{
    // Each row fixes line width, shift and size. right lists every stop a rightward walk from 0
    // makes. For 15 bytes a line, shift 0, size 20: the odd line leaves byte 14 without a cell, so
    // the walk goes from 12 to 15. The cell at 19 is cut short by the end at 20, so cutByTheEnd is
    // 19 and a left walk from 20 goes straight to 17.
    struct {
        int lineBytes, shift;
        uint64_t size;
        std::vector<uint64_t> right; // from 0 to the end
        int cutByTheEnd;             // the stop Left passes by, or -1
    } cases[] = {
        {16, 0, 20, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}, -1},
        {16, 1, 20, {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20}, 19},
        {16, 3, 20, {0, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20}, 19},
        {16, 4, 20, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}, -1},
        {15, 0, 20, {0, 2, 4, 6, 8, 10, 12, 15, 17, 19, 20}, 19},
        {15, 0, 15, {0, 2, 4, 6, 8, 10, 12, 15}, -1},
        {15, 0, 14, {0, 2, 4, 6, 8, 10, 12, 14}, -1},
        {15, 1, 20, {0, 1, 3, 5, 7, 9, 11, 13, 16, 18, 20}, -1},
        {15, 3, 20, {0, 3, 5, 7, 9, 11, 13, 15, 18, 20}, -1},
        {15, 4, 20, {0, 2, 4, 6, 8, 10, 12, 14, 16, 19, 20}, 19},
        {15, 4, 19, {0, 2, 4, 6, 8, 10, 12, 14, 16, 19}, -1},
    };
    // The panes are laid out again for each row's line width, so the pane geometry matches the
    // line geometry given to the host.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "L " << c.lineBytes << " s " << c.shift << " N "
                                        << c.size);
        settings.iLineBytes = c.lineBytes;
        LayoutPanes(host.panes, settings, SmallTestFont(), 8);
        host.lineBytes = c.lineBytes;
        host.shift = c.shift;
        host.size = c.size;
        model.SetSelection(0, 0, 3, 0);
        std::vector<uint64_t> right{0};
        // The size bound on the walk's length stops the loop even if StepCell fails to advance.
        // The comparison of whole sequences then shows where the walk stopped.
        while (right.back() < c.size && right.size() <= c.size)
            right.push_back(model.StepCell(1, right.back(), nullptr));
        EXPECT_EQ(right, c.right);
        std::vector<uint64_t> left{c.size};
        while (left.back() > 0 && left.size() <= c.size)
            left.push_back(model.StepCell(-1, left.back(), nullptr));
        // The expected left walk is the right walk reversed, minus the cut stop. A cutByTheEnd of
        // -1 becomes the largest uint64_t, which no offset equals, so nothing is removed.
        std::vector<uint64_t> expected(c.right.rbegin(), c.right.rend());
        expected.erase(std::remove(expected.begin(), expected.end(), uint64_t(c.cutByTheEnd)),
                       expected.end());
        EXPECT_EQ(left, expected);
    }
}

TEST(CaretStateTest, ShowsOnlyWithoutAReason)
{
    // A new caret is not shown until it is first placed.
    CaretState caret;
    EXPECT_FALSE(caret.IsShown());
    caret.Place(wxRect(1, 2, 3, 4));
    EXPECT_TRUE(caret.IsShown());
    // Hide returns true only when the caret turns invisible; a second reason while it is already
    // hidden returns false. Show returns true only once the last reason is gone.
    EXPECT_TRUE(caret.Hide(CaretState::NoFocus));
    EXPECT_FALSE(caret.Hide(CaretState::Dragging));
    EXPECT_FALSE(caret.Show(CaretState::NoFocus));
    EXPECT_TRUE(caret.Show(CaretState::Dragging));
    EXPECT_TRUE(caret.IsDrawn());
    // Blink toggles whether the caret is drawn and reports true. The next Place at a new position
    // draws it again at once.
    EXPECT_TRUE(caret.Blink());
    EXPECT_FALSE(caret.IsDrawn());
    caret.Place(wxRect(5, 2, 3, 4)); // a move shows it at once
    EXPECT_TRUE(caret.IsDrawn());
}

class PlaceCaretTest : public testing::Test {
protected:
    PlaceCaretTest()
    {
        PaneGeometry pg = LayoutPanes(panes, settings, SmallTestFont(), 8);
        // A 1000-byte document, 16 bytes a line, with the address strip kept fixed at the left.
        // The client and visible widths equal the laid-out line width, so no line is cut at the
        // right edge.
        view.lines = LineGeometry(1000, 16, 0);
        view.panes = panes.data();
        view.visibleLines = 10;
        view.lineHeight = pg.lineHeight;
        view.charHeight = 12;
        view.stickyWidth = pg.stickyWidth;
        view.stickyAddr = true;
        view.client = wxSize(pg.lineWidth, 200);
        view.visibleWidth = pg.lineWidth;
    }

    ViewSettings settings;
    PaneArray panes;
    ViewGeometry view;
};

TEST_F(PlaceCaretTest, WidthAndPlaceFollowTheDigitAndInsertMode)
{
    wxRect cell;
    ASSERT_TRUE(view.GetRangeRect(17, 1, 1, cell));
    wxRect caret;
    // With the bool set, the caret is a 2-pixel bar one pixel into the cell, before the digit;
    // digit 1 moves it 7 pixels right. With the bool cleared, it covers the 7-pixel digit.
    ASSERT_TRUE(PlaceCaret(view, 17, 0, true, caret));
    EXPECT_EQ(caret, wxRect(cell.x + 1, cell.y, 2, cell.height));
    ASSERT_TRUE(PlaceCaret(view, 17, 1, true, caret));
    EXPECT_EQ(caret, wxRect(cell.x + 1 + 7, cell.y, 7, cell.height));
    ASSERT_TRUE(PlaceCaret(view, 17, 0, false, caret));
    EXPECT_EQ(caret.width, 7);

    // The text panes have one character a cell.
    view.activePane = 2;
    ASSERT_TRUE(view.GetRangeRect(17, 1, 2, cell));
    ASSERT_TRUE(PlaceCaret(view, 17, 0, false, caret));
    // In pane 2 the caret is one character wide, taken from the pane's own character width.
    EXPECT_EQ(caret, wxRect(cell.x + 1, cell.y, panes[2].m_charWidth, cell.height));
}

TEST_F(PlaceCaretTest, HiddenOutOfViewAndClippedByTheStickyStrip)
{
    wxRect caret;
    view.topLine = 5;
    EXPECT_FALSE(PlaceCaret(view, 17, 0, false, caret));
    view.topLine = 0;

    // Scrolled so that the cell's left part lies under the strip.
    const DisplayPane& bytes = panes[1];
    int edge = view.stickyWidth + 1;
    // The scroll position puts the cell's left edge 3 pixels behind the strip's edge. The caret
    // starts at the edge and keeps the remaining 7 - 3 = 4 pixels.
    view.horizontalPos = bytes.GetCellX(1) + 3 - edge;
    ASSERT_TRUE(PlaceCaret(view, 1, 0, false, caret));
    EXPECT_EQ(caret.x, edge);
    EXPECT_EQ(caret.width, 7 - 3);
    // Scrolled until cell 2 starts at the edge, cell 0 lies wholly under the strip, so no caret is
    // placed.
    view.horizontalPos = bytes.GetCellX(2) - edge;
    EXPECT_FALSE(PlaceCaret(view, 0, 0, false, caret));
}

} // namespace
