#include "formats/disasmlisting.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <libdis.h>

namespace {

// No valid x86 instruction is longer. libdisasm decodes against the whole length it is given
// but copies at most 20 bytes into its own buffer, so a longer run of prefixes reads past that
// buffer and overruns the record's 20-byte copy of the instruction; it never gets more.
constexpr size_t kWindow = 15;
// The formatter's buffer; a line is built in a field as wide and ends before kLineEnd.
constexpr int kFormatSize = 200;
constexpr size_t kLineField = 200;
constexpr size_t kLineEnd = 198;
// The first bytes shown, and the width of their field.
constexpr unsigned kShownBytes = 3;
constexpr size_t kByteField = 10;

// Appends characters to a line, dropping what would reach kLineEnd.
class LineField {
public:
    void Put(char c)
    {
        if (m_used < kLineEnd)
            m_text[m_used++] = c;
    }
    void PutText(char c) { Put(c >= ' ' && c <= '~' ? c : '?'); }
    void AppendTo(std::string& listing) const
    {
        listing.append(m_text, m_used);
        listing += '\n';
    }

private:
    char m_text[kLineField];
    size_t m_used = 0;
};

void AppendLine(std::string& listing, const DisasmAddressFormat& formatAddress, uint64_t offset,
                const uint8_t* insnBytes, unsigned size, const char* formatted)
{
    static const char kDigits[] = "0123456789ABCDEF";
    LineField line;
    wchar_t address[kLineField];
    const int written = formatAddress(offset, address, kLineField);
    const size_t length = size_t(std::clamp(written, 0, int(kLineField) - 1));
    for (size_t i = 0; i < length; ++i)
        line.PutText(address[i] < 0x80 ? char(address[i]) : '?');
    line.Put(' ');
    line.Put(' ');

    char field[kByteField];
    std::memset(field, ' ', sizeof field);
    for (unsigned i = 0; i < std::min(size, kShownBytes); ++i) {
        field[3 * i] = kDigits[insnBytes[i] >> 4];
        field[3 * i + 1] = kDigits[insnBytes[i] & 15];
    }
    if (size > kShownBytes)
        field[8] = field[9] = '.';
    for (char c : field)
        line.Put(c);

    const size_t textLength = strnlen(formatted, kFormatSize);
    for (size_t i = 0; i < textLength; ++i) {
        if (formatted[i] == '\t' && i + 1 == textLength)
            break;
        line.PutText(formatted[i] == '\t' ? ' ' : formatted[i]);
    }
    line.AppendTo(listing);
}

} // namespace

DisasmLibrary::DisasmLibrary(int options)
{
    x86_init(x86_options(options & 7), nullptr, nullptr);
}

DisasmLibrary::~DisasmLibrary()
{
    x86_cleanup();
}

DisasmLister::DisasmLister(const uint8_t* bytes, size_t count, size_t length, uint32_t address,
                           int options, DisasmAddressFormat formatAddress)
    : m_bytes(bytes), m_nCount(count), m_nLength(std::min(length, count)), m_nAddress(address),
      m_options(options & 7), m_formatAddress(std::move(formatAddress)), m_bEnded(count == 0)
{
}

void DisasmLister::AppendLines(std::string& listing, size_t lines)
{
    // The library keeps its options for the whole process.
    x86_set_options(x86_options(m_options));
    x86_insn_t insn;
    for (; lines > 0 && !m_bEnded; --lines) {
        uint8_t window[kWindow];
        const size_t windowSize = std::min(kWindow, m_nCount - m_nOffset);
        std::memcpy(window, m_bytes + m_nOffset, windowSize);
        const unsigned size = x86_disasm(window, unsigned(windowSize),
                                         uint32_t(m_nAddress + m_nOffset), 0, &insn);
        const bool valid = size != 0 && size <= windowSize && size == insn.size;
        char formatted[kFormatSize] = {};
        if (valid)
            x86_format_insn(&insn, formatted, kFormatSize, intel_syntax);
        // Each decoding allocates the operands afresh, valid or not.
        x86_oplist_free(&insn);
        if (!valid) {
            m_bEnded = true;
            break;
        }
        AppendLine(listing, m_formatAddress, m_nOffset, window, size, formatted);
        m_nOffset += size;
        m_bEnded = m_nOffset >= m_nCount || m_nOffset >= m_nLength;
    }
}

std::string BuildDisasmListing(const uint8_t* bytes, size_t count, size_t length,
                               uint32_t address, int options,
                               const DisasmAddressFormat& formatAddress)
{
    std::string listing;
    listing.reserve(std::min(length, count) * 20);
    DisasmLister lister(bytes, count, length, address, options, formatAddress);
    lister.AppendLines(listing, count);
    return listing;
}
