/*
 * Computes the hex view's layout from a LayoutInput. It writes the derived line length and address
 * digits back into the ViewSettings, fills the four display panes, and returns the sizes and
 * positions in a LayoutResult. ComputeLayout first sizes the address column, then calls
 * LayoutPanes to place the address, byte, code-page and UTF-16 panes left to right. When line
 * bytes adjust to the width, FitLineBytes picks a length and LayoutPanes runs again, up to twice
 * more, before the top line and horizontal position are clamped.
 */
#include "hexview/layout.h"

#include <algorithm>
#include <cstdio>

#include <wx/debug.h>

#include "hexview/linegeometry.h"
#include "models/formataddress.h"
#include "settings/viewsettings.h"
#include "util/numformat.h"

namespace {

// The largest line length the settings allow.
constexpr int kMaxLineBytes = 65536;

LineGeometry LinesOf(const LayoutInput& input, const ViewSettings& settings, int shift)
{
    // Without a document, a default LineGeometry is used instead of one built from the document
    // size.
    return input.hasDocument ? LineGeometry(input.docSize, settings.iLineBytes, shift)
                             : LineGeometry();
}

// The start of the last line, absolute in the source when the addresses are.
uint64_t LargestAddress(const LayoutInput& input, const ViewSettings& settings,
                        const LineGeometry& lines)
{
    uint64_t last = lines.LineColToOffset(lines.GetLineCount() - 1, 0);
    // When the addresses are absolute, the document's start in the source is added, capped rather
    // than wrapped at the largest 64-bit value.
    return settings.bAbsoluteAddresses && input.hasDocument ? SaturatingAdd64(last, input.docStart)
                                                           : last;
}

// The line length that fills the client width, before the one-byte corrections.
struct Fit {
    int lineBytes;
    // Set when the room left over exceeds the fitted bytes by more than half a single byte's
    // width. ComputeLayout then tries one byte more.
    bool tryOneMore;
};
Fit FitLineBytes(const PaneArray& panes, const ViewSettings& settings, const PaneGeometry& geometry,
                 int clientWidth, int charWidth)
{
    // The sums cover only laid-out panes other than the address. Each pane's cell width is divided
    // down to a per-byte width, once at the full digit grouping and once for a single byte.
    int groupWidth = 0;
    int singleWidth = 0;
    int paneCount = 0;
    for (const DisplayPane& pane : panes) {
        if (!pane.IsLaidOut() || pane.IsAddress())
            continue;
        groupWidth += pane.GetCellOffset(settings.iDigitGrouping) / pane.m_bytesPerCell;
        singleWidth += pane.GetCellOffset(1) / pane.m_bytesPerCell;
        ++paneCount;
    }
    // Every character width is at least 1 and the settings keep the grouping at 1 or more.
    wxASSERT_MSG(groupWidth > 0 && singleWidth > 0, "panes without width");
    groupWidth = std::max(1, groupWidth);
    singleWidth = std::max(1, singleWidth);
    // Each counted pane costs 2 * pad + 1 pixels beyond its bytes. The sticky address width also
    // comes off the client width.
    int available = std::max(0, clientWidth - geometry.stickyWidth -
                                    (2 * settings.iPanePad + 1) * paneCount + 1);
    // Worked example: 100 pixels available, a 4-byte group 24 wide, one byte 7 wide. That gives 4
    // groups (96 pixels) and 0 extra bytes, so 16 bytes. The leftover test 96 + 0 + 3 < 100 holds,
    // so tryOneMore is set.
    int groups = available / groupWidth;
    int extra = (available % groupWidth) / singleWidth;
    int lineBytes = std::clamp(groups * settings.iDigitGrouping + extra, 1, kMaxLineBytes);
    // The fit's numbers are printed to standard output on every call.
    std::printf("width %d group %d single %d avail %d groups %d extra %d line %d char %d\n",
                clientWidth, groupWidth, singleWidth, available, groups, extra, lineBytes,
                charWidth);
    return {lineBytes, groups * groupWidth + extra * singleWidth + singleWidth / 2 < available};
}

} // namespace

int RulerRows(const ViewSettings& settings)
{
    // The ruler needs one row per digit of the largest column index in the address base. For
    // example, 16 bytes in base 16 gives index F, one row; 256 bytes gives FF, two rows.
    return CountDigits(uint64_t(std::max(1, settings.iLineBytes) - 1), settings.iAddressBase);
}

