// The hex view's layout as a pure computation: the four panes from the font and the settings,
// and what the size handler decides for a client size: the line length that fits (when the
// settings ask for it), the address digits, the visible lines, the top line that keeps the
// byte at the top of the window, and the horizontal position.
#pragma once

#include <cstdint>

#include <wx/gdicmn.h>

#include "hexview/fontstate.h"
#include "models/displaypane.h"

class ViewSettings;

struct PaneGeometry {
    int lineHeight = 1;
    int rulerHeight = 0; // counts only when the ruler is shown
    int lineWidth = 0;
    int stickyWidth = 0;
};

// Rows of the ruler: one per digit of the largest column number in the address base.
int RulerRows(const ViewSettings& settings);

// Lays out panes 0 to 3 side by side and empties the rest.
PaneGeometry LayoutPanes(PaneArray& panes, const ViewSettings& settings, const FontGeometry& font,
                         int addressLength);

struct LayoutInput {
    wxSize client;        // the client area now
    wxSize window;        // the size the size event gives
    bool hasDocument = false;
    uint64_t docSize = 0;
    uint64_t docStart = 0; // in its source
    uint64_t topLine = 0;
    int horizontalPos = 0;
    int lineStartShift = 0;
    bool adjustAddressDigits = false; // the application setting
    FontGeometry font;
};

struct LayoutResult {
    PaneGeometry geometry;
    uint64_t lineCount = 1;
    int visibleLines = 1;
    uint64_t topLine = 0;
    int horizontalPos = 0;
    int lineStartShift = 0;
    uint64_t maxAddress = 0;
    int visibleWidth = 0;
};

// Adjusts iLineBytes (bAdjustLineBytes) and iAddressDigits in `settings` and lays out `panes`.
// The line-start shift comes back below the line length.
LayoutResult ComputeLayout(const LayoutInput& input, ViewSettings& settings, PaneArray& panes);
