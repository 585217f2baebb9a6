// The find dialog's two views of one search pattern: the hex box holds the pattern's bytes,
// the text box shows them as text, either through the view's code page or as UTF-16 units.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>

// How the view turns bytes into text.
struct FindTextCodec {
    int codePage = 0;       // a code page of platform/codepage
    bool bigEndian = false; // the byte order of UTF-16 units
};

// The bytes that the text stands for: its UTF-16 units in the codec's byte order when
// `unicode`, else every byte the code page gives it (a character the code page lacks gives
// "?").
std::vector<uint8_t> FindTextToBytes(const wxString& text, bool unicode, const FindTextCodec& codec);

// The text shown for the bytes: UTF-16 units when `unicode` (an odd last byte is no unit),
// else the code page's characters. NUL characters show as blanks, as a text box cannot hold
// them.
wxString FindBytesToText(const std::vector<uint8_t>& bytes, bool unicode, const FindTextCodec& codec);

// The bytes of the hex box's text while it is being typed: white space is dropped, each pair
// of characters gives a byte and a single character left at the end is ignored.
std::vector<uint8_t> HexBoxBytes(const wxString& hexText);

// The pattern that the hex box's text stands for. False when, after white space is dropped,
// anything but hex digits remains or the digits do not pair up: then nothing is to be
// searched.
bool ParseFindHex(const wxString& hexText, std::vector<uint8_t>& pattern);
