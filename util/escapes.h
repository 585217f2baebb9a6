// Escaped text: the one-line form that history lists and string lists are stored in, and the
// C-style escapes of the "escaped string" paste.
#pragma once

#include <cstddef>
#include <cstdint>

#include <wx/string.h>

#include "util/bytebuffer.h"

// The text in one line, per UTF-16 unit: 8, 9, 10, 13 and backslash give \b \t \n \r and two
// backslashes; 32 to 126 are copied; any other unit below 256 gives "\x" and two upper-case
// hex digits, and a unit of 256 or more "\U" and four (so a character above 0xFFFF gives two
// of them). The result holds no TAB, CR or LF.
wxString EscapeString(const wxString& text);

// The text that an escaped form stands for: TAB, CR and LF are dropped; \t \n \r \\ \b,
// \x with two characters and \U with four hex digits are decoded (surrogate pairs joined);
// a backslash before anything else is kept as it is. Every text EscapeString writes comes
// back unchanged.
wxString UnescapeString(const wxString& text);

// Decodes C-style escapes: line continuation, \\ \' \", \a \b \f \n \r \t \v, octal of up to
// three digits, \x with exactly two hex digits; any other escaped character keeps its
// backslash. Returns false with `message` set when the text cannot be decoded.
//
// 8-bit text: each byte is a character of that value; \N \U \u stay as they are.
bool DecodeEscapes(const uint8_t* units, size_t count, wxString& decoded, wxString& message);
// Wide text: characters are taken whole; \N \U \u fail.
bool DecodeEscapes(const wxString& text, wxString& decoded, wxString& message);

// The bytes that an escaped text stands for, one per decoded character. A character above
// 255 fails with a message naming it rather than giving some other byte.
bool DecodeEscapedBytes(const uint8_t* units, size_t count, ByteBuffer& bytes, wxString& message);
bool DecodeEscapedBytes(const wxString& text, ByteBuffer& bytes, wxString& message);
