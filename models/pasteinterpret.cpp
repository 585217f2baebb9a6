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
    return format == ClipDataFormat::UnicodeText ? unsigned(data[2 * i] | data[2 * i + 1] << 8)
                                                 : data[i];
}

size_t UnitCount(size_t size, ClipDataFormat format)
{
    return format == ClipDataFormat::UnicodeText ? size / 2 : size;
}

// The bytes of the text before its first zero unit. Clipboard texts here come with their
// exact length, so nothing else is dropped.
size_t TextByteLength(const uint8_t* data, size_t size, ClipDataFormat format)
{
    if (format == ClipDataFormat::Other)
        return size;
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

// The characters of the text: 8-bit text in the code page, anything else as UTF-16 units.
wxString TextOf(const uint8_t* data, size_t size, ClipDataFormat format, int codePage)
{
    if (format == ClipDataFormat::Text)
        return DecodeBytes(codePage, data, size);
    return TextFromUnits(data, size);
}

ByteBuffer Utf32Bytes(const wxString& text)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(text.length() * 4);
    for (wxUniChar c : text) {
        uint32_t value = c.GetValue();
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(value >> shift));
    }
    return ByteBuffer(std::move(bytes));
}

ByteBuffer Utf8Bytes(const wxString& text)
{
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
        if (unit == 0)
            return true;
        if (unit > 127 || !(IsAsciiHexDigit(unit) || IsAsciiSpace(unit)))
            return false;
    }
    return true;
}

int ResolveAutoMode(const uint8_t* data, size_t size, ClipDataFormat format, PastePane pane)
{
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
        return PasteUtf16;
    default:
        return PasteRaw;
    }
}

ByteBuffer InterpretPaste(const uint8_t* data, size_t size, ClipDataFormat format, int mode,
                          PastePane pane, int codePage, wxString* error)
{
    if (error)
        error->clear();
    if (!data)
        size = 0;
    if (mode == PasteAuto)
        mode = ResolveAutoMode(data, size, format, pane);
    if (mode == PasteRaw)
        return ByteBuffer(data, size);

    size = TextByteLength(data, size, format);
    bool text8 = format == ClipDataFormat::Text;
    bool isText = format != ClipDataFormat::Other;
    switch (mode) {
    case PasteLocale:
        if (!isText)
            return ByteBuffer();
        return text8 ? ByteBuffer(data, size)
                     : FromString(EncodeText(codePage, TextFromUnits(data, size)));
    case PasteUtf16:
        if (!isText)
            return ByteBuffer();
        return text8 ? FromString(EncodeUtf16(DecodeBytes(codePage, data, size), false))
                     : ByteBuffer(data, size & ~size_t(1));
    case PasteUtf8:
        return isText ? Utf8Bytes(TextOf(data, size, format, codePage)) : ByteBuffer();
    case PasteUtf32:
        return isText ? Utf32Bytes(TextOf(data, size, format, codePage)) : ByteBuffer();
    case PasteHex:
        return isText ? BytesFromHexText(TextOf(data, size, format, codePage)) : ByteBuffer();
    case PasteEscaped: {
        ByteBuffer bytes;
        wxString message;
        bool ok = text8 ? DecodeEscapedBytes(data, size, bytes, message)
                        : DecodeEscapedBytes(TextFromUnits(data, size), bytes, message);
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
