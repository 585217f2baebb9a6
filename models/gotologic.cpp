/*
 * Maps a typed go-to value and its origin to a document offset, clamping or refusing per origin,
 * and formats a cursor for the address box.
 */
#include "models/gotologic.h"

#include <cinttypes>

bool ComputeGotoOffset(uint64_t value, int origin, const GotoPlace& place, uint64_t& offset)
{
    switch (origin) {
    case kGotoAbsolute:
        // Comparing before subtracting keeps the difference from wrapping. For example, with
        // docStart 0x100, size 0x50 and value 0x180, the difference 0x80 exceeds the size, so the
        // offset is 0x50.
        if (value < place.docStart)
            offset = 0;
        else if (value - place.docStart > place.size)
            offset = place.size;
        else
            offset = value - place.docStart;
        return true;
    case kGotoFromStart:
        if (value > place.size)
            return false;
        offset = value;
        return true;
    case kGotoForward: {
        // This sum may wrap, which is how a typed negative value moves back.
        uint64_t sum = place.cursor + value;
        offset = sum > place.size ? place.size : sum;
        return true;
    }
    case kGotoBackward:
        offset = value > place.cursor ? 0 : place.cursor - value;
        return true;
    case kGotoFromEnd:
        offset = value > place.size ? 0 : place.size - value;
        return true;
    default:
        return false;
    }
}

wxString FormatGotoCursor(uint64_t offset)
{
    return wxString::Format("x%" PRIx64, offset);
}
