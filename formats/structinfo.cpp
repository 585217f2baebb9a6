/*
 * Supplies the sizes, type names, value texts and pointer targets of the structure members that
 * VarInfo describes, and the layout of a StructInfo. GetValueText picks a scalar, a character text
 * or an element list. GetScalarText formats each element by its base and sign, reading bytes
 * little-endian. AddVariable lays members out back to back with no alignment, so a member's offset
 * is the sum of the total sizes before it.
 */
#include "formats/structinfo.h"

#include <algorithm>
#include <cstring>

#include "platform/codepage.h"
#include "util/escapes.h"
#include "util/numformat.h"
#include "util/textbytes.h"
#include "util/visibletext.h"

namespace {

bool IsElementSize(uint32_t size)
{
    return size == 1 || size == 2 || size == 4 || size == 8;
}

// Builds the value from the last byte down: bytes 34 12 with size 2 give 0x1234.
uint64_t ReadLittleEndian(const uint8_t* bytes, uint32_t size)
{
    uint64_t value = 0;
    for (uint32_t i = size; i-- > 0;)
        value = value << 8 | bytes[i];
    return value;
}

// Moves the element's top bit to bit 63 and shifts back arithmetically: 0xFF with size 1 gives -1,
// while 0x7F stays 127.
int64_t SignExtend(uint64_t value, uint32_t size)
{
    const unsigned shift = 64 - 8 * size;
    return static_cast<int64_t>(value << shift) >> shift;
}

// Plain digits, for the bases that FormatGroupedNumber does not group.
wxString FormatPlainDigits(uint64_t value, unsigned base)
{
    static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    char buffer[65];
    char* end = buffer + sizeof buffer;
    char* p = end;
    // Digits are written from the buffer's end backward, so the most significant one comes first:
    // 255 in base 8 gives 377. The do loop makes zero print as one digit.
    do {
        *--p = kDigits[value % base];
        value /= base;
    } while (value != 0);
    return wxString(p, size_t(end - p));
}

wxString CharText(uint8_t byte)
{
    // The byte becomes the Unicode character of the same number before EscapeString handles it.
    return EscapeString(wxString(wxUniChar(unsigned(byte))));
}

} // namespace

void VarInfo::Reset(const std::string& name)
{
    *this = VarInfo();
    m_name = name;
}

uint64_t VarInfo::GetTotalSize() const
{
    // int[8] gives 32. Empty brackets (count -1) and brackets holding a name (count 0) give 0.
    if (m_bArray || m_nCount != 0)
        return m_nCount > 0 ? uint64_t(m_nSize) * uint64_t(m_nCount) : 0;
    return m_nSize;
}

wxString VarInfo::GetTypeText() const
{
    wxString text;
    if (m_bFloat) {
        // A float of any size other than 4 or 8 gets no type name.
        if (m_nSize == 4)
            text = "float";
        else if (m_nSize == 8)
            text = "double";
    } else {
        if (!m_bSigned)
            text = "unsigned ";
        switch (m_nSize) {
        case 1: text += "char"; break;
        case 2: text += "short"; break;
        case 4: text += "int"; break;
        case 8: text += "__int64"; break;
        }
    }
    if (m_bArray)
        text += m_nCount < 0 ? wxString("[]") : wxString::Format("[%d]", m_nCount);
    return text;
}

wxString VarInfo::GetScalarText(const uint8_t* bytes, size_t available) const
{
    if (!IsElementSize(m_nSize) || available < m_nSize)
        return wxString();
    const uint64_t value = ReadLittleEndian(bytes, m_nSize);
    if (m_bFloat) {
        if (m_nSize == 4) {
            float x;
            const uint32_t bits = uint32_t(value);
            std::memcpy(&x, &bits, sizeof x);
            return FormatDouble(x);
        }
        if (m_nSize == 8) {
            double x;
            std::memcpy(&x, &value, sizeof x);
            return FormatDouble(x);
        }
        return wxString();
    }
    const unsigned base = m_nBase != 0 ? m_nBase : 10;
    wxString text;
    // Only a signed value in base 10 is sign-extended; in any other base the unsigned value of the
    // raw bits is shown.
    if (m_bSigned && base == 10)
        text = FormatInt64Grouped(SignExtend(value, m_nSize));
    else if (base == 2 || base == 10 || base == 16)
        text = FormatGroupedNumber(value, int(base));
    else
        text = FormatPlainDigits(value, base);
    // A signed one-byte member also shows its byte as a character.
    if (m_bSigned && m_nSize == 1)
        text += " " + CharText(bytes[0]);
    return text;
}

