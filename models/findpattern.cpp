/*
 * Converts the find dialog's search pattern between bytes, text and hex text. The text conversions
 * choose UTF-16 or the code page according to `unicode` and leave the encoding to the code-page
 * helpers. The hex functions leave the digit pairing to BytesFromHexText.
 */
#include "models/findpattern.h"

#include <string>

#include "platform/codepage.h"
#include "util/bytebuffer.h"

std::vector<uint8_t> FindTextToBytes(const wxString& text, bool unicode, const FindTextCodec& codec)
{
    std::string bytes = unicode ? EncodeUtf16(text, codec.bigEndian) : EncodeText(codec.codePage, text);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

wxString FindBytesToText(const std::vector<uint8_t>& bytes, bool unicode, const FindTextCodec& codec)
{
    wxString text = unicode ? DecodeUtf16(bytes.data(), bytes.size(), codec.bigEndian)
                            : DecodeBytes(codec.codePage, bytes.data(), bytes.size());
    // Because NULs become spaces, the text shown encodes back to 0x20 bytes where the pattern had
    // zero bytes.
    text.Replace(wxString(wxUniChar(0)), " ");
    return text;
}

std::vector<uint8_t> HexBoxBytes(const wxString& hexText)
{
    return BytesFromHexText(hexText).GetBytes();
}

bool ParseFindHex(const wxString& hexText, std::vector<uint8_t>& pattern)
{
    wxString digits = RemoveWhitespace(hexText);
    // An odd digit count is refused here, although HexBoxBytes alone would drop the last digit. On
    // any refusal `pattern` keeps its old value. Example: "0A b" leaves three digits and fails.
    if (digits.length() % 2 != 0)
        return false;
    for (wxUniChar c : digits) {
        bool hexDigit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (!hexDigit)
            return false;
    }
    pattern = HexBoxBytes(digits);
    return true;
}
