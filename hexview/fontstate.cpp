/*
 * Keeps the per-font tables a hex view draws and lays out with. Build must run first: it makes the
 * face, measures every UTF-16 unit the face covers into the width and overhang tables, and maps
 * each of the 256 bytes to a character through the code page. It then derives the digit and text
 * cell widths from those tables. GetWidth and CellX read only the tables, so a unit the font lacks
 * reads as width 0. DrawCells does nothing until a face exists. NextFontSize and FontOfSize turn
 * the current or requested size into the next font.
 */
#include "hexview/fontstate.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "platform/codepage.h"
#include "settings/viewsettings.h"
#include "util/stopwatch.h"
#include "util/visibletext.h"

namespace {

// One table slot per UTF-16 unit, so slots run from 0 to 0xFFFF.
constexpr size_t kUnitCount = 0x10000;
// CellX never grows its buffer below this, so short runs after the first need no reallocation.
constexpr size_t kMinCellX = 64;

} // namespace

int StepFontSize(int size, bool bigger)
{
    // Going up, 19 becomes 20 and 20 becomes 24. Going down, 30 becomes 25 and 24 becomes 23. A
    // size of 1 steps down to 0, and 0 would go to -1 but is clamped back to 0.
    int next = bigger ? (size >= 20 ? size * 6 / 5 : size + 1)
                      : (size > 24 ? size * 5 / 6 : size - 1);
    return std::max(0, next);
}

FontState::FontState() : m_widths(kUnitCount, 0), m_overhangs(kUnitCount, 0)
{
    m_byteMap.fill(kMiddleDot);
}

FontState::~FontState() = default;

FontGeometry FontState::GetGeometry() const
{
    FontGeometry geometry;
    geometry.charHeight = m_metrics.height;
    geometry.digitWidth = m_nDigitWidth;
    geometry.textCellWidth = m_nTextCellWidth;
    geometry.allCharWidth = m_nAllCharWidth;
    geometry.fixedPitch = m_bFixedPitch;
    return geometry;
}

uint16_t FontState::GetWidth(wchar_t unit) const
{
    // A unit outside the table gives 0, the same answer as a unit the font lacks.
    return unit >= 0 && size_t(unit) < kUnitCount ? m_widths[size_t(unit)] : 0;
}

uint16_t FontState::GetLeftOverhang(wchar_t unit) const
{
    return unit >= 0 && size_t(unit) < kUnitCount ? m_overhangs[size_t(unit)] : 0;
}

int FontState::MeasureChars(uint32_t first, int count)
{
    int widest = 0;
    // The loop stops at the table's end, so a range that runs past 0xFFFF is cut off there. A
    // count of 0 or less measures nothing and returns 0.
    for (uint32_t unit = first; count > 0 && unit < kUnitCount; ++unit, --count) {
        FontFace::Glyph glyph = m_face->Measure(unit);
        // Each value is clamped into the uint16_t range, so a negative overhang is stored as 0.
        m_widths[unit] = uint16_t(std::clamp(glyph.advance, 0, 0xFFFF));
        m_overhangs[unit] = uint16_t(std::clamp(glyph.leftOverhang, 0, 0xFFFF));
        widest = std::max(widest, int(m_widths[unit]));
    }
    return widest;
}

