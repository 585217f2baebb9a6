// The hex view's selection changes, the redrawing of line bands and the layout at each size.
#include <algorithm>
#include <cstdio>

#include "document/hexdoc.h"
#include "hexview/hexwnd.h"
#include "hexview/layout.h"
#include "models/formataddress.h"
#include "settings/appsettings.h"

namespace {

// Marks an end with no bound: RefreshRange then redraws only the line of start.
constexpr uint64_t kAllOnes = ~uint64_t(0);

// One size event at a time for all views: a layout that changes the scroll bars makes the
// toolkit send another one while the first is handled.
int g_nSizeDepth = 0;
// Set by a size event that arrives during a layout, in any view; the running OnSize then lays out
// again for the window's size at that moment.
bool g_bSizePending = false;

} // namespace

// ---- Selection ----

Selection HexWnd::GetSelection() const
{
    return m_state.GetSelectionModel().GetSelection();
}

void HexWnd::StoreSelection(Selection& selection) const
{
    m_state.GetSelectionModel().StoreSelection(selection);
}

void HexWnd::SetSelection(uint64_t anchor, uint64_t cursor, int pane, int digit)
{
    m_state.GetSelectionModel().SetSelection(anchor, cursor, pane, digit);
}

void HexWnd::Select(uint64_t anchor, uint64_t cursor, int pane, int digit, int scrollFlags)
{
    m_state.GetSelectionModel().Select(anchor, cursor, pane, digit, scrollFlags);
}

void HexWnd::ExtendSelection(uint64_t cursor, int pane)
{
    m_state.GetSelectionModel().ExtendSelection(cursor, pane);
}

bool HexWnd::MoveCursor(uint64_t offset, bool extend, int pane, int digit, int scrollFlags)
{
    return m_state.GetSelectionModel().MoveCursor(offset, extend, pane, digit, scrollFlags);
}

void HexWnd::MoveCursorBy(int64_t lines, int64_t bytes, bool extend)
{
    m_state.GetSelectionModel().MoveCursorBy(lines, bytes, extend);
}

bool HexWnd::GoTo(uint64_t value, bool extend, int origin)
{
    return m_state.GetSelectionModel().GoTo(value, extend, origin);
}

void HexWnd::RestoreSelection(const Selection& selection)
{
    // Paints at once, so the restored selection shows before anything else runs.
    SetSelection(selection.anchor, selection.cursor, selection.pane, selection.digit);
    Update();
}

// ---- Lines, cells and pixels ----

LineGeometry HexWnd::GetLineGeometry() const
{
    return m_state.GetLineGeometry();
}

uint64_t HexWnd::GetDocStart() const
{
    return m_state.GetDocStart();
}

void HexWnd::SetLineStartShift(int shift)
{
    shift = ClampLineStartShift(shift, GetSettings().iLineBytes);
    // An unchanged shift costs no layout.
    if (shift == m_state.GetLineStartShift())
        return;
    m_state.SetLineStartShift(shift);
    UpdateLayout();
}

// ---- Redrawing ----

bool HexWnd::RefreshRange(uint64_t start, uint64_t end, bool updateNow)
{
    uint64_t first = m_state.OffsetToLine(start);
    uint64_t last = (end == kAllOnes || end == start) ? first : m_state.OffsetToLine(end);
    RefreshLines(first, last, updateNow);
    return LinesShown(first, last);
}

bool HexWnd::LinesShown(uint64_t line1, uint64_t line2) const
{
    if (line1 > line2)
        std::swap(line1, line2);
    return line1 <= m_state.GetTopLine() + uint64_t(m_state.GetVisibleLines()) &&
           line2 >= m_state.GetTopLine();
}

void HexWnd::RefreshLines(uint64_t line1, uint64_t line2, bool updateNow)
{
    if (line1 > line2)
        std::swap(line1, line2);
    if (!LinesShown(line1, line2))
        return;
    line1 = std::max(line1, m_state.GetTopLine());
    line2 = std::min(line2, m_state.GetTopLine() + uint64_t(m_state.GetVisibleLines()));
    wxRect band(0, m_state.LineToY(line1), m_state.GetLineWidth(),
                int(line2 - line1 + 1) * m_state.GetLineHeight());
    Refresh(false, &band);
    if (updateNow)
        Update();
}

