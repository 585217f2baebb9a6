// The region list without its window: the access text of a page protection, the order of
// its rows and how it answers a change of a hex view.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>

class HexDoc;

// "read/write", "read only", ... when exactly one of the low eight bits is set, followed by
// ", guard", ", no cache" and ", write combined" for those bits; "???" for anything else.
wxString ProtectionText(int32_t protection);

// The columns of the list, which are also its sort keys.
enum RegionColumn { kColumnItem, kColumnOffset, kColumnSize, kColumnAccess, kRegionColumns };

// Negative, 0 or positive as `a` sorts before, with or after `b` in `column` ascending: the
// titles by character codes, the start offsets (at an equal start the longer region first),
// the lengths, the protections.
int CompareRegions(const HexDoc& a, const HexDoc& b, int column);
// Sorts by `column`, ascending for a positive `direction`, descending for a negative one;
// rows that compare equal keep their order.
void SortRegions(std::vector<HexDoc*>& rows, int column, int direction);

// Refresh: the rows stand, but a document's size changed, so the sizes are drawn again.
enum class RegionListUpdate { None, Reselect, Refresh, Rebuild };
// What the list does when `notifying` (none for no view) reports `flags` (ChangeFlags, -1
// for all), while it follows `followed` and its rows hold (or lack) that view's current
// document:
// - nothing while the list itself switches the view's document (`busy`);
// - for the followed view, a switch of document (64, flags other than -1) selects its row,
//   or rebuilds when the rows lack it (the view took another source); a change of the
//   document's size (4) refreshes; nothing otherwise;
// - for another view or none, a rebuild when every flag of 0x7F is set, else nothing.
RegionListUpdate DecideRegionListUpdate(const void* followed, const void* notifying, int flags,
                                        bool busy, bool rowsHoldCurrent);
