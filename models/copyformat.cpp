/*
 * Renders a document range as clipboard bytes in one of several text formats. Render reads the
 * range, and RenderBytes settles the record through ApplyLimits before handing the bytes to one
 * helper per format and appending the terminator. RenderingToText reads a rendering back as a
 * wxString. ApplyLimits rewrites the record's length, word size and utf16 flag, so callers see the
 * record as it was rendered.
 */
#include "models/copyformat.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "document/hexdoc.h"
#include "models/panecells.h"
#include "platform/codepage.h"
#include "util/numformat.h"

namespace {

// Builds the value most significant byte first, so big-endian takes the bytes in order and
// little-endian from the last: bytes 01 02 give 0x0102 big-endian, 0x0201 little-endian.
uint64_t ReadWord(const uint8_t* bytes, int wordSize, bool bigEndian)
{
    uint64_t value = 0;
    for (int i = 0; i < wordSize; ++i) {
        int k = bigEndian ? i : wordSize - 1 - i;
        value = value << 8 | bytes[k];
    }
    return value;
}

void RenderIntegers(const CopyFormat& f, const uint8_t* bytes, std::string& out)
{
    // Each number is appended as exactly `digits` characters, the width of the largest word, so
    // all numbers share one width.
    int digits = DigitsPerWord(f.wordSize, f.base);
    uint64_t words = f.length / uint64_t(f.wordSize);
    out.reserve(size_t(words) * size_t(digits + 2) + 1);
    // 64 characters hold the longest number, an 8-byte word in base 2.
    char number[64];
    for (uint64_t k = 0; k < words; ++k) {
        uint64_t value = ReadWord(bytes + k * uint64_t(f.wordSize), f.wordSize, f.byteOrder != 0);
        FormatDigits64A(value, number, unsigned(f.base), digits);
        out.append(number, size_t(digits));
        bool lineFull = f.wordsPerLine > 0 && (k + 1) % uint64_t(f.wordsPerLine) == 0;
        // A line break follows each full line and the last word; a blank follows each other word.
        out.append(k + 1 == words || lineFull ? "\r\n" : " ");
    }
}

// After each word but the last, ", " or, once a line holds `wordsPerLine` words, "," and a
// line break; `indent` begins each new line.
void AppendWordSeparator(const CopyFormat& f, uint64_t k, uint64_t words, const char* indent,
                         std::string& out)
{
    if (k + 1 == words)
        return;
    if (f.wordsPerLine > 0 && (k + 1) % uint64_t(f.wordsPerLine) == 0) {
        out += ",\r\n";
        out += indent;
    } else {
        out += ", ";
    }
}

void RenderCCode(const CopyFormat& f, const uint8_t* bytes, std::string& out)
{
    // Indexed by word size minus one; the null entries are sizes that ApplyLimits refuses for C
    // code.
    static const char* const kTypes[] = {"unsigned char", "uint16_t", nullptr, "uint32_t",
                                         nullptr,         nullptr,    nullptr, "uint64_t"};
    const uint64_t words = f.length / uint64_t(f.wordSize);
    // Without a whole word no array is written, and the rendering is the terminator alone.
    if (words == 0)
        return;
    // Two hex digits per byte give each value its full width, as 0x and four digits for a 2-byte
    // word.
    const int digits = 2 * f.wordSize;
    out.reserve(size_t(words) * size_t(digits + 4) + 64);
    out += kTypes[f.wordSize - 1];
    out += " data[" + std::to_string(words) + "] = {\r\n    ";
    char number[16];
    for (uint64_t k = 0; k < words; ++k) {
        uint64_t value = ReadWord(bytes + k * uint64_t(f.wordSize), f.wordSize, f.byteOrder != 0);
        FormatDigits64A(value, number, 16, digits);
        out += "0x";
        out.append(number, size_t(digits));
        AppendWordSeparator(f, k, words, "    ", out);
    }
    out += "\r\n};\r\n";
}

// The shortest text that reads back as the same float or double; "nan", "inf", "-inf" for
// the values without digits.
void RenderFloats(const CopyFormat& f, const uint8_t* bytes, std::string& out)
{
    const uint64_t words = f.length / uint64_t(f.wordSize);
    char number[64];
    for (uint64_t k = 0; k < words; ++k) {
        // The word's bits are copied into the floating type, not converted; a 4-byte word's value
        // fits its low 32 bits.
        uint64_t bits = ReadWord(bytes + k * uint64_t(f.wordSize), f.wordSize, f.byteOrder != 0);
        std::to_chars_result result;
        if (f.wordSize == 4) {
            float value;
            const uint32_t single = uint32_t(bits);
            std::memcpy(&value, &single, sizeof value);
            result = std::to_chars(number, number + sizeof number, value);
        } else {
            double value;
            std::memcpy(&value, &bits, sizeof value);
            result = std::to_chars(number, number + sizeof number, value);
        }
        out.append(number, result.ptr);
        bool lineFull = f.wordsPerLine > 0 && (k + 1) % uint64_t(f.wordsPerLine) == 0;
        out.append(k + 1 == words || lineFull ? "\r\n" : " ");
    }
}

// The units of the range's whole cells in the UTF-16 pane, as little-endian bytes whichever
// byte order the view reads them in.
void RenderUtf16Cells(const CopyFormat& f, const uint8_t* bytes, std::string& out)
{
    const bool bigEndian = f.byteOrder != 0;
    out.reserve(size_t(f.length));
    // PaneCells gives the offsets of the cells whole within the range, as the pane lays them out
    // over the view's lines; each cell's two bytes sit at its distance from the range start.
    PaneCells(f.lineBytes, f.lineStartShift, 2).ForEachCell(f.start, f.start + f.length,
                                                            [&](uint64_t cell) {
        const uint8_t* unit = bytes + (cell - f.start);
        out += char(unit[bigEndian ? 1 : 0]);
        out += char(unit[bigEndian ? 0 : 1]);
    });
}

void RenderEscaped(const uint8_t* bytes, uint64_t count, std::string& out)
{
    static const char kHex[] = "0123456789ABCDEF";
    // Byte 10, for instance, becomes \n.
    static const char kControls[] = "abtnvfr"; // 7 to 13
    for (uint64_t i = 0; i < count; ++i) {
        uint8_t b = bytes[i];
        if (b >= 7 && b <= 13) {
            out += '\\';
            out += kControls[b - 7];
        } else if (b == '"' || b == '\'' || b == '\\') {
            out += '\\';
            out += char(b);
        } else if (b >= 32 && b <= 126) {
            out += char(b);
        } else {
            // Other bytes become \x and two uppercase hex digits: 0 gives \x00, 255 gives \xFF.
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
}

} // namespace

wxString EmptyRenderingReason(const CopyFormat& format)
{
    switch (format.format) {
    case CopyFormat::Integers:
    case CopyFormat::Floats:
    case CopyFormat::CCode:
        // ApplyLimits rounds the length down to whole words, which can leave none.
        return wxString::Format("The selection holds no whole word of %d bytes.",
                                int(format.wordSize));
    case CopyFormat::RawString:
        return "The selection holds no whole UTF-16 unit.";
    case CopyFormat::EscapedString:
        // Reached only with utf16 set, where RenderBytes adds nothing but the terminator.
        return "An escaped string is made as 8-bit text only.";
    default:
        return "The selection gives no text in this format.";
    }
}

bool IsWordSizeOf(int32_t format, int wordSize)
{
    if (format == CopyFormat::Floats)
        return wordSize == 4 || wordSize == 8;
    if (format == CopyFormat::CCode)
        return wordSize == 1 || wordSize == 2 || wordSize == 4 || wordSize == 8;
    return wordSize >= 1 && wordSize <= 8;
}

int DigitsPerWord(int wordSize, int base)
{
    // A word of 8 bytes takes all 64 bits, as shifting by 64 is undefined. One byte gives 255: 3
    // digits in base 10, 2 in base 16.
    uint64_t largest = wordSize >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * wordSize)) - 1;
    return CountDigits(largest, base);
}

