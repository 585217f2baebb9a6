// Where "Go to address" moves the cursor: the target offset for a typed value and an origin.
#pragma once

#include <cstdint>

#include <wx/string.h>

// The origins, in the order of the go-to dialog's radio items.
enum GotoOrigin {
    kGotoAbsolute = 0,  // an address in the source
    kGotoFromStart = 1, // an offset in the document
    kGotoForward = 2,   // forward from the cursor
    kGotoBackward = 3,  // backward from the cursor
    kGotoFromEnd = 4    // back from the end of the document
};

// What the target depends on.
struct GotoPlace {
    uint64_t cursor = 0;
    uint64_t size = 0;     // the document's size
    uint64_t docStart = 0; // where the document starts in its source
};

// The offset that `value` stands for from `origin`:
// - absolute: the address minus the document's start, 0 before the document, the size
//   beyond it;
// - from the start: the value itself;
// - forward: cursor + value modulo 2^64 (so a negative value typed with "-" moves back),
//   limited to the size;
// - backward: cursor - value, 0 when the value is larger;
// - from the end: size - value, 0 when the value is larger.
// False for an unknown origin and for an offset from the start that lies past the end: the
// cursor cannot stand there.
bool ComputeGotoOffset(uint64_t value, int origin, const GotoPlace& place, uint64_t& offset);

// The cursor offset as the address box shows it: "x" and lower-case hex digits, which reads
// back as the same number.
wxString FormatGotoCursor(uint64_t offset);
