// Clipboard data to the bytes a paste writes, as the paste mode says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "util/bytebuffer.h"

enum PasteMode {
    PasteAuto = 0,
    PasteRaw = 1,
    PasteLocale = 2,
    PasteUtf8 = 3,
    PasteUtf16 = 4,
    PasteUtf32 = 5,
    PasteEscaped = 6,
    PasteHex = 7,
};
// The paste-format dialog lists every mode, in this order.
constexpr int kPasteModeCount = 8;

// The kind of the clipboard data: 8-bit text in a code page, text as UTF-16 units
// (little-endian bytes), text as UTF-8 (how the desktop's clipboard carries text), or anything
// else (read as it is).
enum class ClipDataFormat { Text, UnicodeText, Utf8Text, Other };

// What the active pane is, as far as Auto cares.
enum class PastePane { HexByteColumn, CodePageText, Utf16Text, Other };

// What the view that takes the paste decides about it.
struct PasteTarget {
    PastePane pane = PastePane::Other;
    int codePage = 0;       // what 8-bit text and the Locale mode stand for (0: code page 0)
    bool bigEndian = false; // UTF-16 units come in the view's byte order
};

// Whether the data reads as hex digits and white space: walked in units (16-bit for
// UnicodeText, else bytes); a zero unit ends it with true, a unit above 127 or any other
// character gives false.
bool IsHexText(const uint8_t* data, size_t size, ClipDataFormat format);

// The mode Auto stands for: hex text in the hex byte column is hex, the text panes take their
// own encoding, and otherwise the data's kind decides.
int ResolveAutoMode(const uint8_t* data, size_t size, ClipDataFormat format, PastePane pane);

// The bytes of the data in `mode`. Raw gives the data as it is: the UTF-8 bytes of the
// desktop's text. Every other mode cuts text at its first zero unit and reads its characters
// (8-bit text in the target's code page). UTF-8, UTF-16 and UTF-32 give the text's code units,
// UTF-16 in the target's byte order and UTF-32 little-endian. An escaped text that cannot be
// decoded gives no bytes and a message in `error`.
ByteBuffer InterpretPaste(const uint8_t* data, size_t size, ClipDataFormat format, int mode,
                          const PasteTarget& target, wxString* error = nullptr);
