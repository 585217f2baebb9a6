// The number view's text without its window.
#pragma once

#include <cstdint>

#include <wx/string.h>

class HexDoc;

// The bytes at `offset` read in the document's byte order as signed and unsigned integers of
// 8, 16, 32 and 64 bits, as a 4-byte and an 8-byte float and as a base-16 mainframe float,
// one labelled line each ("s 8: ", "u 8: ", ... "IBM float: "). A width that does not fit
// before the document's end shows its label alone.
wxString FormatNumberLines(HexDoc& doc, uint64_t offset);
// The lines it gives, and the characters of its longest line.
constexpr int kNumberLines = 11;
constexpr int kNumberLineChars = 26;
