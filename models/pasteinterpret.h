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

// The kind of the clipboard data: 8-bit text, text as UTF-16 units (little-endian bytes),
// or anything else (read as it is).
enum class ClipDataFormat { Text, UnicodeText, Other };

// What the active pane is, as far as Auto cares.
enum class PastePane { HexByteColumn, CodePageText, Utf16Text, Other };

// Whether the data reads as hex digits and white space: walked in units (16-bit for
// UnicodeText, else bytes); a zero unit ends it with true, a unit above 127 or any other
// character gives false.
bool IsHexText(const uint8_t* data, size_t size, ClipDataFormat format);

// The mode Auto stands for: hex text in the hex byte column is hex, the text panes take their
// own encoding, and otherwise the data's kind decides.
int ResolveAutoMode(const uint8_t* data, size_t size, ClipDataFormat format, PastePane pane);

// The bytes of the data in `mode`. Text is cut at its first zero unit (every mode but Raw);
// 8-bit text stands for characters in `codePage` (0: code page 0). UTF-8, UTF-16 and UTF-32
// give the text's code units, UTF-16 and UTF-32 little-endian. An escaped text that cannot be
// decoded gives no bytes and a message in `error`.
ByteBuffer InterpretPaste(const uint8_t* data, size_t size, ClipDataFormat format, int mode,
                          PastePane pane, int codePage, wxString* error = nullptr);
