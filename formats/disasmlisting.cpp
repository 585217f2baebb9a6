#include "formats/disasmlisting.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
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
// The port of ins and outs is no data, whatever its width.
bool RegisterGivesSize(const x86_insn_t& insn, x86_op_t& memory)
{
    if (insn.type == insn_in || insn.type == insn_out)
        return false;
    for (const x86_oplist_t* node = insn.operands; node; node = node->next)
        if (node->op.type == op_register && !(node->op.flags & op_implied) &&
            node->op.data.reg.size == x86_operand_size(&memory))
            return true;
    return false;
}

// The number of prefix bytes before the opcode.
unsigned PrefixCount(const x86_insn_t& insn)
{
    static const uint8_t kPrefixes[] = {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x66, 0x67,
                                        0xF0, 0xF2, 0xF3};
    unsigned count = 0;
    while (count + 1 < insn.size &&
           std::find(std::begin(kPrefixes), std::end(kPrefixes), insn.bytes[count]) !=
               std::end(kPrefixes))
        ++count;
    return count;
}

bool HasOperandSizePrefix(const x86_insn_t& insn)
{
    const unsigned prefixes = PrefixCount(insn);
    return std::find(insn.bytes, insn.bytes + prefixes, 0x66) != insn.bytes + prefixes;
}

// Whether the operands are 32 bits wide, not 16: the mode's width, switched by the prefix.
bool HasWideOperands(const x86_insn_t& insn)
{
    return ((x86_get_options() & opt_16_bit) != 0) == HasOperandSizePrefix(insn);
}

bool IsMnemonic(const x86_insn_t& insn, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const char* name) { return std::strcmp(insn.mnemonic, name) == 0; });
}

// push (6A), imul (6B) and the arithmetic group (83) widen their 8-bit immediate to the
// operand size with its sign; libdisasm keeps the byte, so that "cmp eax, -1" would read as
// a compare with 255.
void WidenSignedByteImmediate(x86_insn_t& insn)
{
    const uint8_t opcode = insn.bytes[PrefixCount(insn)];
    x86_op_t* imm = x86_get_imm(&insn);
    if ((opcode != 0x6A && opcode != 0x6B && opcode != 0x83) || !imm || imm->datatype != op_byte)
        return;
    const int32_t value = imm->data.sbyte;
    const bool wide = HasWideOperands(insn);
    imm->datatype = wide ? op_dword : op_word;
    imm->data.dword = wide ? uint32_t(value) : uint16_t(value);
}

// The operands of the port instructions: the port in dx is always dx, which libdisasm names
// after the data size in ins and outs (dl, edx); and in and out with a port number (E5, E7)
// move eax or ax, which libdisasm names al as in the byte forms.
void MendPortOperands(x86_insn_t& insn)
{
    constexpr unsigned kEax = 1, kEdx = 3, kAx = 9, kDx = 11;
    if (insn.type != insn_in && insn.type != insn_out)
        return;
    const uint8_t opcode = insn.bytes[PrefixCount(insn)];
    for (x86_oplist_t* node = insn.operands; node; node = node->next) {
        x86_op_t& op = node->op;
        if (op.type != op_register)
            continue;
        const x86_reg_t& reg = op.data.reg;
        if (reg.id != kDx && (reg.id == kEdx || (reg.alias == kEdx && reg.shift == 0))) {
            x86_reg_from_id(kDx, &op.data.reg);
            op.datatype = op_word;
        } else if ((opcode == 0xE5 || opcode == 0xE7) && reg.size == 1) {
            const bool wide = HasWideOperands(insn);
            x86_reg_from_id(wide ? kEax : kAx, &op.data.reg);
            op.datatype = wide ? op_dword : op_word;
        }
    }
}

// Memory operands libdisasm gives the wrong width: pinsrw reads a word; the MMX packs,
// compares and high unpacks read as much as their register holds (a qword, not a dword), as
// do unpcklps and unpckhps (an xmmword, not a qword).
void MendMemoryWidths(x86_insn_t& insn)
{
    const bool word = IsMnemonic(insn, {"pinsrw"});
    const bool registerWide =
        IsMnemonic(insn, {"packsswb", "packssdw", "packuswb", "pcmpgtb", "pcmpgtw", "pcmpgtd",
                          "punpckhbw", "punpckhwd", "punpckhdq", "unpcklps", "unpckhps"});
    if (!word && !registerWide)
        return;
    x86_oplist_t* first = insn.operands;
    const unsigned registerSize =
        first && first->op.type == op_register ? first->op.data.reg.size : 0;
    for (x86_oplist_t* node = insn.operands; node; node = node->next) {
        x86_op_t& op = node->op;
        if (op.type != op_expression && op.type != op_offset)
            continue;
        if (word)
            op.datatype = op_word;
        else if (registerSize == 8)
            op.datatype = op_qword;
        else if (registerSize == 16)
            op.datatype = op_dqword;
    }
}

