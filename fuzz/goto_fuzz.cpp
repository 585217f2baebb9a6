// The go-to dialog's text: read as a number and turned into a cursor offset from an origin.
// Layout: the origin (one byte), the cursor, the document's size and its start in the source
// (8 bytes each), then the typed text.
#include "document/hexdoc.h"
#include "support.h"
#include "models/gotologic.h"
#include "util/numformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int origin = int(TakeLE(data, size, 1) % 7);
    GotoPlace place;
    place.cursor = TakeLE(data, size, 8);
    place.size = TakeLE(data, size, 8) & HexDoc::kMaxSize;
    place.docStart = TakeLE(data, size, 8);
    place.cursor %= place.size + 1;
    const wxString text = FuzzText(data, size);

    uint64_t value = 0;
    if (!ParseUInt64(text, value))
        return 0;
    uint64_t offset = 0;
    const bool ok = ComputeGotoOffset(value, origin, place, offset);
    FUZZ_CHECK(ok == (origin <= kGotoFromEnd && (origin != kGotoFromStart || value <= place.size)));
    if (!ok)
        return 0;
    FUZZ_CHECK(offset <= place.size);
    if (origin == kGotoBackward)
        FUZZ_CHECK(offset <= place.cursor);
    uint64_t back = 0;
    FUZZ_CHECK(ParseUInt64(FormatGotoCursor(offset), back) && back == offset);
    return 0;
}
