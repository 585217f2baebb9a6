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
                const uint8_t* insnBytes, unsigned size, const std::string& text)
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

    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\t' && i + 1 == text.size())
            break;
        line.PutText(text[i] == '\t' ? ' ' : text[i]);
    }
    line.AppendTo(listing);
}

// The size word of a memory operand as Intel listings write it, or none. Descriptors, far
// pointers and bounds get none: libdisasm sizes them as if operands were 16 bits wide. Nor do
// the state areas of the FPU and the processor, which listings show bare.
const char* SizeName(x86_op_t& op)
{
    if (op.datatype < op_byte || op.datatype > op_sdsimd)
        return nullptr;
    switch (x86_operand_size(&op)) {
    case 1: return "byte";
    case 2: return "word";
    case 4: return "dword";
    case 8: return "qword";
    case 10: return "tbyte";
    case 16: return "xmmword";
    default: return nullptr;
    }
}

// Whether a register operand the listing shows is as wide as `memory`, which says its size.
bool RegisterGivesSize(const x86_insn_t& insn, x86_op_t& memory)
{
    for (const x86_oplist_t* node = insn.operands; node; node = node->next)
        if (node->op.type == op_register && !(node->op.flags & op_implied) &&
            node->op.data.reg.size == x86_operand_size(&memory))
            return true;
    return false;
}

// libdisasm's Intel text of a decoded instruction, its memory operands mended: a zero
// displacement comes out of the library as a dangling "+" ("[esi+]"), or as nothing at all
// with no register ("[]"); and a memory operand whose size no register operand gives, but for
// lea's, which reads no memory, shows it ("byte ptr [eax]").
std::string FormatInstruction(x86_insn_t& insn)
{
    char formatted[kFormatSize] = {};
    x86_format_insn(&insn, formatted, kFormatSize, intel_syntax);
    std::string text(formatted, strnlen(formatted, kFormatSize));
    const bool addressOnly = std::strcmp(insn.mnemonic, "lea") == 0;
    // The operands follow the mnemonic's tab, in the order of the list.
    size_t from = text.find('\t');
    for (x86_oplist_t* node = insn.operands; node && from != std::string::npos;
         node = node->next) {
        x86_op_t& op = node->op;
        if (op.type != op_expression && op.type != op_offset)
            continue;
        char own[kFormatSize] = {};
        x86_format_operand(&op, own, kFormatSize, intel_syntax);
        const std::string shown(own, strnlen(own, kFormatSize));
        const size_t at = shown.empty() ? std::string::npos : text.find(shown, from);
        if (at == std::string::npos)
            continue;
        std::string mended = shown;
        if (mended.size() >= 2 && mended.compare(mended.size() - 2, 2, "+]") == 0)
            mended.erase(mended.size() - 2, 1);
        else if (mended.size() >= 2 && mended.compare(mended.size() - 2, 2, "[]") == 0)
            mended.insert(mended.size() - 1, "0x0");
        const char* size = addressOnly || RegisterGivesSize(insn, op) ? nullptr : SizeName(op);
        if (size)
            mended = std::string(size) + " ptr " + mended;
        text.replace(at, shown.size(), mended);
        from = at + mended.size();
    }
    return text;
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
        const std::string text = valid ? FormatInstruction(insn) : std::string();
        // Each decoding allocates the operands afresh, valid or not.
        x86_oplist_free(&insn);
        if (!valid) {
            m_bEnded = true;
            break;
        }
        AppendLine(listing, m_formatAddress, m_nOffset, window, size, text);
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
