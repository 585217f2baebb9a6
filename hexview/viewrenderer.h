// Painting of the hex view: one document read per paint into buffers the renderer keeps, every
// pane drawn into the back buffer, which reaches the window in one copy. It draws from the
// view's state (hexview/viewstate.h) and the font, marks and caret the view's public interface
// gives, and changes none of it; the band buffers, the back buffer, the text run and the
// brushes and pens are its own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>
#include <wx/region.h>
#include <wx/string.h>

#include "widgets/dblbufwindow_gui.h"

class DisplayPane;
class FontFace;
class GlyphRun;
class HexWnd;
class ViewState;

class ViewRenderer {
public:
    explicit ViewRenderer(const HexWnd& view);
    ~ViewRenderer();
    ViewRenderer(const ViewRenderer&) = delete;
    ViewRenderer& operator=(const ViewRenderer&) = delete;

    // Draws what `region` of the client area covers into the back buffer and copies that
    // into `window`, the window's paint context.
    void Paint(wxDC& window, const wxRegion& region);
    // Paints the whole client area into `bitmap` (made the client's size when it is not),
    // exactly as a paint of the window does into its back buffer.
    void RenderToBitmap(wxBitmap& bitmap);
    // Takes the window's, the address strip's and the grid's colours from the view's settings.
    void TakeColoursFromSettings();
    // The lines that hold [start, end) as the view draws them, for "As shown on screen";
    // empty when the bytes cannot be read.
    wxString ShownLinesText(uint64_t start, uint64_t end) const;

private:
    // Draws what `region` covers into `dc`, the back buffer of the client area.
    void Render(wxDC& dc, wxRegion region);
    // The lines that meet window rows top..bottom, clamped to the document; false for none.
    bool LineBand(int top, int bottom, uint64_t& first, uint64_t& last) const;
    // Reads the band's bytes and their modified flags with one document request.
    void ReadBand(uint64_t first, uint64_t last);
    wxRect PaintLines(wxDC& dc, const wxRect& rect);
    void PaintLine(wxDC& dc, int pane, uint64_t first, uint64_t last, const wxRect& rect);
    void PaintPaneLine(wxDC& dc, uint64_t line, int pane, uint64_t start, int count, int y);
    void PaintAddress(wxDC& dc, uint64_t line, uint64_t start, int y);
    // The hover frame and the highlight outline over one pane's line.
    void PaintFrames(wxDC& dc, int pane, uint64_t start, int count, int y);
    void PaintRuler(wxDC& dc, const wxRect& rect);
    void PaintSelection(wxDC& dc);
    void PaintCaret(wxDC& dc);
    // The text run over the view's font face as it stands, made anew when the face changed.
    void TakeFontFace();
    // Gathers `count` characters from x in `colour` into the text run (FlushText draws them):
    // each centred in a cell of `cellWidth`, or with their own advances for a cell width of 0.
    void DrawChars(const wchar_t* text, int count, int x, int y, int cellWidth, uint32_t colour);
    // The same as FontState::DrawCells in `colour` (0x00BBGGRR), unclipped, gathered into the
    // text run: drawn by the next FlushText, before which nothing it touches may be drawn.
    void AddCells(int x, int y, const wchar_t* text, int count, int cellWidth, uint32_t colour);
    // Draws the text run into `dc` and empties it.
    void FlushText(wxDC& dc);
    // The byte at a document offset from the band read last; 0 outside it.
    uint8_t BandByte(uint64_t offset) const;
    bool BandModified(uint64_t offset) const;
    // The cell text of a number column from the cell's bytes in document order, and the
    // value byte its colours come from.
    int FormatNumberCell(const DisplayPane& pane, const uint8_t* cell, wchar_t* text,
                         uint8_t& value) const;
    // The character a text column draws for a cell (one byte of the code-page text, two of
    // the UTF-16 text), and its value byte.
    wchar_t TextCellChar(const DisplayPane& pane, const uint8_t* cell, uint8_t& value) const;
    // What any pane but the address draws for a cell.
    wxString CellText(const DisplayPane& pane, const uint8_t* cell) const;

    const HexWnd& m_view;
    const ViewState& m_state;

    // The band the last paint read: its first offset, its bytes and their modified flags.
    // The buffers persist between paints and grow to the largest band read.
    uint64_t m_nBandStart = 0;
    uint32_t m_nBandLength = 0;
    std::vector<uint8_t> m_bandData;
    std::vector<uint8_t> m_bandFlags;
    // A bit per pane drawn in this paint; the ruler numbers only those.
    int m_nPaintedPanes = 0;
    DblBufWindow m_backBuffer;

    // The characters gathered for one draw, and the face they are drawn in, kept alive while
    // the run lasts; where each character starts.
    std::shared_ptr<const FontFace> m_runFace;
    std::unique_ptr<GlyphRun> m_run;
    std::vector<int> m_cellX;

    wxBrush m_windowBrush;
    wxBrush m_addressBrush;
    wxPen m_gridPen;
};
