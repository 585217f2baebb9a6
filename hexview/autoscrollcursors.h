// The pointer shapes and the origin marker of the middle-button autoscroll, drawn in code so
// the program carries them without image files.
#pragma once

#include <wx/colour.h>
#include <wx/cursor.h>
#include <wx/image.h>

#include "util/scrollmath.h"

// Side of a pointer image; its hot spot is the centre.
constexpr int kAutoScrollCursorSize = 32;
// Side of the round origin marker.
constexpr int kAutoScrollMarkerSize = 31;

// The image of one pointer shape: black arrows outlined in white around a centre dot, the
// rest transparent.
wxImage MakeAutoScrollCursorImage(ScrollMath::AutoScrollCursor shape);
// The pointer for a shape, made on first use and kept for the life of the program.
const wxCursor& GetAutoScrollCursor(ScrollMath::AutoScrollCursor shape);
// The origin marker: a disc showing the directions that `neutral` (one of the three neutral
// shapes) allows, on `background` outside the disc.
wxImage MakeAutoScrollMarkerImage(ScrollMath::AutoScrollCursor neutral,
                                  const wxColour& background);
