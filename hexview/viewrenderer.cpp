// Painting of the hex view: one document read per paint into buffers the view keeps, every
// pane drawn into the back buffer, which reaches the window in one copy. Text is never
// measured here: widths come from the font state's tables.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/region.h>

#include "document/hexdoc.h"
#include "hexview/hexwnd.h"
#include "models/shownlines.h"
#include "util/numformat.h"

namespace {

// Enough for any number cell and for the longest address text.
constexpr size_t kCellTextSize = 96;

bool Overlaps(uint64_t start1, uint64_t end1, uint64_t start2, uint64_t end2)
{
    return start1 < end2 && start2 < end1;
}

// Brush changes cost: set them only when the colour changes. Text gathered in the font
// state's run that a fill would cover is drawn first.
class FillCache {
public:
    FillCache(wxDC& dc, FontState& text) : m_dc(dc), m_text(text)
    {
        m_dc.SetPen(*wxTRANSPARENT_PEN);
    }

    void Fill(uint32_t colour, int x, int y, int width, int height)
    {
        if (m_text.TextTouches(wxRect(x, y, width, height)))
            m_text.FlushText(m_dc);
        if (!m_bSet || colour != m_colour) {
            m_dc.SetBrush(wxBrush(ToColour(colour)));
            m_colour = colour;
            m_bSet = true;
        }
        m_dc.DrawRectangle(x, y, width, height);
    }

private:
    wxDC& m_dc;
    FontState& m_text;
    uint32_t m_colour = 0;
    bool m_bSet = false;
};

void FillRegion(wxDC& dc, const wxRegion& region, const wxBrush& brush)
{
    dc.SetBrush(brush);
    for (wxRegionIterator it(region); it; ++it)
        dc.DrawRectangle(it.GetRect());
}

void Outline(wxDC& dc, uint32_t colour, const wxRect& rect)
{
    dc.SetPen(wxPen(ToColour(colour), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(rect);
    dc.SetPen(*wxTRANSPARENT_PEN);
}

} // namespace

void HexWnd::OnPaint(wxPaintEvent&)
{
    wxPaintDC window(this);
    wxSize client = GetClientSize();
    if (!m_bCreated || !m_backBuffer.ResizeBuffer(client.x, client.y))
        return;
    wxRegion region = GetUpdateRegion();
    wxRect box = region.GetBox();
    wxMemoryDC dc(m_backBuffer.GetBuffer());
    Render(dc, region);
    window.Blit(box.x, box.y, box.width, box.height, &dc, box.x, box.y);
}

void HexWnd::RenderToBitmap(wxBitmap& bitmap)
{
    wxSize client = GetClientSize();
    if (!m_bCreated || client.x <= 0 || client.y <= 0)
        return;
    if (!bitmap.IsOk() || bitmap.GetSize() != client)
        bitmap.Create(client.x, client.y);
    wxMemoryDC dc(bitmap);
    Render(dc, wxRegion(0, 0, client.x, client.y));
}

void HexWnd::SetHover(uint64_t offset, uint64_t length, uint64_t line, int pane)
{
    if (m_bHover)
        RefreshLines(m_nHoverLine, m_nHoverLine, false);
    m_bHover = true;
    m_nHoverOffset = offset;
    m_nHoverLength = length;
    m_nHoverLine = line;
    m_nHoverPane = pane;
    RefreshLines(line, line, false);
}

void HexWnd::ClearHover()
{
    if (!m_bHover)
        return;
    m_bHover = false;
    RefreshLines(m_nHoverLine, m_nHoverLine, false);
}

void HexWnd::Render(wxDC& dc, wxRegion region)
{
    m_nPaintedPanes = 0;
    wxRect box = region.GetBox();
    if (box.IsEmpty())
        return;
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
    if (m_settings.bShowRuler && box.y < m_nRulerHeight)
        background.Subtract(wxRect(0, 0, m_nVisibleWidth, m_nRulerHeight));
    if (m_settings.bStickyAddr && box.x < m_nStickyWidth)
        background.Subtract(wxRect(0, box.y, m_nStickyWidth, box.height));
    wxRect paneRects[kLaidOutPanes];
    wxRegion window(background);
    for (int i = 0; i < kLaidOutPanes; ++i) {
        const DisplayPane& pane = m_panes[size_t(i)];
        if (!pane.IsLaidOut() || (pane.IsAddress() && m_settings.bStickyAddr))
            continue;
        int x = pane.m_x - m_nHorizontalPos;
        if (x >= box.GetRight() + 1 || x + pane.m_totalWidth <= box.x)
            continue;
        paneRects[i] = wxRect(x, box.y, pane.m_totalWidth, box.height);
        window.Subtract(paneRects[i]);
    }
    FillRegion(dc, window, m_windowBrush);
    for (int i = 0; i < kLaidOutPanes; ++i) {
        const wxRect& rect = paneRects[i];
        if (rect.IsEmpty())
            continue;
        wxRegion fill(background);
        fill.Intersect(rect);
        FillRegion(dc, fill, wxBrush(ToColour(m_panes[size_t(i)].m_background)));
        dc.SetPen(m_gridPen);
        dc.DrawLine(rect.GetRight() + 1, box.y, rect.GetRight() + 1, box.GetBottom() + 1);
        dc.SetPen(*wxTRANSPARENT_PEN);
    }

    // What the line loop must leave alone.
    const int far = 1 << 24;
    if (m_nHorizontalPos == 0)
        region.Subtract(wxRect(m_nLineWidth, 0, far, far));
    if (m_settings.bShowRuler)
        region.Subtract(wxRect(0, 0, m_nVisibleWidth, m_nRulerHeight));
    if (m_settings.bStickyAddr)
        region.Subtract(wxRect(0, 0, m_nStickyWidth, box.GetBottom() + 1));

    uint64_t first = 0;
    uint64_t last = 0;
    bool lines = m_pDoc && LineBand(box.y, box.GetBottom(), first, last);
    if (lines)
        ReadBand(first, last);
    if (lines && GetAnchor() != GetCursor())
        PaintSelection(dc);

    for (wxRegionIterator it(region); it; ++it)
        PaintLines(dc, it.GetRect());

    if (m_settings.bStickyAddr && box.x < m_nStickyWidth) {
        int top = m_settings.bShowRuler ? std::max(box.y, m_nRulerHeight) : box.y;
        wxRect strip(0, top, m_nStickyWidth, box.GetBottom() + 1 - top);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(m_addressBrush);
        dc.DrawRectangle(wxRect(0, box.y, m_nStickyWidth, box.height));
        if (lines && !strip.IsEmpty()) {
            wxDCClipper clip(dc, strip);
            PaintLine(dc, 0, first, last, strip);
        }
        dc.SetPen(m_gridPen);
        dc.DrawLine(m_nStickyWidth, box.y, m_nStickyWidth, box.GetBottom() + 1);
        dc.SetPen(*wxTRANSPARENT_PEN);
    }
    if (m_settings.bShowRuler && box.y < m_nRulerHeight)
        PaintRuler(dc, box);
    PaintCaret(dc);
}

bool HexWnd::LineBand(int top, int bottom, uint64_t& first, uint64_t& last) const
{
    if (m_settings.bShowRuler && top < m_nRulerHeight)
        top = m_nRulerHeight;
    if (bottom < top)
        return false;
    ViewGeometry geometry = GetViewGeometry();
    uint64_t lineCount = geometry.lines.GetLineCount();
    first = geometry.YToLine(top);
    last = std::min(geometry.YToLine(bottom), lineCount - 1);
    return first < lineCount;
}

void HexWnd::ReadBand(uint64_t first, uint64_t last)
{
    LineGeometry lines = GetLineGeometry();
    uint64_t start = 0, lastStart = 0;
    int count = 0, gap = 0;
    lines.GetLineSpan(first, start, count, gap);
    lines.GetLineSpan(last, lastStart, count, gap);
    uint64_t end = lastStart + uint64_t(count);
    m_nBandStart = start;
    m_nBandLength = uint32_t(end - start);
    // Sized from what is read, which a shifted first line or a partly shown last line can
    // make longer than the visible lines alone suggest.
    if (m_bandData.size() < m_nBandLength) {
        m_bandData.assign(m_nBandLength, 0);
        m_bandFlags.assign(m_nBandLength, 0);
    }
    if (m_nBandLength > 0 && !m_pDoc->Read(start, m_nBandLength, m_bandData.data(),
                                           m_bandFlags.data()))
        std::fill_n(m_bandFlags.begin(), m_nBandLength, 0);
}

void HexWnd::DrawChars(const wchar_t* text, int count, int x, int y, int cellWidth, uint32_t colour)
{
    if (count <= 0)
        return;
    if (cellWidth > 0) {
        m_fontState.AddCells(x, y, text, count, cellWidth, colour);
        return;
    }
    // Own advances: one run while the characters are as wide as the first (always, in a
    // fixed-pitch font), a character at a time otherwise.
    int width = m_fontState.GetWidth(text[0]);
    int same = 1;
    while (same < count && m_fontState.GetWidth(text[same]) == width)
        ++same;
    m_fontState.AddCells(x, y, text, same, std::max(1, width), colour);
    DrawChars(text + same, count - same, x + same * width, y, 0, colour);
}

uint8_t HexWnd::BandByte(uint64_t offset) const
{
    uint64_t index = offset - m_nBandStart;
    return offset >= m_nBandStart && index < m_nBandLength ? m_bandData[size_t(index)] : 0;
}

bool HexWnd::BandModified(uint64_t offset) const
{
    uint64_t index = offset - m_nBandStart;
    return offset >= m_nBandStart && index < m_nBandLength && m_bandFlags[size_t(index)] != 0;
}

wxRect HexWnd::PaintLines(wxDC& dc, const wxRect& rect)
{
    uint64_t first = 0;
    uint64_t last = 0;
    if (!LineBand(rect.y, rect.GetBottom(), first, last))
        return rect;
    wxDCClipper clip(dc, rect);
    for (int i = 0; i < kLaidOutPanes; ++i) {
        const DisplayPane& pane = m_panes[size_t(i)];
        if (!pane.IsLaidOut() || (pane.IsAddress() && m_settings.bStickyAddr))
            continue;
        int x = pane.m_x - m_nHorizontalPos;
        if (x > rect.GetRight() || x + pane.m_totalWidth + 1 <= rect.x)
            continue;
        m_nPaintedPanes |= 1 << i;
        PaintLine(dc, i, first, last, rect);
    }
    return rect;
}

void HexWnd::PaintLine(wxDC& dc, int pane, uint64_t first, uint64_t last, const wxRect& rect)
{
    const DisplayPane& p = m_panes[size_t(pane)];
    int x = GetPaneScreenX(pane);
    if (x > rect.GetRight() || x + p.m_totalWidth <= rect.x)
        return;
    LineGeometry lines = GetLineGeometry();
    int y = LineToY(first);
    for (uint64_t line = first; line <= last; ++line, y += m_nLineHeight) {
        uint64_t start = 0;
        int count = 0;
        int gap = 0;
        if (!lines.GetLineSpan(line, start, count, gap))
            break;
        PaintPaneLine(dc, line, pane, start, count, gap, y);
    }
}

void HexWnd::PaintAddress(wxDC& dc, uint64_t line, uint64_t start, int y)
{
    const DisplayPane& pane = m_panes[0];
    int pad = m_settings.iPanePad;
    int textY = y + m_settings.iExtraLineSpace / 2;
    uint64_t shown = start;
    bool hovered = m_bHover && m_nSubLineOffset == 0 && line == m_nHoverLine &&
                   m_nHoverPane != ViewGeometry::HitAddress;
    if (hovered)
        shown = m_nHoverOffset;
    wchar_t text[kCellTextSize];
    int length = FormatAddress(shown, text, kCellTextSize);
    int x = GetPaneScreenX(0) + pad;
    DrawChars(text, length, x, textY, m_settings.bFakeMonoSpace ? m_fontState.GetDigitWidth() : 0,
              m_settings.clrAdr);
    m_fontState.FlushText(dc);
    if (hovered)
        Outline(dc, InvertColour(pane.m_background),
                wxRect(GetPaneScreenX(0) + pad / 2, y, pane.m_contentWidth + pad, m_nLineHeight));
}

int HexWnd::FormatNumberCell(const DisplayPane& pane, const uint8_t* cell, wchar_t* text,
                             uint8_t& value) const
{
    int bytes = pane.m_bytesPerCell;
    uint8_t raw[8] = {};
    std::copy(cell, cell + bytes, raw);
    if (m_settings.iByteOrder != 0)
        std::reverse(raw, raw + bytes);
    uint64_t number = 0;
    for (int i = bytes - 1; i >= 0; --i)
        number = (number << 8) | raw[i];

    if (pane.m_bFloat) {
        if (bytes == 4) {
            value = uint8_t(number >> 23);
            return FormatFloatDigits(uint32_t(number), text, 7);
        }
        double d = 0;
        std::memcpy(&d, &number, sizeof d);
        value = uint8_t(number >> 54);
        return FormatDoubleDigits(d, text, 7);
    }
    value = raw[bytes - 1];
    int chars = pane.m_charsPerCell;
    if (!pane.m_bSigned) {
        FormatDigits64(number, text, unsigned(pane.m_base), chars);
        text[chars] = 0;
        return chars;
    }
    value = uint8_t(value - 128);
    bool negative = number > pane.m_largestValue;
    // Two's complement magnitude within the cell's width.
    uint64_t magnitude = negative ? (pane.m_largestValue - (number - pane.m_largestValue - 1)) + 1
                                  : number;
    text[0] = negative ? L'-' : L' ';
    FormatDigits64(magnitude, text + 1, unsigned(pane.m_base), chars - 1);
    text[chars] = 0;
    return chars;
}

wchar_t HexWnd::TextCellChar(const DisplayPane& pane, const uint8_t* cell, uint8_t& value) const
{
    if (pane.m_type == DisplayPane::CodePageText) {
        value = cell[0];
        return m_fontState.MapByte(value);
    }
    uint8_t low = cell[0];
    uint8_t high = cell[1];
    if (m_settings.iByteOrder != 0)
        std::swap(low, high);
    wchar_t unit = wchar_t(low | (high << 8));
    value = high;
    bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
    if (unit == 0 && m_settings.bZeroAsBlank)
        return L' ';
    if (surrogate || (m_fontState.IsFontCharsOnly() && !m_fontState.GetWidth(unit)))
        return m_fontState.GetReplacementChar();
    return unit;
}

wxString HexWnd::CellText(const DisplayPane& pane, const uint8_t* cell) const
{
    uint8_t value = 0;
    if (pane.m_type != DisplayPane::Number)
        return wxString(TextCellChar(pane, cell, value));
    wchar_t text[kCellTextSize];
    return wxString(text, size_t(FormatNumberCell(pane, cell, text, value)));
}

wxString HexWnd::ShownLinesText(uint64_t start, uint64_t end)
{
    const LineGeometry lines = GetLineGeometry();
    if (!m_pDoc || start >= end)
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
    if (!m_pDoc->Read(bytesStart, uint32_t(bytes.size()), bytes.data()))
        return wxString();

    std::vector<ShownColumn> columns;
    for (int i = 1; i < kLaidOutPanes; ++i) {
        const DisplayPane& pane = m_panes[size_t(i)];
        if (!pane.IsLaidOut())
            continue;
        ShownColumn column;
        column.bytesPerCell = std::max(1, pane.m_bytesPerCell);
        column.charsPerCell = pane.m_charsPerCell;
        column.spaced = pane.m_type == DisplayPane::Number;
        column.cellsPerGroup = column.spaced && pane.m_groupGap > 0 && pane.m_cellsPerGroup > 1
                                   ? pane.m_cellsPerGroup
                                   : 0;
        column.text = [this, &pane](const uint8_t* cell) { return CellText(pane, cell); };
        columns.push_back(column);
    }
    std::function<wxString(uint64_t)> address;
    if (m_panes[0].IsLaidOut())
        address = [this](uint64_t offset) {
            wchar_t buffer[kCellTextSize];
            return wxString(buffer, size_t(FormatAddress(offset, buffer, kCellTextSize)));
        };
    return RenderShownLines(shown, lines.GetLineBytes(), address, columns, start, end, bytesStart,
                            bytes);
}

void HexWnd::PaintPaneLine(wxDC& dc, uint64_t line, int paneIndex, uint64_t start, int count,
                           int gap, int y)
{
    if (line >= GetLineCount())
        return;
    if (paneIndex == 0) {
        PaintAddress(dc, line, start, y);
        return;
    }
    const DisplayPane& pane = m_panes[size_t(paneIndex)];
    int bytesPerCell = std::max(1, pane.m_bytesPerCell);
    int extra = m_settings.iExtraLineSpace;
    int textY = y + extra / 2;
    int fillHeight = m_nLineHeight - extra - (m_settings.bGridLines ? 1 : 0);
    int rowHeight = m_fontState.GetMetrics().height + extra;
    int visibleLeft = m_settings.bStickyAddr ? m_nStickyWidth : 0;
    bool fixedPitch = m_fontState.IsFixedPitch();
    bool fake = m_settings.bFakeMonoSpace;
    uint64_t selStart = 0, selEnd = 0;
    GetSelectionRange(selStart, selEnd);
    bool hoverHere = m_bHover && m_nSubLineOffset == 0 && paneIndex == m_nHoverPane;
    uint64_t hoverEnd = SaturatingAdd64(m_nHoverOffset, m_nHoverLength);

    FillCache fill(dc, m_fontState);
    int firstCell = gap / bytesPerCell;
    int cells = count / bytesPerCell;
    wchar_t text[kCellTextSize];
    for (int t = 0; t < cells; ++t) {
        int cell = firstCell + t;
        int width = 0;
        int x = pane.GetCellSpan(cell, 1, width) - m_nHorizontalPos;
        if (x > m_nVisibleWidth)
            break;
        // Cells scrolled out on the left, or under the sticky address strip.
        if (x + width <= visibleLeft)
            continue;
        uint64_t offset = start + uint64_t(t) * uint64_t(bytesPerCell);

        int length = 1;
        uint8_t value = 0;
        uint8_t cellBytes[8];
        for (int i = 0; i < std::min(bytesPerCell, 8); ++i)
            cellBytes[i] = BandByte(offset + uint64_t(i));
        if (pane.m_type == DisplayPane::Number)
            length = FormatNumberCell(pane, cellBytes, text, value);
        else
            text[0] = TextCellChar(pane, cellBytes, value);
        const int overhang = text[0] == L' ' && pane.m_type == DisplayPane::Utf16Text
                                 ? 0
                                 : m_fontState.GetLeftOverhang(text[0]);

        CellFacts facts;
        facts.selected = offset >= selStart && offset < selEnd;
        facts.modified = BandModified(offset);
        facts.offset = offset;
        facts.value = value;
        facts.paneBack = pane.m_background;
        CellColours colours = ChooseCellColours(m_settings, facts);
        bool hovered = hoverHere &&
                       Overlaps(offset, offset + uint64_t(bytesPerCell), m_nHoverOffset, hoverEnd);
        if (hovered) {
            // The hover frame inverts the cell: drawn as the inverse of what lies under it.
            uint32_t under = colours.opaque  ? colours.back
                             : facts.selected ? m_settings.clrSelBack
                                              : pane.m_background;
            colours = Inverted(CellColours{colours.text, under, true});
            fill.Fill(colours.back, x, y, width, rowHeight);
        } else if (colours.opaque) {
            fill.Fill(colours.back, x, textY, width, fillHeight);
        }

        if (pane.m_type == DisplayPane::Number) {
            if (fixedPitch || !fake)
                DrawChars(text, length, x + overhang + pane.m_cellMargin, textY, 0, colours.text);
            else
                DrawChars(text, length, x + overhang, textY, pane.m_charWidth, colours.text);
        } else {
            int charX = x + overhang;
            int charWidth = m_fontState.GetWidth(text[0]);
            if (fixedPitch)
                charX += pane.m_cellMargin;
            else if (fake && charWidth)
                charX += (width - charWidth) / 2;
            DrawChars(text, 1, charX, textY, 0, colours.text);
        }
    }
    m_fontState.FlushText(dc);
    PaintFrames(dc, paneIndex, start, count, gap, y);
}

void HexWnd::PaintFrames(wxDC& dc, int paneIndex, uint64_t start, int count, int gap, int y)
{
    const DisplayPane& pane = m_panes[size_t(paneIndex)];
    int bytesPerCell = std::max(1, pane.m_bytesPerCell);
    uint64_t end = start + uint64_t(count);
    int rowHeight = m_fontState.GetMetrics().height + m_settings.iExtraLineSpace;

    uint64_t hoverEnd = SaturatingAdd64(m_nHoverOffset, m_nHoverLength);
    if (m_bHover && m_nSubLineOffset == 0 && paneIndex != m_nHoverPane &&
        Overlaps(start, end, m_nHoverOffset, hoverEnd)) {
        uint64_t from = std::max(m_nHoverOffset, start);
        int first = int(from - start + uint64_t(gap)) / bytesPerCell;
        int cells = int((hoverEnd - from + uint64_t(bytesPerCell) - 1) / uint64_t(bytesPerCell));
        int width = 0;
        int x = pane.GetCellSpan(first, cells, width) - m_nHorizontalPos;
        Outline(dc, InvertColour(pane.m_background), wxRect(x, y, width, rowHeight));
    }

    if (m_nHighlightStart != m_nHighlightEnd &&
        Overlaps(start, end, m_nHighlightStart, m_nHighlightEnd)) {
        uint64_t from = std::max(m_nHighlightStart, start) - start + uint64_t(gap);
        uint64_t to = std::min(m_nHighlightEnd, end) - start + uint64_t(gap);
        int first = int(from / uint64_t(bytesPerCell));
        int last = int((to + uint64_t(bytesPerCell) - 1) / uint64_t(bytesPerCell));
        int width = 0;
        int x = pane.GetCellSpan(first, last - first, width) - m_nHorizontalPos;
        Outline(dc, m_settings.clrHighlight, wxRect(x, y, width, rowHeight));
    }
}

void HexWnd::PaintRuler(wxDC& dc, const wxRect& rect)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(m_windowBrush);
    dc.DrawRectangle(0, 0, m_nVisibleWidth, m_nRulerHeight);
    int right = m_nLineWidth - 1 - m_nHorizontalPos;
    int left = m_settings.bStickyAddr ? m_nStickyWidth : m_nStickyWidth - m_nHorizontalPos;
    dc.SetPen(m_gridPen);
    dc.DrawLine(left, m_nRulerHeight - 1, right, m_nRulerHeight - 1);
    dc.DrawLine(right, 0, right, m_nRulerHeight);
    dc.SetPen(*wxTRANSPARENT_PEN);

    int lineBytes = std::max(1, m_settings.iLineBytes);
    int base = m_settings.iAddressBase;
    int rows = CountDigits(uint64_t(lineBytes - 1), base);
    int charHeight = m_fontState.GetMetrics().height;
    int digitWidth = m_fontState.GetDigitWidth();
    wchar_t digits[kCellTextSize];
    for (int i = 1; i < kLaidOutPanes; ++i) {
        const DisplayPane& pane = m_panes[size_t(i)];
        if (!pane.IsLaidOut() || !(m_nPaintedPanes & (1 << i)))
            continue;
        int bytesPerCell = std::max(1, pane.m_bytesPerCell);
        bool stop = false;
        for (int j = 0; j < pane.m_cellsPerLine; ++j) {
            int width = 0;
            int x = pane.GetCellSpan(j, 1, width) - m_nHorizontalPos;
            if (x >= rect.GetRight() + 1) {
                stop = true;
                break;
            }
            int column = (m_nLineStartShift + j * bytesPerCell) % lineBytes;
            int cx = x + (width - digitWidth) / 2;
            FormatDigits64(uint64_t(column), digits, unsigned(base), rows);
            if (column % base != 0 || base >= lineBytes) {
                DrawChars(digits + rows - 1, 1, cx, m_nRulerHeight - charHeight, 0,
                          m_settings.clrAdr);
            } else {
                for (int k = 0; k < rows; ++k)
                    DrawChars(digits + k, 1, cx, k * charHeight, 0, m_settings.clrAdr);
            }
        }
        if (stop)
            break;
    }
    m_fontState.FlushText(dc);
    if (m_settings.bStickyAddr && rect.x < m_nStickyWidth) {
        dc.SetBrush(m_windowBrush);
        dc.DrawRectangle(0, 0, m_nStickyWidth, m_nRulerHeight);
    }
}

void HexWnd::PaintSelection(wxDC& dc)
{
    ViewGeometry geometry = GetViewGeometry();
    dc.SetBrush(wxBrush(ToColour(m_settings.clrSelBack)));
    dc.SetPen(wxPen(ToColour(m_settings.clrSelBorder), 1, wxPENSTYLE_SOLID));
    for (int i = 1; i < kLaidOutPanes; ++i) {
        if (!m_panes[size_t(i)].IsLaidOut())
            continue;
        for (const std::vector<wxPoint>& polygon :
             SelectionPolygons(geometry, i, GetAnchor(), GetCursor()))
            dc.DrawPolygon(int(polygon.size()), polygon.data(), 0, 0, wxODDEVEN_RULE);
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
}

void HexWnd::PaintCaret(wxDC& dc)
{
    if (!m_caret.IsDrawn() || !m_pDoc)
        return;
    const DisplayPane& pane = m_panes[size_t(GetActivePane())];
    CellFacts facts;
    uint64_t start = 0, end = 0;
    GetSelectionRange(start, end);
    uint64_t cursor = GetCursor();
    facts.selected = cursor >= start && cursor < end;
    facts.modified = BandModified(cursor);
    facts.offset = cursor;
    facts.paneBack = pane.m_background;
    CellColours colours = ChooseCellColours(m_settings, facts);
    uint32_t under = facts.selected ? m_settings.clrSelBack : colours.back;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToColour(InvertColour(under))));
    dc.DrawRectangle(m_caret.GetRect());
}