bool CopyFormat::ApplyLimits()
{
    // The cap keeps the length within the 32-bit count that Render passes to the document read.
    length = std::min(length, kMaxRenderLength);
    if (format == Integers) {
        // Bases above 16 have no digits here; a base below 2 or no word size has no numbers.
        if (base < 2 || base > 16 || wordSize < 1 || wordSize > 8)
            return false;
        // 10 bytes of 4-byte words, for instance, become 8.
        length -= length % uint64_t(wordSize);
    } else if (format == CCode || format == Floats) {
        // Without a word size, C code is a byte array and floats are singles.
        if (wordSize == 0)
            wordSize = format == CCode ? 1 : 4;
        if (!IsWordSizeOf(format, wordSize))
            return false;
        // Numbers of C code and floats are 8-bit text whatever the record asked.
        utf16 = false;
        length -= length % uint64_t(wordSize);
    } else if (format == AsShownOnScreen) {
        if (shownText.empty())
            return false;
        // The shown text is always rendered as UTF-16.
        utf16 = true;
    }
    return true;
}

bool CopyFormat::ReadsBytes() const
{
    // AsShownOnScreen, SameAsCurrentPane and UTF-16 escaped strings read nothing, so Render skips
    // the document read for them.
    return format == RawString || format == Integers || format == Floats || format == CCode ||
           (format == EscapedString && !utf16);
}

