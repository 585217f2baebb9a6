/*
 * Implements a read-only, selectable text view drawn on a scrolled canvas. The text is indexed by
 * lines in m_lines, and the selection is two character offsets, anchor and caret. WalkLine splits
 * each line into runs, either a single tab or at most kRunChars characters. Drawing, hit testing
 * and XOf all walk the same runs, so they agree on x positions. Every caret change goes through
 * MoveCaret, which scrolls, repaints and reports a changed range through the event defined here
 * and the primary selection. The virtual width starts as a guess from the widest column count and
 * grows once painting measures a wider line.
 */
#include "views/selectiontextctrl.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/settings.h>

#include "widgets/cliptext_gui.h"

// The event carries the selection's start in its Int and its end in its ExtraLong.
wxDEFINE_EVENT(wxEVT_COMMAND_TEXT_SELECTION_CHANGED, wxCommandEvent);

namespace {

// Blank pixels left and right of the text.
constexpr int kMargin = 2;
// Characters measured and drawn at a time: a long line is drawn only where it shows.
constexpr size_t kRunChars = 256;

class MeasuringDC : public wxClientDC {
public:
    // wxClientDC takes a non-const window. The window's font is set so that measurements match
    // what OnDraw paints.
    explicit MeasuringDC(const wxWindow* window) : wxClientDC(const_cast<wxWindow*>(window))
    {
        SetFont(window->GetFont());
    }
};

} // namespace

SelectionTextCtrl::SelectionTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value,
                                     const wxPoint& pos, const wxSize& size,
                                     const wxString& name)
    : wxScrolledCanvas(parent, id, pos, size, wxHSCROLL | wxVSCROLL | wxBORDER_SIMPLE, name)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    ShowScrollbars(wxSHOW_SB_DEFAULT, wxSHOW_SB_DEFAULT);
    // Metrics come before SetValue, as UpdateVirtualSize uses the line height and character width.
    TakeFontMetrics();
    Bind(wxEVT_KEY_DOWN, &SelectionTextCtrl::OnKeyDown, this);
    Bind(wxEVT_LEFT_DOWN, &SelectionTextCtrl::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &SelectionTextCtrl::OnLeftDClick, this);
    Bind(wxEVT_MOTION, &SelectionTextCtrl::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &SelectionTextCtrl::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &SelectionTextCtrl::OnCaptureLost, this);
    Bind(wxEVT_SET_FOCUS, &SelectionTextCtrl::OnFocusChange, this);
    Bind(wxEVT_KILL_FOCUS, &SelectionTextCtrl::OnFocusChange, this);
    SetValue(value);
}

void SelectionTextCtrl::SetValue(const wxString& value)
{
    m_text = value;
    m_lines.Assign(m_text);
    m_anchor = m_caret = 0;
    m_nWantedX = -1;
    // With the reported range reset to 0..0 and the caret at 0, no event follows until the
    // selection actually changes.
    m_nReportedFrom = m_nReportedTo = 0;
    m_nWidestSeen = 0;
    UpdateVirtualSize();
    Scroll(0, 0);
    Refresh(false);
}

void SelectionTextCtrl::SetSelection(long from, long to)
{
    const long length = long(m_text.length());
    // From and to both -1 select the whole text.
    if (from == -1 && to == -1) {
        from = 0;
        to = length;
    }
    // For a 10-character text, SetSelection(5, 100) gives anchor 5 and caret 10.
    m_anchor = size_t(std::clamp(from, 0L, length));
    MoveCaret(size_t(std::clamp(to, 0L, length)), true);
}

void SelectionTextCtrl::GetSelection(long* from, long* to) const
{
    *from = long(std::min(m_anchor, m_caret));
    *to = long(std::max(m_anchor, m_caret));
}

wxString SelectionTextCtrl::GetStringSelection() const
{
    long from = 0, to = 0;
    GetSelection(&from, &to);
    return m_text.substr(size_t(from), size_t(to - from));
}

wxPoint SelectionTextCtrl::PositionToCoords(long pos) const
{
    const size_t at = size_t(std::clamp(pos, 0L, long(m_text.length())));
    // The y is the line index times the line height; the result is in window coordinates.
    return CalcScrolledPosition(wxPoint(XOf(at), int(m_lines.LineOf(at)) * m_nLineHeight));
}