wxString VarInfo::GetValueText(const uint8_t* bytes, size_t available) const
{
    // Empty brackets show one element, as an unbracketed member would.
    if (!m_bArray || m_nCount < 0)
        return GetScalarText(bytes, available);
    const size_t count = size_t(m_nCount);
    // A signed char array is shown as text. With a name in the brackets, it shows the leading run
    // of text bytes, at most kMaxTextRun, as ASCII. With a count, it decodes that many bytes in
    // kAnsiCodePage, at most kMaxShownChars of them.
    if (m_bSigned && !m_bFloat && m_nSize == 1) {
        if (count == 0) {
            const size_t limit = std::min(available, kMaxTextRun);
            size_t length = 0;
            while (length < limit && IsTextByte(bytes[length]))
                ++length;
            return "\"" +
                   VisibleText(wxString::FromAscii(reinterpret_cast<const char*>(bytes), length)) +
                   "\"";
        }
        // The whole count must be readable before any character is shown.
        if (count > available)
            return wxString();
        const size_t shown = std::min(count, kMaxShownChars);
        return "\"" + VisibleText(DecodeBytes(kAnsiCodePage, bytes, shown)) + "\"" +
               (count > shown ? " ..." : "");
    }
    // Other arrays need all their bytes; brackets holding a name give 0 bytes and print as [].
    if (!IsElementSize(m_nSize) || GetTotalSize() > available)
        return wxString();
    const size_t shown = std::min(count, kMaxShownElements);
    wxString text = "[";
    for (size_t i = 0; i < shown; ++i) {
        if (i != 0)
            text += " ";
        text += GetScalarText(bytes + i * m_nSize, m_nSize);
    }
    if (count > shown)
        text += " ...";
    return text + "]";
}

bool VarInfo::GetTarget(uint64_t base, const uint8_t* bytes, size_t available, bool bigEndian,
                        uint64_t& target) const
{
    if (!IsPointer()) {
        target = SaturatingAdd64(base, m_nOffset);
        return true;
    }
    if (!IsElementSize(m_nSize) || available < m_nSize)
        return false;
    // Example for a 4-byte pointer with bytes 12 34 56 78: read little-endian it is 0x78563412.
    // Big-endian, the 64-bit swap gives 0x1234567800000000, shifted down 32 bits to 0x12345678.
    uint64_t value = ReadLittleEndian(bytes, m_nSize);
    if (bigEndian)
        value = __builtin_bswap64(value) >> (64 - 8 * m_nSize);
    // A relative pointer's target is its value plus the structure's base plus m_nRelativeBase.
    target = m_nPointerType == kAbsolutePointer
                 ? value
                 : SaturatingAdd64(SaturatingAdd64(value, base), m_nRelativeBase);
    return true;
}

void StructInfo::Reset(const std::string& name)
{
    m_name = name;
    m_vars.clear();
    m_nRunningSize = 0;
}

void StructInfo::AddVariable(VarInfo member)
{
    // Each member starts where the one before ended; the running size saturates rather than
    // wrapping.
    member.m_nOffset = m_nRunningSize;
    m_nRunningSize = SaturatingAdd64(m_nRunningSize, member.GetTotalSize());
    m_vars.push_back(std::move(member));
}

uint64_t StructInfo::GetExtent() const
{
    uint64_t extent = 0;
    for (const VarInfo& var : m_vars)
        extent = std::max(extent, SaturatingAdd64(var.m_nOffset, var.GetTotalSize()));
    return extent;
}
