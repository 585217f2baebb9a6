// The view's search over its document or every region of its source.
#pragma once

#include <cstdint>

class HexWnd;

// Searches for the pattern by the search flags (SearchFlags) and selects the match in `view`,
// showing the region it lies in; says why when there is none, except after the user stopped
// the search.
bool FindInView(HexWnd& view, const uint8_t* pattern, uint32_t length, int flags);
