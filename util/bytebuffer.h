// Bytes that text is turned into (pasting, searching), and hex text to bytes and back.
//
// The "current multibyte encoding" of the conversions below is code page 0 of
// platform/codepage, never the locale: the locale's converter drops bytes >= 0x80.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

// A byte sequence of its own: copying a ByteBuffer copies its bytes.
class ByteBuffer {
public:
    ByteBuffer() = default;
    ByteBuffer(const void* bytes, size_t count);
    explicit ByteBuffer(std::vector<uint8_t> bytes);
    // The UTF-16 units of `text` as little-endian bytes, two per unit; a `byteCount` other
    // than 0 keeps that many of them (never more than there are).
    ByteBuffer(const wxString& text, size_t byteCount);
    // A wide literal would otherwise be taken for raw bytes.
    ByteBuffer(const wchar_t* text, size_t byteCount) = delete;
    void Assign(const wxString& text, size_t byteCount);

    const uint8_t* GetData() const { return m_bytes.data(); }
    size_t GetCount() const { return m_bytes.size(); }
    bool IsEmpty() const { return m_bytes.empty(); }
    const std::vector<uint8_t>& GetBytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// The text without its TAB, LF, CR and blank characters.
wxString RemoveWhitespace(const wxString& text);

// Each byte as two upper-case hex digits followed by a blank ("00 AB "); empty for no bytes.
wxString BytesToHex(const uint8_t* bytes, size_t count);

// Hex pairs: white space is removed first, then each pair of characters gives the value
// 16 x first + second, where a character that is no hex digit counts as 0. A single
// character left at the end is ignored.
//
// One character per pair (a text of fewer than two characters gives an empty text).
wxString HexStringToBytes(const wxString& text);
// Writes the pairs' bytes into `buffer`, at most `most` of them, and returns how many it
// wrote.
size_t HexToBytes(const wxString& text, uint8_t* buffer, size_t most);
// All the pairs' bytes.
ByteBuffer BytesFromHexText(const wxString& text);

// `count` bytes of 8-bit text as they are; a count of 0 means up to its terminating zero.
ByteBuffer LocaleBytesFromNarrow(const char* text, size_t count = 0);
// The text's UTF-16 units, two little-endian bytes each.
ByteBuffer Utf16BytesFromWide(const wxString& text);
// The text in code page 0, without a terminator. A character the code page cannot hold
// becomes "?"; `allMapped`, when given, says whether none did.
ByteBuffer LocaleBytesFromWide(const wxString& text, bool* allMapped = nullptr);
// 8-bit text of code page 0 as UTF-16 units, two little-endian bytes each; a count of 0
// means up to its terminating zero.
ByteBuffer Utf16BytesFromNarrow(const char* text, size_t count = 0);
