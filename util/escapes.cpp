/*
 * Converts between text and two escaped forms. EscapeString and UnescapeString work on UTF-16
 * units, and unescaping what EscapeString wrote gives back the original text. The DecodeEscapes
 * overloads share DecodeUnits, which reads units through a callback, so bytes and wide characters
 * go through the same parser. DecodeEscapedBytes then narrows the decoded characters to bytes with
 * ToBytes.
 */
#include "util/escapes.h"

#include <algorithm>

#include "platform/codepage.h"
#include "util/numformat.h"

namespace {

bool IsHexDigit(uint32_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsOctalDigit(uint32_t c)
{
    return c >= '0' && c <= '7';
}

// Decodes `count` units that `unitAt` gives one by one; `wide` refuses the Unicode escapes.
template <typename UnitAt>
bool DecodeUnits(size_t count, UnitAt unitAt, bool wide, wxString& decoded, wxString& message)
{
    decoded.clear();
    message.clear();
    size_t i = 0;
    // Each pass consumes one plain character or one whole escape, and `i` is always left just past
    // what was consumed.
    while (i < count) {
        const uint32_t c = unitAt(i++);
        if (c != '\\') {
            decoded += static_cast<wchar_t>(c);
            continue;
        }
        // A backslash as the last unit has nothing to escape, so it fails.
        if (i == count) {
            message = "Trailing \\ in string";
            return false;
        }
        const uint32_t escaped = unitAt(i++);
        switch (escaped) {
        // A backslash followed by LF is a line continuation: both are dropped.
        case '\n':
            break;
        case '\\':
        case '\'':
        case '"':
            decoded += static_cast<wchar_t>(escaped);
            break;
        case 'a': decoded += wchar_t(7); break;
        case 'b': decoded += wchar_t(8); break;
        case 'f': decoded += wchar_t(12); break;
        case 'n': decoded += wchar_t(10); break;
        case 'r': decoded += wchar_t(13); break;
        case 't': decoded += wchar_t(9); break;
        case 'v': decoded += wchar_t(11); break;
        case 'x': {
            // Exactly two hex digits are required, so "\x4" or "\xg1" fails instead of taking
            // fewer.
            if (i + 2 > count || !IsHexDigit(unitAt(i)) || !IsHexDigit(unitAt(i + 1))) {
                message = "invalid \\x escape";
                return false;
            }
            const uint32_t value = HexDigitValues[unitAt(i)] * 16 + HexDigitValues[unitAt(i + 1)];
            i += 2;
            decoded += static_cast<wchar_t>(value);
            break;
        }
        case 'N':
        case 'U':
        case 'u':
            // 8-bit text keeps these escapes as a backslash and a letter; wide text refuses them.
            if (wide) {
                message = "Unicode escapes not legal when Unicode disabled";
                return false;
            }
            decoded += '\\';
            decoded += static_cast<wchar_t>(escaped);
            break;
        default:
            // An octal escape reads up to three digits: "\101" gives 1*64 + 0*8 + 1 = 65, which is
            // 'A'. "\777" gives 511, which ToBytes later refuses.
            if (IsOctalDigit(escaped)) {
                uint32_t value = escaped - '0';
                for (int more = 0; more < 2 && i < count && IsOctalDigit(unitAt(i)); ++more)
                    value = value * 8 + (unitAt(i++) - '0');
                decoded += static_cast<wchar_t>(value);
            } else {
                decoded += '\\';
                decoded += static_cast<wchar_t>(escaped);
            }
            break;
        }
    }
    return true;
}

bool ToBytes(const wxString& decoded, ByteBuffer& bytes, wxString& message)
{
    std::vector<uint8_t> values;
    values.reserve(decoded.length());
    for (wxString::const_iterator it = decoded.begin(); it != decoded.end(); ++it) {
        const uint32_t c = (*it).GetValue();
        // An octal escape or a wide character can exceed a byte; such a character fails instead of
        // being truncated.
        if (c > 0xFF) {
            message = wxString::Format("Character 0x%X in escaped string is above 0xFF.", c);
            return false;
        }
        values.push_back(static_cast<uint8_t>(c));
    }
    bytes = ByteBuffer(std::move(values));
    return true;
}

}  // namespace

wxString EscapeString(const wxString& text)
{
    wxString escaped;
    // Works per UTF-16 unit, so a character above 0xFFFF gives two \U escapes, one for each
    // surrogate.
    for (char16_t unit : ToUtf16(text)) {
        switch (unit) {
        case 8: escaped += "\\b"; break;
        case 9: escaped += "\\t"; break;
        case 10: escaped += "\\n"; break;
        case 13: escaped += "\\r"; break;
        case '\\': escaped += "\\\\"; break;
        default:
            if (unit >= 32 && unit <= 126)
                escaped += static_cast<wchar_t>(unit);
            else if (unit < 256)
                escaped += wxString::Format("\\x%02X", static_cast<unsigned>(unit));
            else
                escaped += wxString::Format("\\U%04X", static_cast<unsigned>(unit));
            break;
        }
    }
    return escaped;
}

wxString UnescapeString(const wxString& text)
{
    const std::u16string units = ToUtf16(text);
    const size_t count = units.size();
    std::u16string out;
    out.reserve(count);
    size_t i = 0;
    while (i < count) {
        const char16_t c = units[i];
        // Raw TAB, CR and LF are dropped because the escaped form never holds them. A backslash
        // followed by TAB, CR or LF still decodes to that character.
        if (c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        // A backslash as the last unit is copied as it is.
        if (c != '\\' || i + 1 == count) {
            out += c;
            ++i;
            continue;
        }
        const char16_t next = units[i + 1];
        switch (next) {
        case 't': case '\t': out += u'\t'; i += 2; continue;
        case 'n': case '\n': out += u'\n'; i += 2; continue;
        case 'r': case '\r': out += u'\r'; i += 2; continue;
        case '\\': out += u'\\'; i += 2; continue;
        case 'b': out += char16_t(8); i += 2; continue;
        case 'x': {
            // Takes up to two characters after \x and lets HexStringToBytes read them. For
            // example, "\x41" adds unit 0x41 and moves `i` on by 4.
            const size_t digits = std::min<size_t>(2, count - (i + 2));
            const std::u16string pair = units.substr(i + 2, digits);
            for (wxUniChar value : HexStringToBytes(FromUtf16(pair)))
                out += static_cast<char16_t>(value.GetValue());
            i += 2 + digits;
            continue;
        }
        case 'U':
            // Four hex digits are needed; otherwise the break leads below, where the backslash is
            // kept. Each unit is added on its own, and FromUtf16 joins a high and a low surrogate
            // into one character.
            if (i + 6 <= count && IsHexDigit(units[i + 2]) && IsHexDigit(units[i + 3]) &&
                IsHexDigit(units[i + 4]) && IsHexDigit(units[i + 5])) {
                unsigned value = 0;
                for (size_t k = i + 2; k < i + 6; ++k)
                    value = value * 16 + HexDigitValues[units[k]];
                out += static_cast<char16_t>(value);
                i += 6;
                continue;
            }
            break;
        default:
            break;
        }
        // Not an escape: the backslash stays, and what follows is read on its own.
        out += u'\\';
        ++i;
    }
    return FromUtf16(out);
}

bool DecodeEscapes(const uint8_t* units, size_t count, wxString& decoded, wxString& message)
{
    // Each byte is widened to one unit, and Unicode escapes are kept (`wide` is false).
    return DecodeUnits(count, [units](size_t i) { return static_cast<uint32_t>(units[i]); },
                       false, decoded, message);
}

bool DecodeEscapes(const wxString& text, wxString& decoded, wxString& message)
{
    const std::wstring wide = text.ToStdWstring();
    return DecodeUnits(wide.size(), [&wide](size_t i) { return static_cast<uint32_t>(wide[i]); },
                       true, decoded, message);
}

bool DecodeEscapedBytes(const uint8_t* units, size_t count, ByteBuffer& bytes, wxString& message)
{
    wxString decoded;
    return DecodeEscapes(units, count, decoded, message) && ToBytes(decoded, bytes, message);
}

bool DecodeEscapedBytes(const wxString& text, ByteBuffer& bytes, wxString& message)
{
    wxString decoded;
    return DecodeEscapes(text, decoded, message) && ToBytes(decoded, bytes, message);
}
