/*
 * Turns clipboard data into the bytes a paste writes. InterpretPaste resolves the automatic mode
 * from the pane and the data, and passes raw data through unchanged. Otherwise it cuts the text at
 * its first zero unit, decodes it to characters per clipboard format, and encodes it again per
 * mode. Where format and mode match, the original bytes are kept instead of round-tripped:
 * code-page text for locale mode and UTF-16 units for UTF-16 mode. Only escaped mode reports an
 * error message.
 */
#include "models/pasteinterpret.h"

#include <string>

#include "platform/codepage.h"
#include "util/escapes.h"

namespace {

bool IsAsciiSpace(unsigned unit)
{
    return unit == ' ' || unit == '\t' || unit == '\n' || unit == '\r' || unit == '\v' ||
           unit == '\f';
}

bool IsAsciiHexDigit(unsigned unit)
{
    return (unit >= '0' && unit <= '9') || (unit >= 'A' && unit <= 'F') ||
           (unit >= 'a' && unit <= 'f');
}

unsigned UnitAt(const uint8_t* data, size_t i, ClipDataFormat format)
{
    // UTF-16 clipboard units are read low byte first. Callers keep `i` below UnitCount, so both
    // bytes exist.
    return format == ClipDataFormat::UnicodeText ? unsigned(data[2 * i] | data[2 * i + 1] << 8)
                                                 : data[i];
}

size_t UnitCount(size_t size, ClipDataFormat format)
{
    // An odd trailing byte of UTF-16 data is not counted as a unit.
    return format == ClipDataFormat::UnicodeText ? size / 2 : size;
}

// The bytes of the text before its first zero unit. Clipboard texts here come with their
// exact length, so nothing else is dropped.
size_t TextByteLength(const uint8_t* data, size_t size, ClipDataFormat format)
{
    if (format == ClipDataFormat::Other)
        return size;
    // The result is in bytes, not units: for UTF-16, a zero at unit 3 gives 6.
    size_t units = UnitCount(size, format);
    for (size_t i = 0; i < units; ++i)
        if (UnitAt(data, i, format) == 0)
            return format == ClipDataFormat::UnicodeText ? 2 * i : i;
    return format == ClipDataFormat::UnicodeText ? 2 * units : units;
}

wxString TextFromUnits(const uint8_t* data, size_t size)
{
    return DecodeUtf16(data, size, false);
}

// The characters of the text: 8-bit text in the code page, UTF-8 text as UTF-8 (an invalid
// byte gives the replacement character), anything else as UTF-16 units.
wxString TextOf(const uint8_t* data, size_t size, ClipDataFormat format, int codePage)
{
    if (format == ClipDataFormat::Text)
        return DecodeBytes(codePage, data, size);
    if (format == ClipDataFormat::Utf8Text)
        return DecodeBytes(kUtf8CodePage, data, size);
    return TextFromUnits(data, size);
}

// Little-endian units in the other byte order when asked for.
ByteBuffer UnitsInOrder(const uint8_t* data, size_t size, bool bigEndian)
{
    // The mask drops an odd trailing byte, and swapping each pair turns little-endian units into
    // big-endian ones.
    std::vector<uint8_t> bytes(data, data + (size & ~size_t(1)));
    if (bigEndian)
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            std::swap(bytes[i], bytes[i + 1]);
    return ByteBuffer(std::move(bytes));
}

ByteBuffer Utf32Bytes(const wxString& text)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(text.length() * 4);
    for (wxUniChar c : text) {
        uint32_t value = c.GetValue();
        // Each character becomes four bytes, least significant first: U+00E9 gives E9 00 00 00.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(value >> shift));
    }
    return ByteBuffer(std::move(bytes));
}

ByteBuffer Utf8Bytes(const wxString& text)
{
    // The buffer's length leaves out its terminator, so no zero byte is pasted.
    wxScopedCharBuffer utf8 = text.utf8_str();
    return ByteBuffer(utf8.data(), utf8.length());
}

ByteBuffer FromString(const std::string& bytes)
{
    return ByteBuffer(bytes.data(), bytes.size());
}

} // namespace

bool IsHexText(const uint8_t* data, size_t size, ClipDataFormat format)
{
    size_t units = UnitCount(size, format);
    for (size_t i = 0; i < units; ++i) {
        unsigned unit = UnitAt(data, i, format);
        // A zero unit ends the text, so nothing after it is checked.
        if (unit == 0)
            return true;
        // A unit above 127 fails at once; only ASCII hex digits and whitespace pass.
        if (unit > 127 || !(IsAsciiHexDigit(unit) || IsAsciiSpace(unit)))
            return false;
    }
    return true;
}

int ResolveAutoMode(const uint8_t* data, size_t size, ClipDataFormat format, PastePane pane)
{
    // Hex text is read as hex only for the hex byte column. Otherwise a text pane decides, and for
    // any other pane the clipboard format does.
    if (pane == PastePane::HexByteColumn && IsHexText(data, size, format))
        return PasteHex;
    if (pane == PastePane::CodePageText)
        return PasteLocale;
    if (pane == PastePane::Utf16Text)
        return PasteUtf16;
    switch (format) {
    case ClipDataFormat::Text:
        return PasteLocale;
    case ClipDataFormat::UnicodeText:
    case ClipDataFormat::Utf8Text:
        return PasteUtf16;
    default:
        return PasteRaw;
    }
}

ByteBuffer InterpretPaste(const uint8_t* data, size_t size, ClipDataFormat format, int mode,
                          const PasteTarget& target, wxString* error)
{
    if (error)
        error->clear();
    // A null pointer counts as empty data, so the reads below stay within bounds.
    if (!data)
        size = 0;
    if (mode == PasteAuto)
        mode = ResolveAutoMode(data, size, format, target.pane);
    // Raw mode copies the data as given, whatever its format.
    if (mode == PasteRaw)
        return ByteBuffer(data, size);
    // Data that is no text is read as UTF-16 units by the escapes alone.
    if (format == ClipDataFormat::Other && mode != PasteEscaped)
        return ByteBuffer();

    // From here on, every mode sees the text only up to its first zero unit.
    size = TextByteLength(data, size, format);
    const wxString text = TextOf(data, size, format, target.codePage);
    switch (mode) {
    case PasteLocale:
        return format == ClipDataFormat::Text ? ByteBuffer(data, size)
                                              : FromString(EncodeText(target.codePage, text));
    case PasteUtf16:
        return format == ClipDataFormat::UnicodeText
                   ? UnitsInOrder(data, size, target.bigEndian)
                   : FromString(EncodeUtf16(text, target.bigEndian));
    case PasteUtf8:
        return Utf8Bytes(text);
    case PasteUtf32:
        return Utf32Bytes(text);
    case PasteHex:
        return BytesFromHexText(text);
    case PasteEscaped: {
        ByteBuffer bytes;
        wxString message;
        // 8-bit text goes to the byte form of the escape decoder; every other format goes as
        // decoded characters.
        bool ok = format == ClipDataFormat::Text ? DecodeEscapedBytes(data, size, bytes, message)
                                                 : DecodeEscapedBytes(text, bytes, message);
        // On failure the decoder's message goes to `error` when one is given, and nothing is
        // pasted.
        if (!ok) {
            if (error)
                *error = message;
            return ByteBuffer();
        }
        return bytes;
    }
    default:
        return ByteBuffer();
    }
}
