/*
 * Turns text into bytes and back: hex pairs, UTF-16 units and code page 0 text all end up in a
 * ByteBuffer, which owns its vector of bytes. The three hex readers share ForEachHexPair and
 * differ only in where each byte goes. The narrow readers share NarrowLength, which gives a zero
 * count its meaning of "up to the terminating zero".
 */
#include "util/bytebuffer.h"

#include <cstring>

#include "platform/codepage.h"
#include "util/numformat.h"

namespace {

std::vector<uint8_t> ToVector(const std::string& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The digit value of a character; one that is no byte value is no digit.
unsigned DigitValue(wxUniChar c)
{
    return c.GetValue() < 256 ? HexDigitValues[c.GetValue()] : 0;
}

// Calls `emit` with the byte of each hex pair of `text` (white space removed first) and
// returns the number of pairs.
template <typename Emit>
size_t ForEachHexPair(const wxString& text, Emit emit)
{
    // White space goes first, so "4 1 4" becomes "414": one pair gives 0x41, and the odd '4' left
    // over is dropped by the integer division.
    const wxString digits = RemoveWhitespace(text);
    const size_t pairs = digits.length() / 2;
    for (size_t i = 0; i < pairs; ++i)
        emit(static_cast<uint8_t>(DigitValue(digits[2 * i]) * 16 + DigitValue(digits[2 * i + 1])));
    return pairs;
}

size_t NarrowLength(const char* text, size_t count)
{
    // A null pointer keeps its count, so a null text with count 0 gives length 0 and never reaches
    // strlen.
    return count != 0 || !text ? count : std::strlen(text);
}

}  // namespace

ByteBuffer::ByteBuffer(const void* bytes, size_t count)
{
    // A null pointer or a zero count leaves the buffer empty.
    if (bytes && count)
        m_bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + count);
}

ByteBuffer::ByteBuffer(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

ByteBuffer::ByteBuffer(const wxString& text, size_t byteCount)
{
    Assign(text, byteCount);
}

void ByteBuffer::Assign(const wxString& text, size_t byteCount)
{
    m_bytes = ToVector(EncodeUtf16(text, false));
    // A two-character text gives four bytes; a byteCount of 3 keeps three of them, while 0 or 10
    // keeps all four.
    if (byteCount != 0 && byteCount < m_bytes.size())
        m_bytes.resize(byteCount);
}

wxString RemoveWhitespace(const wxString& text)
{
    wxString kept;
    kept.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        if (c != '\t' && c != '\n' && c != '\r' && c != ' ')
            kept += c;
    }
    return kept;
}

wxString BytesToHex(const uint8_t* bytes, size_t count)
{
    static const char kDigits[] = "0123456789ABCDEF";
    wxString hex;
    hex.reserve(count * 3);
    for (size_t i = 0; i < count; ++i) {
        // The bytes {0x00, 0xAB} give "00 AB ", with the trailing blank included.
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0xF];
        hex += ' ';
    }
    return hex;
}

wxString HexStringToBytes(const wxString& text)
{
    wxString chars;
    ForEachHexPair(text, [&chars](uint8_t byte) { chars += static_cast<wchar_t>(byte); });
    return chars;
}

size_t HexToBytes(const wxString& text, uint8_t* buffer, size_t most)
{
    size_t written = 0;
    // Pairs past `most` are still read but not stored, so the returned count never exceeds `most`.
    ForEachHexPair(text, [&](uint8_t byte) {
        if (written < most)
            buffer[written++] = byte;
    });
    return written;
}

ByteBuffer BytesFromHexText(const wxString& text)
{
    std::vector<uint8_t> bytes;
    ForEachHexPair(text, [&bytes](uint8_t byte) { bytes.push_back(byte); });
    return ByteBuffer(std::move(bytes));
}

ByteBuffer LocaleBytesFromNarrow(const char* text, size_t count)
{
    return ByteBuffer(text, NarrowLength(text, count));
}

ByteBuffer Utf16BytesFromWide(const wxString& text)
{
    return ByteBuffer(text, 0);
}

ByteBuffer LocaleBytesFromWide(const wxString& text, bool* allMapped)
{
    return ByteBuffer(ToVector(EncodeText(0, text, allMapped)));
}

ByteBuffer Utf16BytesFromNarrow(const char* text, size_t count)
{
    const size_t length = NarrowLength(text, count);
    // Empty input returns here, before any decoding.
    if (length == 0)
        return ByteBuffer();
    // Decodes from code page 0 to text, and then the wxString constructor writes that text's
    // UTF-16 units.
    return ByteBuffer(DecodeBytes(0, reinterpret_cast<const uint8_t*>(text), length), 0);
}
