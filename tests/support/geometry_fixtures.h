// Made-up font figures for tests of the pane layout and the view geometry, so that they need
// no font.
#pragma once

#include "hexview/fontstate.h"

inline FontGeometry SmallTestFont()
{
    FontGeometry font;
    font.charHeight = 12;
    font.digitWidth = 7;
    font.textCellWidth = 8;
    font.allCharWidth = 9;
    font.fixedPitch = true;
    return font;
}
