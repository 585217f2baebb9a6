// Text is never measured here: widths come from the view's font state's tables.
#include "hexview/viewrenderer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/region.h>

#include "document/hexdoc.h"
#include "hexview/hexwnd.h"
#include "hexview/paintrules.h"
#include "hexview/viewstate.h"
#include "models/shownlines.h"
#include "models/viewmarks.h"
#include "toolkit/glyphrun_gui.h"
#include "util/numformat.h"

namespace {

// Enough for any number cell and for the longest address text.
constexpr size_t kCellTextSize = 96;

// Ranges are half-open: [0,4) and [4,8) only touch and do not overlap, and an empty range never
// overlaps anything.
bool Overlaps(uint64_t start1, uint64_t end1, uint64_t start2, uint64_t end2)
{
    return start1 < end2 && start2 < end1;
}

// Brush changes cost: set them only when the colour changes. Text gathered in the text run
// (if any) that a fill would cover is drawn first.
class FillCache {
public:
    // The transparent pen makes DrawRectangle fill without an outline; Outline restores it to
    // transparent after use.
    FillCache(wxDC& dc, GlyphRun* text) : m_dc(dc), m_text(text)
    {
        m_dc.SetPen(*wxTRANSPARENT_PEN);
    }

    void Fill(uint32_t colour, int x, int y, int width, int height)
    {
        // Flushing first keeps the drawing order the same as the call order: text added before
        // this fill is drawn under it instead of over it at the final flush.
        if (m_text && m_text->Touches(wxRect(x, y, width, height)))
            m_text->Flush(m_dc);
        // m_bSet forces the first fill to set a brush, because the initial m_colour is not a brush
        // that has been set on the context.
        if (!m_bSet || colour != m_colour) {
            m_dc.SetBrush(wxBrush(ToColour(colour)));
            m_colour = colour;
            m_bSet = true;
        }
        m_dc.DrawRectangle(x, y, width, height);
    }

private:
    wxDC& m_dc;
    GlyphRun* m_text;
    uint32_t m_colour = 0;
    bool m_bSet = false;
};

// The pen is whatever the caller left set, which in Render is the transparent one, so only the
// interiors are filled.
void FillRegion(wxDC& dc, const wxRegion& region, const wxBrush& brush)
{
    dc.SetBrush(brush);
    for (wxRegionIterator it(region); it; ++it)
        dc.DrawRectangle(it.GetRect());
}

void Outline(wxDC& dc, uint32_t colour, const wxRect& rect)
{
    // A one-pixel frame with a transparent brush keeps the cell contents visible inside it; the
    // pen is reset afterwards because the fill code relies on a transparent pen.
    dc.SetPen(wxPen(ToColour(colour), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(rect);
    dc.SetPen(*wxTRANSPARENT_PEN);
}

} // namespace

ViewRenderer::ViewRenderer(const HexWnd& view) : m_view(view), m_state(view.State()) {}

ViewRenderer::~ViewRenderer() = default;

void ViewRenderer::Paint(wxDC& window, const wxRegion& region)
{
    wxSize client = m_view.GetClientSize();
    // Nothing is painted until the view is created or when the back buffer cannot be sized to the
    // client area. The whole region is rendered into the buffer, then only its bounding box is
    // copied to the window.
    if (!m_view.IsCreated() || !m_backBuffer.ResizeBuffer(client.x, client.y))
        return;
    wxRect box = region.GetBox();
    wxMemoryDC dc(m_backBuffer.GetBuffer());
    Render(dc, region);
    window.Blit(box.x, box.y, box.width, box.height, &dc, box.x, box.y);
}

void ViewRenderer::RenderToBitmap(wxBitmap& bitmap)
{
    wxSize client = m_view.GetClientSize();
    if (!m_view.IsCreated() || client.x <= 0 || client.y <= 0)
        return;
    // The bitmap is recreated only when it is invalid or a different size from the client area,
    // and the full client rectangle is rendered into it.
    if (!bitmap.IsOk() || bitmap.GetSize() != client)
        bitmap.Create(client.x, client.y);
    wxMemoryDC dc(bitmap);
    Render(dc, wxRegion(0, 0, client.x, client.y));
}

void ViewRenderer::TakeColoursFromSettings()
{
    const ViewSettings& settings = m_state.GetSettings();
    // These brushes and the pen are cached; later renders use them until this is called again
    // after the colour settings change.
    m_windowBrush = wxBrush(ToColour(settings.GetTextBackground()));
    m_addressBrush = wxBrush(ToColour(settings.clrAdrBack));
    m_gridPen = wxPen(ToColour(settings.clrGrid), 1, wxPENSTYLE_SOLID);
}

void ViewRenderer::TakeFontFace()
{
    std::shared_ptr<const FontFace> face = m_view.GetFontState().GetFace();
    // Faces are compared by pointer, so any new face object rebuilds the run. A null face leaves
    // no run, and AddCells then draws nothing.
    if (face == m_runFace)
        return;
    // The old run goes before the face it draws in.
    m_run = face ? std::make_unique<GlyphRun>(*face) : nullptr;
    m_runFace = std::move(face);
}

void ViewRenderer::AddCells(int x, int y, const wchar_t* text, int count, int cellWidth,
                            uint32_t colour)
{
    if (!m_run || count <= 0)
        return;
    // The font state writes each character's x position into m_cellX, a buffer reused across
    // calls; the run only gathers the text, which reaches the context at FlushText.
    m_view.GetFontState().CellX(x, text, count, cellWidth, m_cellX);
    m_run->Add(text, m_cellX.data(), count, y, colour);
}

void ViewRenderer::FlushText(wxDC& dc)
{
    if (m_run)
        m_run->Flush(dc);
}

void ViewRenderer::Render(wxDC& dc, wxRegion region)
{
    const ViewSettings& settings = m_state.GetSettings();
    const int rulerHeight = m_state.GetRulerHeight();
    const int stickyWidth = m_state.GetStickyWidth();
    const int visibleWidth = m_state.GetVisibleWidth();
    const int horizontalPos = m_state.GetHorizontalPosition();
    // Cleared at each render so the ruler draws digits only over panes whose lines were painted in
    // this pass.
    m_nPaintedPanes = 0;
    wxRect box = region.GetBox();
    if (box.IsEmpty())
        return;
    TakeFontFace();
    wxDCClipper boxClip(dc, box);
    // The font state draws its own glyphs; a font in the context would make every change of
    // text colour build a toolkit font.
    dc.SetFont(wxNullFont);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetPen(*wxTRANSPARENT_PEN);

    // Every pixel of the box is filled once, which is much of a paint's time: the ruler and
    // the sticky address strip fill their parts later, the panes theirs, the window's
    // background the rest.
    wxRegion background(box);
    // The ruler and sticky strips are removed from the background here because they fill their own
    // areas after the lines are drawn.
    if (settings.bShowRuler && box.y < rulerHeight)
        background.Subtract(wxRect(0, 0, visibleWidth, rulerHeight));
    if (settings.bStickyAddr && box.x < stickyWidth)
        background.Subtract(wxRect(0, box.y, stickyWidth, box.height));
    wxRect paneRects[kLaidOutPanes];
    wxRegion window(background);
    for (int i = 0; i < kLaidOutPanes; ++i) {
        const DisplayPane& pane = m_state.GetPane(i);
        // The address pane is skipped while the sticky strip is on, since the strip draws the
        // addresses itself; box.GetRight() + 1 is the box's exclusive right edge.
        if (!pane.IsLaidOut() || (pane.IsAddress() && settings.bStickyAddr))
            continue;
        int x = pane.m_x - horizontalPos;
        if (x >= box.GetRight() + 1 || x + pane.m_totalWidth <= box.x)
            continue;
        paneRects[i] = wxRect(x, box.y, pane.m_totalWidth, box.height);
        window.Subtract(paneRects[i]);
    }
    // Only the background left outside every pane gets the window brush.
    FillRegion(dc, window, m_windowBrush);
    for (int i = 0; i < kLaidOutPanes; ++i) {
        const wxRect& rect = paneRects[i];
        if (rect.IsEmpty())
            continue;
        // Each pane is filled with its own colour, clipped to the background so it never paints
        // under the ruler or sticky strip; its grid line is drawn one pixel past its right edge.
        wxRegion fill(background);
        fill.Intersect(rect);
        FillRegion(dc, fill, wxBrush(ToColour(m_state.GetPane(i).m_background)));
        dc.SetPen(m_gridPen);
        dc.DrawLine(rect.GetRight() + 1, box.y, rect.GetRight() + 1, box.GetBottom() + 1);
        dc.SetPen(*wxTRANSPARENT_PEN);
    }

    // What the line loop must leave alone.
    const int far = 1 << 24;
    if (horizontalPos == 0)
        region.Subtract(wxRect(m_state.GetLineWidth(), 0, far, far));
    if (settings.bShowRuler)
        region.Subtract(wxRect(0, 0, visibleWidth, rulerHeight));
    if (settings.bStickyAddr)
        region.Subtract(wxRect(0, 0, stickyWidth, box.GetBottom() + 1));

    uint64_t first = 0;
    uint64_t last = 0;
    // With no document or no line in the box, reading the band and drawing the selection are
    // skipped, but the sticky strip and ruler are still filled.
    bool lines = m_state.GetDocument() && LineBand(box.y, box.GetBottom(), first, last);
    if (lines)
        ReadBand(first, last);
    // The selection is only drawn when anchor and cursor differ, and it is drawn before the lines
    // so the cell text lands on top of it.
    if (lines && m_state.GetAnchor() != m_state.GetCursor())
        PaintSelection(dc);

    // Each rectangle of the remaining region is painted separately, each with its own clip.
    for (wxRegionIterator it(region); it; ++it)
        PaintLines(dc, it.GetRect());

    if (settings.bStickyAddr && box.x < stickyWidth) {
        int top = settings.bShowRuler ? std::max(box.y, rulerHeight) : box.y;
        wxRect strip(0, top, stickyWidth, box.GetBottom() + 1 - top);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(m_addressBrush);
        // The fill covers the strip's full box height, including its ruler part, which PaintRuler
        // repaints afterwards; the addresses are clipped to the part below the ruler.
        dc.DrawRectangle(wxRect(0, box.y, stickyWidth, box.height));
        if (lines && !strip.IsEmpty()) {
            wxDCClipper clip(dc, strip);
            PaintLine(dc, 0, first, last, strip);
        }
        dc.SetPen(m_gridPen);
        dc.DrawLine(stickyWidth, box.y, stickyWidth, box.GetBottom() + 1);
        dc.SetPen(*wxTRANSPARENT_PEN);
    }
    if (settings.bShowRuler && box.y < rulerHeight)
        PaintRuler(dc, box);
    // The caret is drawn last so nothing else covers it.
    PaintCaret(dc);
}

bool ViewRenderer::LineBand(int top, int bottom, uint64_t& first, uint64_t& last) const
{
    const ViewSettings& settings = m_state.GetSettings();
    const int rulerHeight = m_state.GetRulerHeight();
    // Ruler rows hold no lines, so the band starts below the ruler.
    if (settings.bShowRuler && top < rulerHeight)
        top = rulerHeight;
    if (bottom < top)
        return false;
    ViewGeometry geometry = m_state.GetViewGeometry();
    uint64_t lineCount = geometry.lines.GetLineCount();
    first = geometry.YToLine(top);
    // With no lines, lineCount - 1 wraps to the largest value, but first < lineCount is then false
    // and the band is rejected.
    last = std::min(geometry.YToLine(bottom), lineCount - 1);
    return first < lineCount;
}

void ViewRenderer::ReadBand(uint64_t first, uint64_t last)
{
    LineGeometry lines = m_state.GetLineGeometry();
    uint64_t start = 0, lastStart = 0;
    int count = 0, gap = 0;
    // The band runs from the start of the first line to the end of the last one, so it covers
    // every byte those lines show, including any shifted start.
    lines.GetLineSpan(first, start, count, gap);
    lines.GetLineSpan(last, lastStart, count, gap);
    uint64_t end = lastStart + uint64_t(count);
    m_nBandStart = start;
    m_nBandLength = uint32_t(end - start);
    // Sized from what is read, which a shifted first line or a partly shown last line can
    // make longer than the visible lines alone suggest.
    if (m_bandData.size() < m_nBandLength) {
        // The buffers only grow, so a smaller band reuses them without reallocating.
        m_bandData.assign(m_nBandLength, 0);
        m_bandFlags.assign(m_nBandLength, 0);
    }
    // A failed read clears the flags so no cell is shown as modified; the bytes are not cleared.
    if (m_nBandLength > 0 &&
        !m_state.GetDocument()->Read(start, m_nBandLength, m_bandData.data(), m_bandFlags.data()))
        std::fill_n(m_bandFlags.begin(), m_nBandLength, 0);
}

void ViewRenderer::DrawChars(const wchar_t* text, int count, int x, int y, int cellWidth,
                             uint32_t colour)
{
    const FontState& font = m_view.GetFontState();
    if (count <= 0)
        return;
    // A positive cellWidth places every character in a cell of that width.
    if (cellWidth > 0) {
        AddCells(x, y, text, count, cellWidth, colour);
        return;
    }
    // Own advances: one run while the characters are as wide as the first (always, in a
    // fixed-pitch font), a character at a time otherwise.
    int width = font.GetWidth(text[0]);
    int same = 1;
    while (same < count && font.GetWidth(text[same]) == width)
        ++same;
    AddCells(x, y, text, same, std::max(1, width), colour);
    DrawChars(text + same, count - same, x + same * width, y, 0, colour);
}

uint8_t ViewRenderer::BandByte(uint64_t offset) const
{
    // The difference is unsigned, so an offset below the band start is rejected by the first test
    // rather than by the index; any byte outside the band reads as 0.
    uint64_t index = offset - m_nBandStart;
    return offset >= m_nBandStart && index < m_nBandLength ? m_bandData[size_t(index)] : 0;
}

bool ViewRenderer::BandModified(uint64_t offset) const
{
    uint64_t index = offset - m_nBandStart;
    // Outside the band no byte counts as modified.
    return offset >= m_nBandStart && index < m_nBandLength && m_bandFlags[size_t(index)] != 0;
}

wxRect ViewRenderer::PaintLines(wxDC& dc, const wxRect& rect)
{
    const ViewSettings& settings = m_state.GetSettings();
    uint64_t first = 0;
    uint64_t last = 0;
    if (!LineBand(rect.y, rect.GetBottom(), first, last))
        return rect;
    wxDCClipper clip(dc, rect);
    for (int i = 0; i < kLaidOutPanes; ++i) {
        const DisplayPane& pane = m_state.GetPane(i);
        if (!pane.IsLaidOut() || (pane.IsAddress() && settings.bStickyAddr))
            continue;
        int x = pane.m_x - m_state.GetHorizontalPosition();
        // The + 1 counts the grid line just past a pane's right edge as part of the pane.
        if (x > rect.GetRight() || x + pane.m_totalWidth + 1 <= rect.x)
            continue;
        // These bits tell PaintRuler which panes were painted in this pass.
        m_nPaintedPanes |= 1 << i;
        PaintLine(dc, i, first, last, rect);
    }
    return rect;
}

// Lines are walked downwards one line height at a time from the first line's y; the walk stops at
// the first line for which no span is returned.
void ViewRenderer::PaintLine(wxDC& dc, int pane, uint64_t first, uint64_t last, const wxRect& rect)
{
    const DisplayPane& p = m_state.GetPane(pane);
    int x = m_state.GetPaneScreenX(pane);
    if (x > rect.GetRight() || x + p.m_totalWidth <= rect.x)
        return;
    LineGeometry lines = m_state.GetLineGeometry();
    int y = m_state.LineToY(first);
    for (uint64_t line = first; line <= last; ++line, y += m_state.GetLineHeight()) {
        uint64_t start = 0;
        int count = 0;
        int gap = 0;
        if (!lines.GetLineSpan(line, start, count, gap))
            break;
        PaintPaneLine(dc, line, pane, start, count, y);
    }
}

void ViewRenderer::PaintAddress(wxDC& dc, uint64_t line, uint64_t start, int y)
{
    const ViewSettings& settings = m_state.GetSettings();
    const FontState& font = m_view.GetFontState();
    const ViewMarks& marks = m_view.GetMarks();
    const DisplayPane& pane = m_state.GetPane(0);
    int pad = settings.iPanePad;
    int textY = y + settings.iExtraLineSpace / 2;
    uint64_t shown = start;
    // While the pointer hovers over a data pane on this line, and the view is not scrolled within
    // a line, the address shows the hovered offset instead of the line start.
    bool hovered = marks.IsHovering() && m_state.GetSubLineOffset() == 0 &&
                   line == marks.GetHoverLine() && marks.GetHoverPane() != ViewGeometry::HitAddress;
    if (hovered)
        shown = marks.GetHoverOffset();
    wchar_t text[kCellTextSize];
    int length = m_state.FormatAddress(shown, text, kCellTextSize);
    int x = m_state.GetPaneScreenX(0) + pad;
    DrawChars(text, length, x, textY, settings.bFakeMonoSpace ? font.GetDigitWidth() : 0,
              settings.clrAdr);
    // The text is flushed before the outline so the frame is drawn over it.
    FlushText(dc);
    if (hovered)
        Outline(dc, InvertColour(pane.m_background),
                wxRect(m_state.GetPaneScreenX(0) + pad / 2, y, pane.m_contentWidth + pad,
                       m_state.GetLineHeight()));
}

// The cell's bytes are copied, reversed for a non-zero byte order, then read with raw[bytes-1] as
// the highest byte: bytes 01 02 give 0x0201 with order 0 and 0x0102 otherwise. value returns a
// byte that ChooseCellColours uses.
int ViewRenderer::FormatNumberCell(const DisplayPane& pane, const uint8_t* cell, wchar_t* text,
                                   uint8_t& value) const
{
    const ViewSettings& settings = m_state.GetSettings();
    int bytes = pane.m_bytesPerCell;
    uint8_t raw[8] = {};
    std::copy(cell, cell + bytes, raw);
    if (settings.iByteOrder != 0)
        std::reverse(raw, raw + bytes);
    uint64_t number = 0;
    for (int i = bytes - 1; i >= 0; --i)
        number = (number << 8) | raw[i];

    if (pane.m_bFloat) {
        if (bytes == 4) {
            // For a 4-byte float the low eight bits of number >> 23 are bits 23 to 30, the
            // exponent; any other float size is read as an 8-byte double, with value taken from
            // bits 54 to 61.
            value = uint8_t(number >> 23);
            return FormatFloatDigits(uint32_t(number), text, 7);
        }
        double d = 0;
        std::memcpy(&d, &number, sizeof d);
        value = uint8_t(number >> 54);
        return FormatDoubleDigits(d, text, 7);
    }
    // Unsigned values give their highest byte; the digits fill exactly charsPerCell places
    // followed by a terminator.
    value = raw[bytes - 1];
    int chars = pane.m_charsPerCell;
    if (!pane.m_bSigned) {
        FormatDigits64(number, text, unsigned(pane.m_base), chars);
        text[chars] = 0;
        return chars;
    }
    // Subtracting 128 orders value by sign: with a highest byte of 0x80 it becomes 0 and with 0x7F
    // it becomes 0xFF.
    value = uint8_t(value - 128);
    bool negative = number > pane.m_largestValue;
    // Two's complement magnitude within the cell's width.
    uint64_t magnitude =
        negative ? (pane.m_largestValue - (number - pane.m_largestValue - 1)) + 1 : number;
    // The first place holds the sign or a blank, leaving charsPerCell - 1 places for the digits.
    text[0] = negative ? L'-' : L' ';
    FormatDigits64(magnitude, text + 1, unsigned(pane.m_base), chars - 1);
    text[chars] = 0;
    return chars;
}

wchar_t ViewRenderer::TextCellChar(const DisplayPane& pane, const uint8_t* cell,
                                   uint8_t& value) const
{
    const ViewSettings& settings = m_state.GetSettings();
    const FontState& font = m_view.GetFontState();
    // Code-page cells are one byte, mapped to a character by the font state.
    if (pane.m_type == DisplayPane::CodePageText) {
        value = cell[0];
        return font.MapByte(value);
    }
    // UTF-16 cells are low byte first unless the byte order is non-zero; value is the high byte.
    uint8_t low = cell[0];
    uint8_t high = cell[1];
    if (settings.iByteOrder != 0)
        std::swap(low, high);
    wchar_t unit = wchar_t(low | (high << 8));
    value = high;
    // A surrogate cannot stand alone in a single cell, so it is shown as the replacement
    // character; so is any character the font lacks when only font characters are allowed. A zero
    // unit is blanked before that test.
    bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
    if (unit == 0 && settings.bZeroAsBlank)
        return L' ';
    if (surrogate || (font.IsFontCharsOnly() && !font.GetWidth(unit)))
        return font.GetReplacementChar();
    return unit;
}

// One cell's text in the same form as on screen, without colours or positions.
wxString ViewRenderer::CellText(const DisplayPane& pane, const uint8_t* cell) const
{
    uint8_t value = 0;
    if (pane.m_type != DisplayPane::Number)
        return wxString(TextCellChar(pane, cell, value));
    wchar_t text[kCellTextSize];
    return wxString(text, size_t(FormatNumberCell(pane, cell, text, value)));
}

wxString ViewRenderer::ShownLinesText(uint64_t start, uint64_t end) const
{
    const LineGeometry lines = m_state.GetLineGeometry();
    // With no document or an empty range the result is empty.
    if (!m_state.GetDocument() || start >= end)
        return wxString();
    const uint64_t firstLine = lines.OffsetToLine(start);
    const uint64_t lastLine = lines.OffsetToLine(end - 1);
    std::vector<ShownLine> shown;
    for (uint64_t line = firstLine; line <= lastLine; ++line) {
        ShownLine one;
        if (!lines.GetLineSpan(line, one.start, one.count, one.gap))
            break;
        shown.push_back(one);
    }
    if (shown.empty())
        return wxString();
    const uint64_t bytesStart = shown.front().start;
    const uint64_t bytesEnd = shown.back().start + uint64_t(shown.back().count);
    // At most the capped range and a line on either side.
    std::vector<uint8_t> bytes(size_t(bytesEnd - bytesStart));
    if (!m_state.GetDocument()->Read(bytesStart, uint32_t(bytes.size()), bytes.data()))
        return wxString();

    std::vector<ShownColumn> columns;
    // Pane 0 is the address pane; every laid-out pane after it becomes one text column.
    for (int i = 1; i < kLaidOutPanes; ++i) {
        const DisplayPane& pane = m_state.GetPane(i);
        if (!pane.IsLaidOut())
            continue;
        ShownColumn column;
        column.bytesPerCell = std::max(1, pane.m_bytesPerCell);
        column.charsPerCell = pane.m_charsPerCell;
        column.spaced = pane.m_type == DisplayPane::Number;
        // Groups are only marked for number panes that have a group gap and more than one cell per
        // group; 0 means no grouping.
        column.cellsPerGroup = column.spaced && pane.m_groupGap > 0 && pane.m_cellsPerGroup > 1
                                   ? pane.m_cellsPerGroup
                                   : 0;
        // The lambda holds a reference to the state's pane and is only used during the
        // RenderShownLines call below.
        column.text = [this, &pane](const uint8_t* cell) { return CellText(pane, cell); };
        columns.push_back(column);
    }
    std::function<wxString(uint64_t)> address;
    // Addresses are included only when the address pane is laid out; otherwise address stays
    // empty.
    if (m_state.GetPane(0).IsLaidOut())
        address = [this](uint64_t offset) {
            wchar_t buffer[kCellTextSize];
            return wxString(buffer, size_t(m_state.FormatAddress(offset, buffer, kCellTextSize)));
        };
    return RenderShownLines(shown, lines.GetLineBytes(), address, columns, start, end, bytesStart,
                            bytes);
}

void ViewRenderer::PaintPaneLine(wxDC& dc, uint64_t line, int paneIndex, uint64_t start, int count,
                                 int y)
{
    const ViewSettings& settings = m_state.GetSettings();
    const FontState& font = m_view.GetFontState();
    const ViewMarks& marks = m_view.GetMarks();
    // Lines past the end draw nothing, and pane 0 draws the line's address instead of cells.
    if (line >= m_state.GetLineCount())
        return;
    if (paneIndex == 0) {
        PaintAddress(dc, line, start, y);
        return;
    }
    const DisplayPane& pane = m_state.GetPane(paneIndex);
    int bytesPerCell = std::max(1, pane.m_bytesPerCell);
    int extra = settings.iExtraLineSpace;
    int textY = y + extra / 2;
    // The fill leaves out the extra line spacing and, with grid lines on, one pixel for the grid.
    int fillHeight = m_state.GetLineHeight() - extra - (settings.bGridLines ? 1 : 0);
    int rowHeight = font.GetMetrics().height + extra;
    int visibleLeft = settings.bStickyAddr ? m_state.GetStickyWidth() : 0;
    bool fixedPitch = font.IsFixedPitch();
    bool fake = settings.bFakeMonoSpace;
    uint64_t selStart = 0, selEnd = 0;
    m_state.GetSelectionRange(selStart, selEnd);
    bool hoverHere =
        marks.IsHovering() && m_state.GetSubLineOffset() == 0 && paneIndex == marks.GetHoverPane();
    uint64_t hoverEnd = SaturatingAdd64(marks.GetHoverOffset(), marks.GetHoverLength());

    FillCache fill(dc, m_run.get());
    const PaneCells cells = m_state.GetPaneCells(paneIndex);
    wchar_t text[kCellTextSize];
    bool pastTheRight = false;
    cells.ForEachCell(start, start + uint64_t(count), [&](uint64_t offset) {
        int width = 0;
        int x = pane.GetCellSpan(cells.CellPlace(offset), 1, width) -
                m_state.GetHorizontalPosition();
        // Once one cell starts past the visible width, every later cell of this walk is skipped.
        pastTheRight = pastTheRight || x > m_state.GetVisibleWidth();
        // Cells past the right, scrolled out on the left, or under the sticky address strip.
        if (pastTheRight || x + width <= visibleLeft)
            return;

        int length = 1;
        uint8_t value = 0;
        uint8_t cellBytes[8];
        // At most 8 bytes are gathered, the size of cellBytes; bytes outside the band read as 0.
        for (int i = 0; i < std::min(bytesPerCell, 8); ++i)
            cellBytes[i] = BandByte(offset + uint64_t(i));
        if (pane.m_type == DisplayPane::Number)
            length = FormatNumberCell(pane, cellBytes, text, value);
        else
            text[0] = TextCellChar(pane, cellBytes, value);
        // A blank UTF-16 cell is not shifted by an overhang.
        const int overhang = text[0] == L' ' && pane.m_type == DisplayPane::Utf16Text
                                 ? 0
                                 : font.GetLeftOverhang(text[0]);

        CellFacts facts;
        facts.selected = offset >= selStart && offset < selEnd;
        facts.modified = BandModified(offset);
        facts.offset = offset;
        facts.value = value;
        facts.paneBack = pane.m_background;
        CellColours colours = ChooseCellColours(settings, facts);
        bool hovered = hoverHere && Overlaps(offset, offset + uint64_t(bytesPerCell),
                                             marks.GetHoverOffset(), hoverEnd);
        if (hovered) {
            // The hover frame inverts the cell: drawn as the inverse of what lies under it.
            uint32_t under = colours.opaque   ? colours.back
                             : facts.selected ? settings.clrSelBack
                                              : pane.m_background;
            colours = Inverted(CellColours{colours.text, under, true});
            // The hovered cell is filled over the whole row height from y, while other opaque
            // fills start at textY and use fillHeight.
            fill.Fill(colours.back, x, y, width, rowHeight);
        } else if (colours.opaque) {
            fill.Fill(colours.back, x, textY, width, fillHeight);
        }

        if (pane.m_type == DisplayPane::Number) {
            // In a fixed-pitch font, or without fake monospace, the digits keep their own advances
            // after the cell margin; otherwise each digit gets a cell of m_charWidth.
            if (fixedPitch || !fake)
                DrawChars(text, length, x + overhang + pane.m_cellMargin, textY, 0, colours.text);
            else
                DrawChars(text, length, x + overhang, textY, pane.m_charWidth, colours.text);
        } else {
            int charX = x + overhang;
            int charWidth = font.GetWidth(text[0]);
            if (fixedPitch)
                charX += pane.m_cellMargin;
            else if (fake && charWidth)
                charX += (width - charWidth) / 2;
            DrawChars(text, 1, charX, textY, 0, colours.text);
        }
    });
    // All cells of the line are flushed together, then the frames are drawn over them.
    FlushText(dc);
    PaintFrames(dc, paneIndex, start, count, y);
}

// Frames are clipped to this line's bytes, so a range spanning several lines gets one rectangle
// per line. The pane under the pointer is skipped because PaintPaneLine already inverts its cells.
void ViewRenderer::PaintFrames(wxDC& dc, int paneIndex, uint64_t start, int count, int y)
{
    const ViewSettings& settings = m_state.GetSettings();
    const FontState& font = m_view.GetFontState();
    const ViewMarks& marks = m_view.GetMarks();
    const int horizontalPos = m_state.GetHorizontalPosition();
    const DisplayPane& pane = m_state.GetPane(paneIndex);
    const PaneCells cells = m_state.GetPaneCells(paneIndex);
    const uint64_t end = start + uint64_t(count);
    const int rowHeight = font.GetMetrics().height + settings.iExtraLineSpace;
    // The cells drawn over the bytes of [from, to) that lie on this line.
    auto frameCells = [&](uint64_t from, uint64_t to, uint32_t colour) {
        from = std::max(from, start);
        to = std::min(to, end);
        int width = 0;
        const int x = CellsSpan(pane, cells, from, to, width) - horizontalPos;
        Outline(dc, colour, wxRect(x, y, width, rowHeight));
    };

    uint64_t hoverEnd = SaturatingAdd64(marks.GetHoverOffset(), marks.GetHoverLength());
    if (marks.IsHovering() && m_state.GetSubLineOffset() == 0 &&
        paneIndex != marks.GetHoverPane() && Overlaps(start, end, marks.GetHoverOffset(), hoverEnd))
        frameCells(marks.GetHoverOffset(), hoverEnd, InvertColour(pane.m_background));

    // A highlight whose start equals its end draws no frame.
    if (marks.GetHighlightStart() != marks.GetHighlightEnd() &&
        Overlaps(start, end, marks.GetHighlightStart(), marks.GetHighlightEnd()))
        frameCells(marks.GetHighlightStart(), marks.GetHighlightEnd(), settings.clrHighlight);
}

void ViewRenderer::PaintRuler(wxDC& dc, const wxRect& rect)
{
    const ViewSettings& settings = m_state.GetSettings();
    const FontState& font = m_view.GetFontState();
    const int rulerHeight = m_state.GetRulerHeight();
    const int stickyWidth = m_state.GetStickyWidth();
    const int horizontalPos = m_state.GetHorizontalPosition();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(m_windowBrush);
    // The ruler strip is cleared first, then a grid line is drawn along its bottom and at the
    // right end of the lines.
    dc.DrawRectangle(0, 0, m_state.GetVisibleWidth(), rulerHeight);
    int right = m_state.GetLineWidth() - 1 - horizontalPos;
    int left = settings.bStickyAddr ? stickyWidth : stickyWidth - horizontalPos;
    dc.SetPen(m_gridPen);
    dc.DrawLine(left, rulerHeight - 1, right, rulerHeight - 1);
    dc.DrawLine(right, 0, right, rulerHeight);
    dc.SetPen(*wxTRANSPARENT_PEN);

    int lineBytes = std::max(1, settings.iLineBytes);
    int base = settings.iAddressBase;
    // rows is what CountDigits returns for the largest column, lineBytes - 1, in the address base.
    int rows = CountDigits(uint64_t(lineBytes - 1), base);
    int charHeight = font.GetMetrics().height;
    int digitWidth = font.GetDigitWidth();
    wchar_t digits[kCellTextSize];
    for (int i = 1; i < kLaidOutPanes; ++i) {
        const DisplayPane& pane = m_state.GetPane(i);
        if (!pane.IsLaidOut() || !(m_nPaintedPanes & (1 << i)))
            continue;
        int bytesPerCell = std::max(1, pane.m_bytesPerCell);
        bool stop = false;
        for (int j = 0; j < pane.m_cellsPerLine; ++j) {
            int width = 0;
            int x = pane.GetCellSpan(j, 1, width) - horizontalPos;
            if (x >= rect.GetRight() + 1) {
                stop = true;
                break;
            }
            // Columns follow the line-start shift and wrap at the line width: with shift 2, 4-byte
            // cells and 16 bytes per line, cells show columns 2, 6, 10 and 14.
            int column = (m_state.GetLineStartShift() + j * bytesPerCell) % lineBytes;
            int cx = x + (width - digitWidth) / 2;
            FormatDigits64(uint64_t(column), digits, unsigned(base), rows);
            // Only columns that are multiples of the base, and only when the base is smaller than
            // the line width, get every digit stacked from the top; others show only their last
            // digit at the bottom of the ruler.
            if (column % base != 0 || base >= lineBytes) {
                DrawChars(digits + rows - 1, 1, cx, rulerHeight - charHeight, 0, settings.clrAdr);
            } else {
                for (int k = 0; k < rows; ++k)
                    DrawChars(digits + k, 1, cx, k * charHeight, 0, settings.clrAdr);
            }
        }
        // A cell starting past the rectangle's right edge ends the ruler for this pane and for all
        // later panes.
        if (stop)
            break;
    }
    FlushText(dc);
    // The corner over the sticky strip is cleared after the digits, covering any digits scrolled
    // under it.
    if (settings.bStickyAddr && rect.x < stickyWidth) {
        dc.SetBrush(m_windowBrush);
        dc.DrawRectangle(0, 0, stickyWidth, rulerHeight);
    }
}

void ViewRenderer::PaintSelection(wxDC& dc)
{
    const ViewSettings& settings = m_state.GetSettings();
    ViewGeometry geometry = m_state.GetViewGeometry();
    dc.SetBrush(wxBrush(ToColour(settings.clrSelBack)));
    dc.SetPen(wxPen(ToColour(settings.clrSelBorder), 1, wxPENSTYLE_SOLID));
    for (int i = 1; i < kLaidOutPanes; ++i) {
        if (!m_state.GetPane(i).IsLaidOut())
            continue;
        // Each laid-out data pane gets its own polygons between anchor and cursor, filled with the
        // odd-even rule and outlined with the border pen.
        for (const std::vector<wxPoint>& polygon :
             SelectionPolygons(geometry, i, m_state.GetAnchor(), m_state.GetCursor()))
            dc.DrawPolygon(int(polygon.size()), polygon.data(), 0, 0, wxODDEVEN_RULE);
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
}

void ViewRenderer::PaintCaret(wxDC& dc)
{
    const ViewSettings& settings = m_state.GetSettings();
    // Nothing is drawn while the caret state says it is not drawn, or when there is no document.
    if (!m_view.GetCaretState().IsDrawn() || !m_state.GetDocument())
        return;
    const DisplayPane& pane = m_state.GetPane(m_state.GetActivePane());
    CellFacts facts;
    uint64_t start = 0, end = 0;
    m_state.GetSelectionRange(start, end);
    uint64_t cursor = m_state.GetCursor();
    facts.selected = cursor >= start && cursor < end;
    facts.modified = BandModified(cursor);
    facts.offset = cursor;
    facts.paneBack = pane.m_background;
    CellColours colours = ChooseCellColours(settings, facts);
    // The caret is filled with the inverse of what lies under it: the selection colour inside the
    // selection, otherwise the cell background chosen for the cursor's byte.
    uint32_t under = facts.selected ? settings.clrSelBack : colours.back;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToColour(InvertColour(under))));
    dc.DrawRectangle(m_view.GetCaretState().GetRect());
}