bool SelectionTextCtrl::SetFont(const wxFont& font)
{
    // The metrics change only if the base class accepts the font.
    if (!wxScrolledCanvas::SetFont(font))
        return false;
    TakeFontMetrics();
    m_nWidestSeen = 0;
    UpdateVirtualSize();
    Refresh(false);
    return true;
}

void SelectionTextCtrl::TakeFontMetrics()
{
    MeasuringDC dc(this);
    // A line as high as the toolkit's text layout makes it, which is more than the font's
    // character height.
    m_nLineHeight = std::max(dc.GetTextExtent("Xg").y, 1);
    // The three metrics are kept at 1 or more, since hit testing, scrolling and the tab-width
    // modulo divide by them.
    m_nCharWidth = std::max(dc.GetCharWidth(), 1);
    m_nTabWidth = std::max(dc.GetTextExtent(wxString(' ', kTabColumns)).x, 1);
    // One scroll unit is one character across and one line down; ScrollToCaret counts in these
    // units.
    SetScrollRate(m_nCharWidth, m_nLineHeight);
}

void SelectionTextCtrl::UpdateVirtualSize()
{
    // The column count is capped at 2^22 to keep the product small for ordinary character widths.
    const int guess = int(std::min<size_t>(m_lines.WidestColumns(), 1u << 22)) * m_nCharWidth;
    SetVirtualSize(std::max(guess, m_nWidestSeen) + 2 * kMargin,
                   int(m_lines.Count()) * m_nLineHeight);
}

template <class Fn>
bool SelectionTextCtrl::WalkLine(const wxDC& dc, size_t line, Fn&& fn) const
{
    // The pointer stays valid while m_text is unchanged, which holds for the whole walk.
    const wxChar* chars = m_text.wc_str();
    const size_t end = m_lines.End(line);
    size_t pos = m_lines.Start(line);
    int x = kMargin;
    while (pos < end) {
        Run run{pos, pos + 1, x, 0, chars[pos] == '\t'};
        if (run.tab) {
            // A tab reaches the next stop measured from the margin. With a tab width of 32 and x
            // at 42, the width is 32 - 40 % 32 = 24.
            run.width = m_nTabWidth - (x - kMargin) % m_nTabWidth;
        } else {
            // A text run ends at a tab, at the line's end, or after kRunChars characters.
            while (run.end < end && run.end - run.start < kRunChars && chars[run.end] != '\t')
                ++run.end;
            run.width = dc.GetTextExtent(wxString(chars + run.start, run.end - run.start)).x;
        }
        // A false from the callback stops the walk; WalkLine then returns false, and true only
        // when every run was visited.
        if (!fn(run))
            return false;
        x += run.width;
        pos = run.end;
    }
    return true;
}

void SelectionTextCtrl::RunExtents(const wxDC& dc, const Run& run, wxArrayInt& extents) const
{
    extents.clear();
    if (run.tab) {
        // A tab has a single extent, its whole width.
        extents.push_back(run.width);
        return;
    }
    // extents[i] is the width of the run's first i + 1 characters.
    dc.GetPartialTextExtents(wxString(m_text.wc_str() + run.start, run.end - run.start),
                             extents);
}

void SelectionTextCtrl::OnDraw(wxDC& dc)
{
    // The visible rectangle in unscrolled coordinates, matching the DC wxScrolled prepares for
    // OnDraw.
    const wxRect shown(CalcUnscrolledPosition(wxPoint(0, 0)), GetClientSize());
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.DrawRectangle(shown);
    dc.SetFont(GetFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const size_t first = size_t(std::max(shown.y, 0) / m_nLineHeight);
    const size_t last = std::min(m_lines.Count(), size_t(shown.GetBottom() / m_nLineHeight) + 1);
    for (size_t line = first; line < last; ++line)
        DrawLine(dc, line, int(line) * m_nLineHeight, shown.x, shown.GetRight() + 1);
    // The caret shows only with the focus and an empty selection.
    if (HasFocus() && m_anchor == m_caret) {
        const size_t line = m_lines.LineOf(m_caret);
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)));
        const int x = XOf(dc, m_caret), y = int(line) * m_nLineHeight;
        dc.DrawLine(x, y, x, y + m_nLineHeight);
    }
}