void FontState::Build(const wxFont& font, ViewSettings& settings)
{
    m_font = font;
    settings.sFont = font.GetNativeFontInfoDesc();
    m_face = std::make_shared<FontFace>(font, SmoothingOfFontQuality(settings.iFontQuality));
    m_bFontCharsOnly = settings.bFontCharsOnly;
    m_bFixedPitch = m_face->IsFixedPitch();
    // This clears any earlier size step, so the next step starts from the new face's own em size.
    m_nRequestedSize = -1;
    m_metrics = m_face->GetMetrics();

    // Clearing the tables makes every unit outside the covered ranges read as absent.
    std::fill(m_widths.begin(), m_widths.end(), 0);
    std::fill(m_overhangs.begin(), m_overhangs.end(), 0);
    m_nDigitWidth = 0;
    m_nTextCellWidth = 1;
    m_nAllCharWidth = m_metrics.averageWidth;

    Stopwatch stopwatch;
    FontFace::Ranges ranges = m_face->GetCoveredRanges(0, kUnitCount - 1);
    int codePoints = 0;
    for (const auto& range : ranges) {
        int count = int(range.second - range.first + 1);
        codePoints += count;
        m_nAllCharWidth = std::max(m_nAllCharWidth, MeasureChars(range.first, count));
    }
    std::printf("Total: %d code points in %d ranges.\n", codePoints, int(ranges.size()));
    std::printf("GetCharWidths() took %0.6f seconds total.\n", stopwatch.StopSeconds());

    // The digits 0-9 and A-F are measured here even if they lie outside the covered ranges. The
    // result is at least 1.
    m_nDigitWidth = std::max({1, MeasureChars('0', 10), MeasureChars('A', 6)});

    // Characters are what the byte map holds, so the replacement is the middle dot itself
    // (or a plain dot for a font without one), never a code-page byte taken as a character.
    m_replacement = GetWidth(kMiddleDot) ? kMiddleDot : kPlainDot;
    m_nCodePage = ResolveCodePage(settings.iCodePage);
    for (int byte = 0; byte < 256; ++byte) {
        uint8_t b = uint8_t(byte);
        wxString text = DecodeBytes(m_nCodePage, &b, 1);
        // A byte that decodes to no unit, or to more than one, counts as undecodable.
        wchar_t c = text.length() == 1 ? wchar_t(text[0].GetValue()) : kReplacementChar;
        if (c != kReplacementChar)
            c = GlyphFormOfControl(c);
        // A byte the font cannot draw, at width 0, shows as the dot chosen above.
        m_byteMap[size_t(byte)] = c != kReplacementChar && GetWidth(c) ? c : m_replacement;
    }
    // This overrides the code-page mapping, and the width of the space is not checked.
    if (settings.bZeroAsBlank)
        m_byteMap[0] = L' ';

    // The cell is as wide as the digits and every mapped byte character, so any byte fits in one
    // cell.
    int widest = m_nDigitWidth;
    for (wchar_t c : m_byteMap)
        widest = std::max(widest, int(GetWidth(c)));
    m_nTextCellWidth = std::max(1, widest);
}

void FontState::CellX(int x, const wchar_t* text, int count, int cellWidth,
                      std::vector<int>& cellX) const
{
    // The buffer only ever grows, and it may stay longer than count.
    if (cellX.size() < size_t(count))
        cellX.resize(std::max(kMinCellX, size_t(count)));
    for (int i = 0; i < count; ++i)
        cellX[size_t(i)] = x + i * cellWidth + (cellWidth - GetWidth(text[i])) / 2;
}

void FontState::DrawCells(wxDC& dc, int x, int y, const wxRect* clip, const wchar_t* text,
                          int count, int cellWidth)
{
    if (!m_face)
        return;
    if (count < 0)
        count = int(std::wcslen(text));
    wxColour foreground = dc.GetTextForeground();
    GlyphRun run(*m_face);
    CellX(x, text, count, cellWidth, m_cellX);
    // The colour is packed with red in the low byte, then green, then blue.
    run.Add(text, m_cellX.data(), count, y,
            uint32_t(foreground.Red()) | uint32_t(foreground.Green()) << 8 |
                uint32_t(foreground.Blue()) << 16);
    if (clip) {
        // The clipper is scoped to this flush and is removed when it goes out of scope.
        wxDCClipper clipper(dc, *clip);
        run.Flush(dc);
    } else {
        run.Flush(dc);
    }
}

int FontState::NextFontSize(bool bigger) const
{
    // A requested size wins over the face's em size, so repeated steps do not drift. Without a
    // face the size is 0, and so is the answer.
    int size = m_nRequestedSize >= 0 ? m_nRequestedSize : (m_face ? m_face->GetEmPixels() : 0);
    return size > 0 ? StepFontSize(size, bigger) : 0;
}

wxFont FontState::FontOfSize(int size) const
{
    return FontFace::WithEmPixels(m_font, size);
}
