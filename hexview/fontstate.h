// A hex view's font state: metrics, the advance and left-overhang of every UTF-16 unit the font
// has (measured once per font, so painting never measures text), the characters drawn for the
// 256 byte values, the cell widths that make a proportional font look monospaced, and the
// font size steps.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/dc.h>
#include <wx/font.h>

#include "toolkit/fontface_gui.h"
#include "toolkit/glyphrun_gui.h"

class ViewSettings;

// What the pane layout needs of the font.
struct FontGeometry {
    int charHeight = 1;
    int digitWidth = 1;
    int textCellWidth = 1;
    int allCharWidth = 1;
    bool fixedPitch = true;
};

// One size step of a scalable font's character height: by a sixth from 20 pixels up
// (bigger) or above 24 (smaller), else by one pixel; 0 when no smaller size is left.
int StepFontSize(int size, bool bigger);

class FontState {
public:
    // The character for bytes the font cannot show, and its stand-in when the font lacks it.
    static constexpr wchar_t kMiddleDot = 0x00B7;
    static constexpr wchar_t kPlainDot = L'.';

    FontState();
    ~FontState();

    // Makes `font` the font and rebuilds every table for it under `settings`: the code page
    // and zero-as-blank decide the byte map, the font quality the smoothing. Stores the font's
    // description in sFont.
    void Build(const wxFont& font, ViewSettings& settings);

    const wxFont& GetFont() const { return m_font; }
    const FontFace::Metrics& GetMetrics() const { return m_metrics; }
    FontGeometry GetGeometry() const;

    // Advance of a UTF-16 unit, 0 when the font lacks it.
    uint16_t GetWidth(wchar_t unit) const;
    uint16_t GetLeftOverhang(wchar_t unit) const;
    int GetDigitWidth() const { return m_nDigitWidth; }
    int GetAllCharWidth() const { return m_nAllCharWidth; }
    int GetTextCellWidth() const { return m_nTextCellWidth; }
    // The character drawn for a byte in the code-page pane.
    wchar_t MapByte(uint8_t byte) const { return m_byteMap[byte]; }
    int GetCodePage() const { return m_nCodePage; }
    wchar_t GetReplacementChar() const { return m_replacement; }
    bool IsFontCharsOnly() const { return m_bFontCharsOnly; }
    bool IsFixedPitch() const { return m_bFixedPitch; }

    // The face the tables were measured from; none before the first Build.
    std::shared_ptr<const FontFace> GetFace() const { return m_face; }

    // Fills both tables for `count` units from `first`; returns the widest advance.
    int MeasureChars(uint32_t first, int count);
    // Where each character of cells from x starts, into `cellX`: one per cell of `cellWidth`,
    // each centred by its table width.
    void CellX(int x, const wchar_t* text, int count, int cellWidth, std::vector<int>& cellX) const;
    // Draws the characters one per cell of `cellWidth`, each centred by its table width, the
    // first cell at x, in the device context's text colour; `count` -1 means up to the
    // terminator. A clip rectangle limits the drawing.
    void DrawCells(wxDC& dc, int x, int y, const wxRect* clip, const wchar_t* text, int count,
                   int cellWidth);

    // -1 until a size step: then the character height that step asked for, so repeated steps
    // do not drift with the font's rounded metrics.
    int GetRequestedSize() const { return m_nRequestedSize; }
    void SetRequestedSize(int size) { m_nRequestedSize = size; }
    // The character height one step away, or 0 when there is none.
    int NextFontSize(bool bigger) const;
    // The font with that character height.
    wxFont FontOfSize(int size) const;

private:
    wxFont m_font;
    // Shared with the text runs made over it, which must not outlive it.
    std::shared_ptr<FontFace> m_face;
    FontFace::Metrics m_metrics;
    std::vector<uint16_t> m_widths;
    std::vector<uint16_t> m_overhangs;
    std::array<wchar_t, 256> m_byteMap{};
    int m_nDigitWidth = 1;
    int m_nAllCharWidth = 1;
    int m_nTextCellWidth = 1;
    int m_nCodePage = 0;
    wchar_t m_replacement = kMiddleDot;
    bool m_bFontCharsOnly = true;
    bool m_bFixedPitch = true;
    int m_nRequestedSize = -1;
    std::vector<int> m_cellX;
};