// Shows only the explicit operand `shown` of an instruction whose tables list two: the other
// stays in the list as an implied operand.
void ShowOnlyOperand(x86_insn_t& insn, x86_oplist_t* shown)
{
    x86_oplist_t* first = insn.operands;
    if (shown != first)
        std::swap(first->op, shown->op);
    first->next->op.flags = x86_op_flags(first->next->op.flags | op_implied);
    insn.explicit_count = 1;
}

// Operands an instruction implies that libdisasm lists as shown: fld, fxch, fcom, fcomp,
// fucom and fucomp name one register, st(i), and work on it and st(0); the 16-bit mul, imul,
// div and idiv (F7 with the size prefix) work on ax as the 8- and 32-bit forms do on al and
// eax, which libdisasm leaves implied.
void HideImpliedOperands(x86_insn_t& insn)
{
    x86_oplist_t* first = insn.operands;
    if (insn.explicit_count != 2 || !first || !first->next || first->op.type != op_register)
        return;
    x86_oplist_t* second = first->next;
    const uint8_t opcode = insn.bytes[PrefixCount(insn)];
    if (IsMnemonic(insn, {"fld", "fxch", "fcom", "fcomp", "fucom", "fucomp"}) &&
        second->op.type == op_register)
        ShowOnlyOperand(insn, std::strcmp(first->op.data.reg.name, "st(0)") == 0 ? second : first);
    else if ((opcode == 0xF6 || opcode == 0xF7) && (first->op.flags & op_hardcode) &&
             !(first->op.flags & op_implied))
        ShowOnlyOperand(insn, second);
}

// The base register of a memory operand, 0 for none.
unsigned BaseRegister(const x86_op_t& op)
{
    const x86_reg_t& base = op.data.expression.base;
    return base.alias != 0 ? base.alias : base.id;
}

// String instructions read and write es:[edi] and ds:[esi], where a segment prefix names
// another segment for ds:[esi] only. libdisasm ORs the prefix into the default segment's bits
// (es: reads as fs:, cs: as gs:) and applies it to es:[edi] as well. It also lists cmps's byte
// form with es:[edi] first, where the other forms, and the processor, compare ds:[esi] with
// es:[edi].
void MendStringOperands(x86_insn_t& insn)
{
    constexpr unsigned kEsi = 7, kEdi = 8;
    constexpr unsigned kSegmentBits = 0xF00;
    static const std::pair<uint8_t, x86_op_flags> kSegmentPrefixes[] = {
        {0x26, op_es_seg}, {0x2E, op_cs_seg}, {0x36, op_ss_seg},
        {0x3E, op_ds_seg}, {0x64, op_fs_seg}, {0x65, op_gs_seg}};
    const unsigned prefixes = PrefixCount(insn);
    x86_op_flags sourceSegment = op_ds_seg;
    for (unsigned i = 0; i < prefixes; ++i)
        for (const auto& [prefix, segment] : kSegmentPrefixes)
            if (insn.bytes[i] == prefix)
                sourceSegment = segment;
    for (x86_oplist_t* node = insn.operands; node; node = node->next) {
        x86_op_t& op = node->op;
        if (op.type != op_expression || !(op.flags & op_string))
            continue;
        const unsigned base = BaseRegister(op);
        if (base == kEsi || base == kEdi)
            op.flags = x86_op_flags((op.flags & ~kSegmentBits) |
                                    (base == kEdi ? op_es_seg : sourceSegment));
    }
    x86_oplist_t* first = insn.operands;
    if (insn.bytes[prefixes] == 0xA6 && insn.explicit_count == 2 && first && first->next &&
        first->op.type == op_expression && BaseRegister(first->op) == kEdi)
        std::swap(first->op, first->next->op);
}

// libdisasm's decoding, mended where it misreads an operand.
void MendOperands(x86_insn_t& insn)
{
    WidenSignedByteImmediate(insn);
    MendPortOperands(insn);
    MendMemoryWidths(insn);
    HideImpliedOperands(insn);
    MendStringOperands(insn);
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

// A byte that is no instruction, as a listing declares it.
std::string DataByte(uint8_t byte)
{
    char text[16];
    std::snprintf(text, sizeof text, "db\t0x%02X", byte);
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
        if (valid)
            MendOperands(insn);
        const std::string text = valid ? FormatInstruction(insn) : DataByte(window[0]);
        // Each decoding allocates the operands afresh, valid or not.
        x86_oplist_free(&insn);
        // A byte that begins no instruction is shown as data, and decoding goes on after it.
        const unsigned shown = valid ? size : 1;
        AppendLine(listing, m_formatAddress, m_nOffset, window, shown, text);
        m_nOffset += shown;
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