bool CopyFormat::RenderBytes(const uint8_t* bytes, size_t count, std::string& rendering)
{
    // Cleared first, so a failed call leaves no earlier text behind.
    rendering.clear();
    if (!ApplyLimits())
        return false;
    // Bytes must cover the limited length, or the helpers would read past them.
    if (ReadsBytes() && count < length)
        return false;
    switch (format) {
    case RawString:
        if (utf16)
            RenderUtf16Cells(*this, bytes, rendering);
        else
            rendering.assign(reinterpret_cast<const char*>(bytes), size_t(length));
        break;
    case Integers:
        RenderIntegers(*this, bytes, rendering);
        break;
    case Floats:
        RenderFloats(*this, bytes, rendering);
        break;
    case CCode:
        RenderCCode(*this, bytes, rendering);
        break;
    case EscapedString:
        if (!utf16)
            RenderEscaped(bytes, length, rendering);
        break;
    case AsShownOnScreen:
        rendering = EncodeUtf16(shownText, false);
        break;
    default: // formats without a text rendering give an empty text
        break;
    }
    // Every successful rendering ends in its terminator, even an empty one: one zero byte, or two
    // for UTF-16.
    rendering.append(utf16 ? 2 : 1, '\0');
    return true;
}

bool CopyFormat::Render(uint8_t* buffer, uint64_t& size)
{
    if (!document || !ApplyLimits())
        return false;
    // Nothing is kept between the size pass and the copy pass; each reads and renders again, so
    // both need the same document and record to agree.
    std::vector<uint8_t> bytes(ReadsBytes() ? size_t(length) : 0);
    if (!bytes.empty() && !document->Read(start, uint32_t(length), bytes.data()))
        return false;
    std::string rendering;
    if (!RenderBytes(bytes.data(), bytes.size(), rendering))
        return false;
    if (!buffer) {
        // The size pass reports the whole rendering, terminator included.
        size = rendering.size();
        return true;
    }
    // A buffer too small fails with nothing written and `size` unchanged.
    if (rendering.size() > size)
        return false;
    std::memcpy(buffer, rendering.data(), rendering.size());
    size = rendering.size();
    return true;
}

wxString RenderingToText(const CopyFormat& format, const std::string& rendering)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(rendering.data());
    const size_t unit = format.utf16 ? 2 : 1;
    // An odd last byte of UTF-16 text is no unit and is dropped.
    size_t end = rendering.size() - rendering.size() % unit;
    // Only one terminator goes: UTF-16 "A" is 41 00 00 00, whose last unit is removed, leaving 41
    // 00. For 8-bit text both tests read the same byte.
    if (end >= unit && bytes[end - unit] == 0 && bytes[end - 1] == 0)
        end -= unit; // the terminator
    wxString text = format.utf16 ? DecodeUtf16(bytes, end, false)
                                 : DecodeBytes(format.codePage, bytes, end);
    // Only a zero byte or unit decodes to a zero character.
    for (wxUniCharRef ch : text)
        if (ch == 0)
            ch = format.zeroChar;
    return text;
}