void SelectionTextCtrl::DrawLine(wxDC& dc, size_t line, int y, int left, int right) const
{
    const size_t selFrom = std::min(m_anchor, m_caret), selTo = std::max(m_anchor, m_caret);
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    const wxColour selected = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    const wxBrush selection(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    wxArrayInt extents;
    int lineEnd = kMargin;
    const bool whole = WalkLine(dc, line, [&](const Run& run) {
        lineEnd = run.x + run.width;
        // Runs wholly left of the view are skipped but still measured. A run past the right edge
        // ends the walk, so `whole` becomes false.
        if (lineEnd < left)
            return true;
        if (run.x > right)
            return false;
        const wxString chars = run.tab ? wxString()
                                       : wxString(m_text.wc_str() + run.start, run.end - run.start);
        int from = 0, to = 0;
        // For a run over characters 10 to 20 and a selection of 12 to 15, a is 2 and b is 5. The
        // highlight then spans extents[1] to extents[4] past run.x.
        if (selFrom < run.end && selTo > run.start) {
            RunExtents(dc, run, extents);
            const size_t a = std::max(selFrom, run.start) - run.start;
            const size_t b = std::min(selTo, run.end) - run.start;
            from = run.x + (a ? extents[a - 1] : 0);
            to = run.x + extents[b - 1];
            dc.SetBrush(selection);
            dc.DrawRectangle(from, y, to - from, m_nLineHeight);
        }
        // A tab draws only its highlight.
        if (run.tab)
            return true;
        dc.SetTextForeground(text);
        // The run is drawn in the normal colour, then again in the selected colour clipped to the
        // highlight. A glyph cut by a selection edge thus shows both colours.
        dc.DrawText(chars, run.x, y);
        if (to > from) {
            wxDCClipper clip(dc, from, y, to - from, m_nLineHeight);
            dc.SetTextForeground(selected);
            dc.DrawText(chars, run.x, y);
        }
        return true;
    });
    // Only a line walked to its end gives its true width. The scroll range grows only past both
    // the guess and the widest line seen.
    if (whole && lineEnd - kMargin > m_nWidestSeen &&
        lineEnd - kMargin > int(m_lines.WidestColumns()) * m_nCharWidth) {
        // Wider than the guess: the scroll range grows to it once painting is done.
        const_cast<SelectionTextCtrl*>(this)->m_nWidestSeen = lineEnd - kMargin;
        const_cast<SelectionTextCtrl*>(this)->CallAfter(&SelectionTextCtrl::UpdateVirtualSize);
    }
}

size_t SelectionTextCtrl::HitTest(wxPoint point) const
{
    // Points above the text hit offset 0; points below the last line hit the text's end.
    const long line = std::clamp<long>(point.y < 0 ? -1 : point.y / m_nLineHeight, -1,
                                       long(m_lines.Count()));
    if (line < 0)
        return 0;
    if (size_t(line) >= m_lines.Count())
        return m_text.length();
    return HitTestLine(size_t(line), point.x);
}

size_t SelectionTextCtrl::HitTestLine(size_t line, int x) const
{
    // An x past every run lands at the line's end.
    size_t pos = m_lines.End(line);
    MeasuringDC dc(this);
    wxArrayInt extents;
    WalkLine(dc, line, [&](const Run& run) {
        if (x >= run.x + run.width)
            return true;
        RunExtents(dc, run, extents);
        pos = run.start;
        // The nearer edge of the character under x.
        int left = run.x;
        for (size_t i = 0; i < extents.size(); ++i) {
            const int right = run.x + extents[i];
            // Midpoint rule: for a character from 10 to 20, x = 14 stays before it and x = 16 goes
            // after it.
            if (x < (left + right) / 2)
                break;
            pos = run.start + i + 1;
            left = right;
        }
        return false;
    });
    return pos;
}

int SelectionTextCtrl::XOf(size_t pos) const
{
    MeasuringDC dc(this);
    return XOf(dc, pos);
}

int SelectionTextCtrl::XOf(const wxDC& dc, size_t pos) const
{
    int x = kMargin;
    wxArrayInt extents;
    WalkLine(dc, m_lines.LineOf(pos), [&](const Run& run) {
        // A position at or past a run's end puts x at that run's right edge, which also covers the
        // line's end.
        if (pos >= run.end) {
            x = run.x + run.width;
            return true;
        }
        if (pos > run.start) {
            RunExtents(dc, run, extents);
            x = run.x + extents[pos - run.start - 1];
        } else {
            x = run.x;
        }
        return false;
    });
    return x;
}

void SelectionTextCtrl::MoveCaret(size_t pos, bool extend)
{
    m_caret = pos;
    // Without extend, the selection collapses to the caret.
    if (!extend)
        m_anchor = pos;
    ScrollToCaret();
    Refresh(false);
    // Reporting comes last, after the caret has moved and the view has scrolled.
    ReportSelection();
}

void SelectionTextCtrl::ScrollToCaret()
{
    const wxPoint start = CalcUnscrolledPosition(wxPoint(0, 0));
    const wxSize client = GetClientSize();
    const int y = int(m_lines.LineOf(m_caret)) * m_nLineHeight;
    const int x = XOf(m_caret);
    int left = start.x, top = start.y;
    // Only the edge the caret crosses moves: up to the caret's line, or down just far enough to
    // show it.
    if (y < top)
        top = y;
    else if (y + m_nLineHeight > top + client.y)
        top = y + m_nLineHeight - client.y;
    // The kMargin slack keeps the caret off the window's border.
    if (x < left + kMargin)
        left = x - kMargin;
    else if (x + kMargin > left + client.x)
        left = x + kMargin - client.x;
    left = std::max(left, 0);
    top = std::max(top, 0);
    if (left == start.x && top == start.y)
        return;
    // Whole scroll units, rounded so that the caret's line and column come into view.
    Scroll((left + (left > start.x ? m_nCharWidth - 1 : 0)) / m_nCharWidth,
           (top + (top > start.y ? m_nLineHeight - 1 : 0)) / m_nLineHeight);
}

void SelectionTextCtrl::ReportSelection()
{
    long from = 0, to = 0;
    GetSelection(&from, &to);
    // No event is sent for an unchanged range, such as a click that leaves an empty selection
    // empty.
    if (from == m_nReportedFrom && to == m_nReportedTo)
        return;
    m_nReportedFrom = from;
    m_nReportedTo = to;
    // A selected text becomes X's primary selection, which a middle click pastes elsewhere.
    if (from != to)
        PutTextOnClipboard(GetStringSelection(), true);
    wxCommandEvent event(wxEVT_COMMAND_TEXT_SELECTION_CHANGED, GetId());
    event.SetEventObject(this);
    // The event is processed at once by this window's handler chain.
    event.SetInt(int(from));
    event.SetExtraLong(to);
    GetEventHandler()->ProcessEvent(event);
}

void SelectionTextCtrl::Copy() const
{
    // An empty selection leaves the clipboard untouched.
    if (m_anchor != m_caret)
        PutTextOnClipboard(GetStringSelection());
}

size_t SelectionTextCtrl::CharBefore(size_t pos) const
{
    if (pos == 0)
        return 0;
    --pos;
    // A CR LF pair is one step: moving left from just after it lands before the CR.
    return pos > 0 && m_text[pos] == '\n' && m_text[pos - 1] == '\r' ? pos - 1 : pos;
}

size_t SelectionTextCtrl::CharAfter(size_t pos) const
{
    const size_t length = m_text.length();
    if (pos >= length)
        return length;
    // Moving right from a CR that starts a CR LF pair skips both characters.
    return m_text[pos] == '\r' && pos + 1 < length && m_text[pos + 1] == '\n' ? pos + 2 : pos + 1;
}

void SelectionTextCtrl::OnKeyDown(wxKeyEvent& event)
{
    const int modifiers = event.GetModifiers() & (wxMOD_CONTROL | wxMOD_SHIFT | wxMOD_ALT);
    const bool ctrl = (modifiers & wxMOD_CONTROL) != 0;
    const bool extend = (modifiers & wxMOD_SHIFT) != 0;
    // Alt combinations go on to other handlers, such as menu accelerators.
    if (modifiers & wxMOD_ALT) {
        event.Skip();
        return;
    }
    const int key = event.GetKeyCode();
    // Ctrl+C and Ctrl+Insert copy; with Shift held they fall through to the cases below.
    if (ctrl && !extend && (key == 'C' || key == WXK_INSERT)) {
        Copy();
        return;
    }
    if (ctrl && !extend && key == 'A') {
        SetSelection(-1, -1);
        return;
    }
    const size_t line = m_lines.LineOf(m_caret);
    const size_t selFrom = std::min(m_anchor, m_caret), selTo = std::max(m_anchor, m_caret);
    // A page is the visible lines minus one, at least 1. A 200-pixel window with 16-pixel lines
    // gives 11.
    const size_t page = size_t(std::max(GetClientSize().y / m_nLineHeight - 1, 1));
    size_t pos = m_caret;
    bool vertical = false;
    switch (key) {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        // Without Shift, an existing selection collapses to its start instead of stepping.
        pos = ctrl ? PreviousWordStart(m_text, m_caret)
                   : !extend && selFrom != selTo ? selFrom : CharBefore(m_caret);
        break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        pos = ctrl ? NextWordEnd(m_text, m_caret)
                   : !extend && selFrom != selTo ? selTo : CharAfter(m_caret);
        break;
    case WXK_UP:
    case WXK_NUMPAD_UP:
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN: {
        const bool up = key == WXK_UP || key == WXK_NUMPAD_UP || key == WXK_PAGEUP ||
                        key == WXK_NUMPAD_PAGEUP;
        const size_t step = key == WXK_UP || key == WXK_NUMPAD_UP || key == WXK_DOWN ||
                                    key == WXK_NUMPAD_DOWN
                                ? 1
                                : page;
        // The wanted x persists across vertical moves, so the caret returns to its column after
        // passing short lines.
        if (m_nWantedX < 0)
            m_nWantedX = XOf(m_caret);
        const size_t target = up ? (line > step ? line - step : 0)
                                 : std::min(line + step, m_lines.Count() - 1);
        // Past the first or last line the caret goes to the text's start or end.
        if (target == line)
            pos = up ? 0 : m_text.length();
        else
            pos = HitTestLine(target, m_nWantedX);
        vertical = true;
        break;
    }
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        // Ctrl+Home and Ctrl+End go to the text's ends; alone they go to the line's ends.
        pos = ctrl ? 0 : m_lines.Start(line);
        break;
    case WXK_END:
    case WXK_NUMPAD_END:
        pos = ctrl ? m_text.length() : m_lines.End(line);
        break;
    default:
        // Keys not handled here go on to the parent.
        event.Skip();
        return;
    }
    if (!vertical)
        m_nWantedX = -1;
    MoveCaret(pos, extend);
}

void SelectionTextCtrl::OnLeftDown(wxMouseEvent& event)
{
    SetFocus();
    m_nWantedX = -1;
    // Shift extends the selection from the anchor; the capture lets a drag continue outside the
    // window.
    MoveCaret(HitTest(CalcUnscrolledPosition(event.GetPosition())), event.ShiftDown());
    if (!HasCapture())
        CaptureMouse();
}

void SelectionTextCtrl::OnLeftDClick(wxMouseEvent& event)
{
    size_t start = 0, end = 0;
    // WordAround gives the bounds of the word around the hit, and the caret goes to its end.
    WordAround(m_text, HitTest(CalcUnscrolledPosition(event.GetPosition())), start, end);
    m_anchor = start;
    MoveCaret(end, true);
}

void SelectionTextCtrl::OnMotion(wxMouseEvent& event)
{
    // Motion without a drag is passed on.
    if (!HasCapture() || !event.LeftIsDown()) {
        event.Skip();
        return;
    }
    MoveCaret(HitTest(CalcUnscrolledPosition(event.GetPosition())), true);
}

void SelectionTextCtrl::OnLeftUp(wxMouseEvent& event)
{
    if (HasCapture())
        ReleaseMouse();
    // Skipping lets the default handling see the release too.
    event.Skip();
}

// The drag ends with the capture; the selection stays as it is.
void SelectionTextCtrl::OnCaptureLost(wxMouseCaptureLostEvent&) {}

void SelectionTextCtrl::OnFocusChange(wxFocusEvent& event)
{
    // The caret shows only while the view has the focus.
    Refresh(false);
    // Skipped so the toolkit's focus handling still runs.
    event.Skip();
}