// ---- Layout ----

void HexWnd::UpdateLayout()
{
    // Runs the size handler directly with a made-up event for the current window size.
    wxSizeEvent event(GetSize(), GetId());
    OnSize(event);
}

void HexWnd::LayoutPanes()
{
    // The address text of offset 0 goes in with the panes, the settings and the font geometry.
    PaneGeometry geometry =
        ::LayoutPanes(m_state.GetPanes(), GetSettings(), m_fontState.GetGeometry(),
                      m_state.FormatAddress(0, nullptr, 0));
    m_state.SetPaneGeometry(geometry);
}

void HexWnd::OnSize(wxSizeEvent& event)
{
    // A nested call only records that another pass is due; the outer call runs it.
    if (g_nSizeDepth > 0) {
        g_bSizePending = true;
        return;
    }
    ++g_nSizeDepth;
    // Lowers the depth on every way out, the early return below included.
    struct Lower {
        ~Lower() { --g_nSizeDepth; }
    } lower;

    wxSize size = event.GetSize();
    for (;;) {
        g_bSizePending = false;
        std::printf("Resizing HexWnd to (%d x %d).\n", size.x, size.y);
        // Without a created window nothing is laid out, drawn or notified.
        if (!m_bCreated)
            return;

        LayoutInput input;
        input.client = GetClientSize();
        input.window = size;
        input.hasDocument = m_state.GetDocument() != nullptr;
        input.docSize = m_state.GetDocSize();
        input.docStart = GetDocStart();
        // Taken from the byte the scroller keeps on top rather than from the top line, so that
        // byte decides.
        input.topLine = GetLineGeometry().OffsetToLine(m_scroller.GetTopOffset());
        input.horizontalPos = m_state.GetHorizontalPosition();
        input.lineStartShift = m_state.GetLineStartShift();
        input.adjustAddressDigits = GetAppSettings().bAdjustAddressDigits;
        input.font = m_fontState.GetGeometry();
        LayoutResult layout = ComputeLayout(input, GetSettings(), m_state.GetPanes());

        m_state.SetPaneGeometry(layout.geometry);
        m_state.SetLineStartShift(layout.lineStartShift);
        m_state.SetScrollLineCount(layout.lineCount);
        m_state.SetMaxAddress(layout.maxAddress);
        m_state.SetVisibleLines(layout.visibleLines);
        m_state.SetTopLine(layout.topLine);
        // The byte scrolled to stays on the top line. Taking the start of the top line at each
        // size event instead would creep upward while a window edge is dragged.
        uint64_t topLine = GetLineGeometry().OffsetToLine(m_scroller.GetTopOffset());
        if (topLine >= layout.topLine && topLine - layout.topLine == 1 &&
            topLine + uint64_t(m_state.GetVisibleLines()) <= m_state.GetScrollLineCount())
            m_state.SetTopLine(topLine);
        m_state.SetHorizontalPosition(layout.horizontalPos);

        // The vertical bar counts lines through the scroller's 64-bit setter; the horizontal one
        // counts pixels, with the client width as its page.
        m_scroller.SetScrollbar64(wxVERTICAL, m_state.GetTopLine(), m_state.GetVisibleLines(),
                                  m_state.GetScrollLineCount());
        SetScrollbar(wxHORIZONTAL, m_state.GetHorizontalPosition(), GetClientSize().x,
                     m_state.GetLineWidth());
        // A size event that came during this pass repeats the layout for the size the window has
        // now.
        if (!g_bSizePending)
            break;
        size = GetSize();
    }
    // Never wider than a line, even in a wider client area.
    m_state.SetVisibleWidth(std::min(GetClientSize().x, m_state.GetLineWidth()));
    // These run once, after the last pass: the hover is hit again under the new cells, the caret
    // moves, all is redrawn and the owner is told of the resize.
    RehitHover();
    UpdateCaret();
    Redraw();
    NotifyChange(CF_RESIZED);
}