PaneGeometry LayoutPanes(PaneArray& panes, const ViewSettings& settings, const FontGeometry& font,
                         int addressLength)
{
    PaneGeometry geometry;
    int rowHeight = font.charHeight + settings.iExtraLineSpace;
    geometry.rulerHeight = rowHeight * RulerRows(settings);
    // Grid lines add one pixel to every line.
    geometry.lineHeight = rowHeight + (settings.bGridLines ? 1 : 0);
    // Every pane is reset before placing, so nothing from an earlier layout survives.
    panes.fill(DisplayPane());

    int pad = settings.iPanePad;
    DisplayPane& address = panes[0];
    address.Init(settings, DisplayPane::Address, font.digitWidth, 0, addressLength);
    address.SetPosition(0, pad);
    geometry.stickyWidth = address.m_totalWidth;

    DisplayPane& bytes = panes[1];
    bytes.InitNumber(settings, font.digitWidth, 1, false, false, settings.iByteBase, 1);
    // Each pane starts one pixel right of the previous pane's right edge.
    bytes.SetPosition(address.GetRight() + 1, pad);

    int textMargin = font.fixedPitch ? 1 : 0;
    DisplayPane& text = panes[2];
    text.Init(settings, DisplayPane::CodePageText, font.textCellWidth, textMargin);
    text.SetPosition(bytes.GetRight() + 1, pad);

    DisplayPane& utf16 = panes[3];
    utf16.Init(settings, DisplayPane::Utf16Text, font.allCharWidth, textMargin);
    utf16.SetPosition(text.GetRight() + 1, pad);

    // The width of a whole line ends one pixel past the UTF-16 pane.
    geometry.lineWidth = utf16.GetRight() + 1;
    return geometry;
}

LayoutResult ComputeLayout(const LayoutInput& input, ViewSettings& settings, PaneArray& panes)
{
    LayoutResult result;
    int shift = ClampLineStartShift(input.lineStartShift, settings.iLineBytes);
    LineGeometry lines = LinesOf(input, settings, shift);
    // The top line's first byte is taken before any change to the line length, so the same byte
    // stays on the top line after a refit.
    uint64_t topOffset = lines.LineColToOffset(input.topLine, 0);

    if (input.adjustAddressDigits)
        settings.iAddressDigits = CountDigits(LargestAddress(input, settings, lines),
                                              settings.iAddressBase);
    // Only the length is wanted here: no buffer is passed.
    int addressLength = FormatAddress(settings, input.docStart, 0, nullptr, 0);
    result.geometry = LayoutPanes(panes, settings, input.font, addressLength);

    if (settings.bAdjustLineBytes) {
        Fit fit = FitLineBytes(panes, settings, result.geometry, input.client.x,
                               input.font.digitWidth);
        // A first pass may add one byte. If the wider line then no longer fits the client width,
        // one byte comes off again, though never below 1, and the panes are placed once more.
        settings.iLineBytes = std::min(kMaxLineBytes, fit.lineBytes + (fit.tryOneMore ? 1 : 0));
        result.geometry = LayoutPanes(panes, settings, input.font, addressLength);
        if (input.client.x < result.geometry.lineWidth && settings.iLineBytes > 1) {
            --settings.iLineBytes;
            result.geometry = LayoutPanes(panes, settings, input.font, addressLength);
        }
        // The line-start shift is clamped again because the line length may have changed.
        shift = ClampLineStartShift(shift, settings.iLineBytes);
        lines = LinesOf(input, settings, shift);
    }
    result.lineStartShift = shift;
    result.lineCount = lines.GetLineCount();
    result.maxAddress = LargestAddress(input, settings, lines);

    const PaneGeometry& geometry = result.geometry;
    int rulerHeight = settings.bShowRuler ? geometry.rulerHeight : 0;
    // At least one line counts as visible, even when the ruler takes the whole height.
    result.visibleLines = std::max(1, (input.client.y - rulerHeight) / geometry.lineHeight);

    uint64_t visible = uint64_t(result.visibleLines);
    result.topLine = lines.OffsetToLine(topOffset);
    // The top line is clamped so that the last page stays full. For example, with 100 lines, 30
    // visible and a top line of 90, the top becomes 70. With fewer lines than fit, the top is 0.
    if (result.lineCount < visible)
        result.topLine = 0;
    else if (result.topLine + visible > result.lineCount)
        result.topLine = result.lineCount - visible;

    // The largest useful horizontal position is the line width less the client width. When that is
    // below 1, the position becomes 0.
    int largestPos = geometry.lineWidth - input.client.x;
    result.horizontalPos = input.horizontalPos;
    if (result.horizontalPos >= largestPos)
        result.horizontalPos = largestPos < 1 ? 0 : largestPos;

    // When scroll bars take the room that all lines would need, showing every line lets
    // both bars go.
    if (input.client.y < input.window.y && geometry.lineWidth > input.client.x &&
        geometry.lineWidth <= input.window.x && visible < result.lineCount &&
        uint64_t(std::max(0, (input.window.y - rulerHeight) / geometry.lineHeight)) >=
            result.lineCount)
        result.visibleLines = int(result.lineCount);

    // Only as much width as a line needs is counted as visible.
    result.visibleWidth = std::min(input.client.x, geometry.lineWidth);
    return result;
}
