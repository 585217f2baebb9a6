#include "formats/disasmlisting.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/doc_fixtures.h"

namespace {

// The offset in eight hexadecimal digits.
int HexOffset(uint64_t offset, wchar_t* buffer, size_t size)
{
    return std::swprintf(buffer, size, L"%08llX", static_cast<unsigned long long>(offset));
}

std::string List(const uint8_t* bytes, size_t count, size_t length, uint32_t address = 0,
                 int options = kDisasmIgnoreNulls)
{
    return BuildDisasmListing(bytes, count, length, address, options, HexOffset);
}

// Bytes placed so that they end where a page that allows no access begins: a read past them
// faults.
class GuardedBytes {
public:
    GuardedBytes()
        : m_page(size_t(sysconf(_SC_PAGESIZE))),
          m_base(static_cast<uint8_t*>(mmap(nullptr, 2 * m_page, PROT_READ | PROT_WRITE,
                                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)))
    {
        EXPECT_NE(m_base, MAP_FAILED);
        EXPECT_EQ(mprotect(m_base + m_page, m_page, PROT_NONE), 0);
    }
    ~GuardedBytes() { munmap(m_base, 2 * m_page); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    const uint8_t* Place(const std::vector<uint8_t>& bytes)
    {
        uint8_t* start = m_base + m_page - bytes.size();
        if (!bytes.empty())
            std::memcpy(start, bytes.data(), bytes.size());
        return start;
    }

private:
    size_t m_page;
    uint8_t* m_base;
};

bool IsHexPair(const std::string& text, size_t at, uint8_t byte)
{
    char expected[3];
    std::snprintf(expected, sizeof expected, "%02X", byte);
    return text.compare(at, 2, expected) == 0;
}

// What is wrong with a listing of HexOffset lines, or nothing: every line is an offset, two
// blanks, the byte field of the bytes there and printable text, shorter than 198 characters;
// the offsets run on from 0 by 1 to 15 bytes within the bytes, each but the last before
// `length`.
std::string CheckListing(const std::string& listing, const uint8_t* bytes, size_t count,
                         size_t length)
{
    if (!listing.empty() && listing.back() != '\n')
        return "no line feed at the end";
    std::vector<std::string> lines;
    std::vector<size_t> offsets;
    for (size_t at = 0; at < listing.size();) {
        const size_t feed = listing.find('\n', at);
        const std::string line = listing.substr(at, feed - at);
        at = feed + 1;
        if (line.size() > 198 || line.size() < 21 || line.compare(8, 2, "  ") != 0)
            return "malformed: " + line;
        char* end = nullptr;
        offsets.push_back(std::strtoul(line.substr(0, 8).c_str(), &end, 16));
        lines.push_back(line);
    }
    size_t expected = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const size_t offset = offsets[i];
        if (offset != expected || offset >= count || (i > 0 && offset >= length))
            return "out of place: " + line;
        const bool last = i + 1 == lines.size();
        // The last line's size is only known to lie within the bytes.
        const size_t size = last ? 0 : offsets[i + 1] - offset;
        if (!last && (size < 1 || size > 15 || offsets[i + 1] > count))
            return "a size of " + std::to_string(size) + ": " + line;
        const size_t shown = last ? (line[16] != ' ' ? 3 : line[13] != ' ' ? 2 : 1)
                                  : std::min<size_t>(size, 3);
        const bool dots = line.compare(18, 2, "..") == 0;
        if (offset + shown > count || (!last && dots != (size > 3)) ||
            (last && dots && count - offset <= 3) || (!dots && line.compare(18, 2, "  ") != 0))
            return "byte field: " + line;
        for (size_t k = 0; k < 3; ++k) {
            const bool good = k < shown ? IsHexPair(line, 10 + 3 * k, bytes[offset + k])
                                        : line.compare(10 + 3 * k, 2, "  ") == 0;
            if (!good || (k < 2 && line[12 + 3 * k] != ' '))
                return "byte field: " + line;
        }
        for (size_t k = 20; k < line.size(); ++k)
            if (line[k] < ' ' || line[k] > '~')
                return "unprintable text: " + line;
        expected = offset + size;
    }
    return "";
}

TEST(DisasmListing, Lines)
{
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t length;
        uint32_t address;
        int options;
        const char* expected;
    } rows[] = {
        {"no selection: the instruction at the cursor", {0x90, 0x55}, 0, 0, 1,
         "00000000  90        nop\n"},
        {"no selection on invalid bytes: a data byte", {0xFF, 0xFF, 0x90}, 0, 0, 1,
         "00000000  FF        db 0xFF\n"},
        {"no selection at the end", {}, 0, 0, 1, ""},
        {"a selection that ends inside an instruction", {0xE8, 0x12, 0x34, 0x56, 0x78, 0x90},
         2, 0x1000, 1, "00000000  E8 12 34..call 0x78564417\n"},
        {"byte fields",
         {0x90, 0xEB, 0xFE, 0x8B, 0x45, 0x08, 0x8B, 0x44, 0x24, 0x04}, 10, 0, 1,
         "00000000  90        nop\n"
         "00000001  EB FE     jmp 0x00000001\n"
         "00000003  8B 45 08  mov eax, [ebp+0x8]\n"
         "00000006  8B 44 24..mov eax, [esp+0x4]\n"},
        {"bytes that begin no instruction are data, and decoding goes on after each",
         {0x90, 0x90, 0xFF, 0xFF, 0x90}, 5, 0, 1,
         "00000000  90        nop\n"
         "00000001  90        nop\n"
         "00000002  FF        db 0xFF\n"
         "00000003  FF        db 0xFF\n"
         "00000004  90        nop\n"},
        {"four zero bytes ignored, three decoded", {0, 0, 0, 0}, 4, 0, 1,
         "00000000  00        db 0x00\n"
         "00000001  00 00     add [eax], al\n"
         "00000003  00        db 0x00\n"},
        {"four zero bytes decoded", {0, 0, 0, 0}, 4, 0, 0,
         "00000000  00 00     add [eax], al\n"
         "00000002  00 00     add [eax], al\n"},
        {"two zero bytes are an instruction", {0, 0, 1}, 2, 0, 1,
         "00000000  00 00     add [eax], al\n"},
        {"a call in a region based at 0x7FFE0000", {0x90, 0xE8, 0, 0, 0, 0}, 6, 0x7FFE0000, 1,
         "00000000  90        nop\n"
         "00000001  E8 00 00..call 0x7FFE0006\n"},
        {"an address near 2^32 wraps", {0x90, 0x90, 0xEB, 0xFE}, 4, 0xFFFFFFFE, 1,
         "00000000  90        nop\n"
         "00000001  90        nop\n"
         "00000002  EB FE     jmp 0x00000000\n"},
        {"16-bit code", {0x8B, 0x44, 0x24, 0x04}, 3, 0, kDisasm16Bit,
         "00000000  8B 44 24  mov ax, [si+0x24]\n"},
        {"instructions cut off by the end are data", {0x90, 0xE8, 0x12}, 3, 0, 1,
         "00000000  90        nop\n"
         "00000001  E8        db 0xE8\n"
         "00000002  12        db 0x12\n"},
        {"zero displacements",
         {0x8B, 0x46, 0x00, 0xC6, 0x44, 0x15, 0x00, 0x00, 0x8B, 0x05, 0, 0, 0, 0, 0x8D, 0x74,
          0x26, 0x00},
         18, 0, 1,
         "00000000  8B 46 00  mov eax, [esi]\n"
         "00000003  C6 44 15..mov byte ptr [ebp+edx], 0x00\n"
         "00000008  8B 05 00..mov eax, [0x0]\n"
         "0000000E  8D 74 26..lea esi, [esi]\n"},
        {"memory sizes no register gives",
         {0x80, 0xBC, 0xD5, 0x2C, 0xFF, 0xFF, 0xFF, 0x06, 0x66, 0x83, 0x78, 0x02, 0x03, 0xFF,
          0x30, 0xDD, 0x00, 0xDB, 0x28, 0x0F, 0xB6, 0x01, 0xD3, 0x20, 0xF2, 0x0F, 0x2A, 0x00},
         28, 0, 1,
         "00000000  80 BC D5..cmp byte ptr [ebp+edx*8-0xD4], 0x06\n"
         "00000008  66 83 78..cmp word ptr [eax+0x2], 0x0003\n"
         "0000000D  FF 30     push dword ptr [eax]\n"
         "0000000F  DD 00     fld qword ptr [eax]\n"
         "00000011  DB 28     fld tbyte ptr [eax]\n"
         "00000013  0F B6 01  movzx eax, byte ptr [ecx]\n"
         "00000016  D3 20     shl dword ptr [eax], cl\n"
         "00000018  F2 0F 2A..cvtsi2sd xmm0, dword ptr [eax]\n"},
        {"sizes a register gives, and none for lea or a state area",
         {0x66, 0x89, 0x0E, 0x8B, 0x44, 0x24, 0x04, 0x8D, 0x84, 0xCB, 0x2C, 0xFF, 0xFF, 0xFF,
          0x0F, 0xAE, 0x00},
         17, 0, 1,
         "00000000  66 89 0E  mov [esi], cx\n"
         "00000003  8B 44 24..mov eax, [esp+0x4]\n"
         "00000007  8D 84 CB..lea eax, [ebx+ecx*8-0xD4]\n"
         "0000000E  0F AE 00  fxsave [eax]\n"},
    };
    const DisasmLibrary library(kDisasmIgnoreNulls);
    GuardedBytes guarded;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const uint8_t* bytes = guarded.Place(row.bytes);
        EXPECT_EQ(List(bytes, row.bytes.size(), row.length, row.address, row.options),
                  row.expected);
    }
}

// The instruction texts of a listing, one a line, without addresses and bytes.
std::string Texts(const std::string& listing)
{
    std::string texts;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);)
        texts += line.substr(20) + "\n";
    return texts;
}

// Operands libdisasm misreads, as objdump -M intel lists the same bytes (its text after each
// row), in the listing's own syntax: immediates at their operand's width, sizes shown only
// where no register gives them, "st(0)" for "st".
TEST(DisasmListing, OperandsReadAsObjdumpReadsThem)
{
    struct Row {
        std::vector<uint8_t> bytes;
        const char* expected;
        int options = kDisasmIgnoreNulls;
    } rows[] = {
        // An 8-bit immediate that the instruction extends with its sign.
        {{0x83, 0xF8, 0xFF}, "cmp eax, 0xFFFFFFFF"},               // cmp eax,0xffffffff
        {{0x83, 0xF8, 0x05}, "cmp eax, 0x00000005"},               // cmp eax,0x5
        {{0x66, 0x83, 0xF8, 0xFF}, "cmp ax, 0xFFFF"},              // cmp ax,0xffff
        {{0x83, 0x20, 0xFE}, "and dword ptr [eax], 0xFFFFFFFE"},   // and DWORD PTR [eax],0xfffffffe
        {{0x66, 0x83, 0x20, 0xFE}, "and word ptr [eax], 0xFFFE"},  // and WORD PTR [eax],0xfffe
        {{0x6A, 0xFF}, "push 0xFFFFFFFF"},                         // push 0xffffffff
        {{0x6A, 0x80}, "push 0xFFFFFF80"},                         // push 0xffffff80
        {{0x66, 0x6A, 0xFF}, "push 0xFFFF"},                       // pushw 0xffff
        {{0x6B, 0xC0, 0xFF}, "imul eax, eax, 0xFFFFFFFF"},         // imul eax,eax,0xffffffff
        {{0x66, 0x6B, 0xC0, 0x80}, "imul ax, ax, 0xFF80"},         // imul ax,ax,0xff80
        {{0x80, 0xF8, 0xFF}, "cmp al, 0xFF"},                      // cmp al,0xff
        // In 16-bit code (objdump -m i8086) the prefix makes the operands 32 bits wide.
        {{0x83, 0xF8, 0xFF}, "cmp ax, 0xFFFF", kDisasm16Bit},      // cmp ax,0xffff
        {{0x66, 0x83, 0xF8, 0xFF}, "cmp eax, 0xFFFFFFFF", kDisasm16Bit}, // cmp eax,0xffffffff
        {{0x6A, 0xFE}, "push 0xFFFE", kDisasm16Bit},               // push 0xfffe
        // Memory as wide as the instruction reads it.
        {{0x66, 0x0F, 0xC4, 0x00, 0x02}, "pinsrw xmm0, word ptr [eax], 0x02"},
        // pinsrw xmm0,WORD PTR [eax],0x2
        {{0x0F, 0xC4, 0x40, 0x04, 0x03}, "pinsrw mm0, word ptr [eax+0x4], 0x03"},
        // pinsrw mm0,WORD PTR [eax+0x4],0x3
        {{0x0F, 0x63, 0x00}, "packsswb mm0, [eax]"},               // packsswb mm0,QWORD PTR [eax]
        {{0x0F, 0x6A, 0x08}, "punpckhdq mm1, [eax]"},              // punpckhdq mm1,QWORD PTR [eax]
        {{0x0F, 0x14, 0x00}, "unpcklps xmm0, [eax]"},
        // unpcklps xmm0,XMMWORD PTR [eax]
        {{0x0F, 0x15, 0x40, 0x08}, "unpckhps xmm0, [eax+0x8]"},
        // unpckhps xmm0,XMMWORD PTR [eax+0x8]
        {{0x0F, 0x60, 0x00}, "punpcklbw mm0, dword ptr [eax]"},    // punpcklbw mm0,DWORD PTR [eax]
        // The port in dx, and the data register of in and out.
        {{0x6C}, "ins byte ptr es:[edi], dx"},                     // ins BYTE PTR es:[edi],dx
        {{0x6D}, "ins dword ptr es:[edi], dx"},                    // ins DWORD PTR es:[edi],dx
        {{0x66, 0x6D}, "ins word ptr es:[edi], dx"},               // ins WORD PTR es:[edi],dx
        {{0x6E}, "outs dx, byte ptr ds:[esi]"},                    // outs dx,BYTE PTR ds:[esi]
        {{0x6F}, "outs dx, dword ptr ds:[esi]"},                   // outs dx,DWORD PTR ds:[esi]
        {{0xF3, 0x6C}, "repz ins byte ptr es:[edi], dx"},          // rep ins BYTE PTR es:[edi],dx
        {{0xEC}, "in al, dx"},                                     // in al,dx
        {{0xEF}, "out dx, eax"},                                   // out dx,eax
        {{0xE5, 0x10}, "in eax, 0x10"},                            // in eax,0x10
        {{0x66, 0xE7, 0x10}, "out 0x10, ax"},                      // out 0x10,ax
        // x87 forms that name one register; those that name two keep both.
        {{0xD9, 0xC9}, "fxch st(1)"},                              // fxch st(1)
        {{0xD9, 0xC1}, "fld st(1)"},                               // fld st(1)
        {{0xD9, 0xC0}, "fld st(0)"},                               // fld st(0)
        {{0xD8, 0xD1}, "fcom st(1)"},                              // fcom st(1)
        {{0xD8, 0xD9}, "fcomp st(1)"},                             // fcomp st(1)
        {{0xDD, 0xE1}, "fucom st(1)"},                             // fucom st(1)
        {{0xDD, 0xE9}, "fucomp st(1)"},                            // fucomp st(1)
        {{0xD8, 0xC1}, "fadd st(0), st(1)"},                       // fadd st,st(1)
        {{0xDC, 0xC1}, "fadd st(1), st(0)"},                       // fadd st(1),st
        // The accumulator of a multiply or divide is implied in every width.
        {{0x66, 0xF7, 0x20}, "mul word ptr [eax]"},                // mul WORD PTR [eax]
        {{0x66, 0xF7, 0xF9}, "idiv cx"},                           // idiv cx
        {{0xF7, 0xE1}, "mul ecx"},                                 // mul ecx
        // String operands: ds:[esi] takes a segment prefix, es:[edi] never.
        {{0xA6}, "cmps byte ptr ds:[esi], byte ptr es:[edi]"},
        // cmps BYTE PTR ds:[esi],BYTE PTR es:[edi]
        {{0xF3, 0xA6}, "repz cmps byte ptr ds:[esi], byte ptr es:[edi]"},
        // repz cmps BYTE PTR ds:[esi],BYTE PTR es:[edi]
        {{0xA7}, "cmps dword ptr ds:[esi], dword ptr es:[edi]"},
        // cmps DWORD PTR ds:[esi],DWORD PTR es:[edi]
        {{0x26, 0xAC}, "lods al, es:[esi]"},                       // lods al,BYTE PTR es:[esi]
        {{0x64, 0xA4}, "movs byte ptr es:[edi], byte ptr fs:[esi]"},
        // movs BYTE PTR es:[edi],BYTE PTR fs:[esi]
        {{0x2E, 0xAE}, "scas al, es:[edi]"},                       // cs scas al,BYTE PTR es:[edi]
        // An instruction libdisasm does not know (xgetbv): its first byte is data, and the
        // listing goes on with the next.
        {{0x0F, 0x01, 0xD0, 0x90}, "db 0x0F\nadd eax, edx\nnop"},
    };
    const DisasmLibrary library(kDisasmIgnoreNulls);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(Texts(List(row.bytes.data(), row.bytes.size(), row.bytes.size(), 0, row.options)),
                  std::string(row.expected) + "\n");
    }
}

TEST(DisasmListing, LinesAreCutBeforeColumn198)
{
    const DisasmLibrary library(kDisasmIgnoreNulls);
    const uint8_t nop = 0x90;
    const auto longAddress = [](uint64_t, wchar_t* buffer, size_t size) {
        std::wmemset(buffer, L'A', size - 1);
        return int(size - 1);
    };
    EXPECT_EQ(BuildDisasmListing(&nop, 1, 1, 0, 0, longAddress), std::string(198, 'A') + "\n");
}

TEST(DisasmListing, MadeInPiecesOfLines)
{
    const DisasmLibrary library(kDisasmIgnoreNulls);
    const uint8_t bytes[] = {0x90, 0xEB, 0xFE, 0x8B, 0x45, 0x08, 0x55, 0xC3, 0xFF, 0xFF};
    const std::string whole = List(bytes, sizeof bytes, sizeof bytes);
    ASSERT_EQ(std::count(whole.begin(), whole.end(), '\n'), 7);
    for (size_t lines : {1, 2, 5}) {
        SCOPED_TRACE(lines);
        DisasmLister lister(bytes, sizeof bytes, sizeof bytes, 0, kDisasmIgnoreNulls, HexOffset);
        std::string listing;
        for (int pieces = 1; !lister.AtEnd(); ++pieces) {
            lister.AppendLines(listing, lines);
            ASSERT_LE(std::count(listing.begin(), listing.end(), '\n'), pieces * lines);
        }
        EXPECT_EQ(listing, whole);
    }
}

// Prefix runs made libdisasm overrun its own buffers; random prefix-heavy bytes, each ending
// at the guard page.
TEST(DisasmListing, HostileBytesGiveWellFormedLinesAndNoReadPastThem)
{
    const DisasmLibrary library(kDisasmIgnoreNulls);
    GuardedBytes guarded;
    const uint8_t prefixes[] = {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x66, 0x67, 0xF0, 0xF2,
                                0xF3};
    auto check = [&](const std::vector<uint8_t>& data, size_t length, int options) {
        const uint8_t* bytes = guarded.Place(data);
        const std::string problem =
            CheckListing(List(bytes, data.size(), length, 0, options), bytes, data.size(), length);
        if (!problem.empty())
            ADD_FAILURE() << problem << " (" << data.size() << " bytes, length " << length
                          << ", options " << options << ")";
        return problem.empty();
    };

    for (size_t run = 0; run <= 20; ++run)
        for (size_t place = 0; place < 15; ++place)
            for (int value = 0; value < 256; ++value) {
                std::vector<uint8_t> data(run + 15);
                for (size_t i = 0; i < data.size(); ++i)
                    data[i] = prefixes[i % sizeof prefixes];
                data[run + place] = uint8_t(value);
                if (!check(data, data.size(), 0))
                    return;
            }

    std::mt19937 random(32);
    for (int i = 0; i < 100000; ++i) {
        std::vector<uint8_t> data(random() % 48);
        for (uint8_t& byte : data)
            byte = random() % 2 ? prefixes[random() % sizeof prefixes] : uint8_t(random());
        if (!check(data, data.empty() ? 0 : random() % (data.size() + 1), int(random() % 8)))
            return;
    }
}

// A real function as a compiler makes it: loops over a structure with byte, word, dword,
// float and double members, calls through pointers, a global and zero displacements.
const char kSampleFunction[] = R"(
struct Entry {
    unsigned char kind;
    signed char delta;
    short count;
    int value;
    double weight;
    float scale;
    int (*visit)(struct Entry*, int);
};

extern void Report(int value);
extern int (*g_handlers[8])(int);
int g_total;

int Walk(struct Entry* entries, int n, unsigned char* marks, short* counts, double* sum)
{
    int total = 0;
    for (int i = 0; i < n; ++i) {
        struct Entry* e = &entries[i];
        if (e->kind == 6) {
            total += e->value + e->delta;
            Report(e->value);
        }
        if (e->count > 3)
            counts[i] = 0;
        marks[i] = 0;
        *sum += e->weight * e->scale;
        if (e->visit)
            total += e->visit(e, marks[i + 1]);
        total += g_handlers[e->kind & 7](total);
        g_total += counts[i];
    }
    return total;
}
)";

struct ListedInstruction {
    unsigned long offset;
    std::string mnemonic;
    std::vector<std::string> operands;
};

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Hexadecimal numbers without leading zeros, so that widths do not count.
std::string Canonical(const std::string& operand)
{
    static const std::regex zeros("0x0*([0-9a-f])");
    return std::regex_replace(Lower(operand), zeros, "0x$1");
}

std::vector<std::string> Split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    if (text.empty())
        return parts;
    for (size_t at = 0;;) {
        const size_t next = text.find(separator, at);
        parts.push_back(text.substr(at, next - at));
        if (next == std::string::npos)
            return parts;
        at = next + separator.size();
    }
}

// objdump's habits, turned into the listing's: a branch target's symbol goes and its bare
// address gets "0x" like any number; the pseudo-register eiz (no index), a scale of 1 and a
// zero displacement are left out; an address without register reads "[address]"
// ("ds:0x10" is "[0x10]", "fs:0x30" is "fs:[0x30]").
std::string FromObjdump(std::string operand)
{
    static const std::regex symbol(" <[^>]*>$"), bare("^[0-9a-f]+$"),
        eiz("\\+eiz\\*[1248]|eiz\\*[1248]\\+"), scaleOne("\\*1\\b"), zero("\\+0x0\\]"),
        absolute("\\b([c-gs]s):(0x[0-9a-f]+)"), defaultSegment("\\bds:\\[0x");
    operand = std::regex_replace(Lower(operand), symbol, "");
    if (std::regex_match(operand, bare))
        operand = "0x" + operand;
    operand = std::regex_replace(operand, eiz, "");
    operand = std::regex_replace(operand, scaleOne, "");
    operand = std::regex_replace(operand, zero, "]");
    operand = std::regex_replace(operand, absolute, "$1:[$2]");
    operand = std::regex_replace(operand, defaultSegment, "[0x");
    return Canonical(operand);
}

// The width in bytes of a register operand, 0 for anything else.
size_t RegisterWidth(const std::string& operand)
{
    static const std::map<std::string, size_t> widths = [] {
        std::map<std::string, size_t> w;
        for (const char* name : {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"})
            w[name] = 1;
        for (const char* name : {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"}) {
            w[name] = 2;
            w[std::string("e") + name] = 4;
        }
        for (const char* name : {"es", "cs", "ss", "ds", "fs", "gs"})
            w[name] = 2;
        for (char n = '0'; n <= '7'; ++n) {
            w[std::string("mm") + n] = 8;
            w[std::string("xmm") + n] = 16;
        }
        return w;
    }();
    const auto found = widths.find(operand);
    return found == widths.end() ? 0 : found->second;
}

// objdump sizes every memory operand but lea's; the listing only those no register operand
// of the same width sizes already.
void DropSizesRegistersGive(std::vector<std::string>& operands)
{
    static const std::map<std::string, size_t> sizes = {
        {"byte", 1}, {"word", 2}, {"dword", 4}, {"qword", 8}, {"tbyte", 10}, {"xmmword", 16}};
    for (std::string& operand : operands) {
        const size_t ptr = operand.find(" ptr ");
        if (ptr == std::string::npos)
            continue;
        const auto size = sizes.find(operand.substr(0, ptr));
        ASSERT_NE(size, sizes.end()) << operand;
        for (const std::string& other : operands)
            if (RegisterWidth(other) == size->second) {
                operand.erase(0, ptr + 5);
                break;
            }
    }
}

// Runs a command through the shell; its standard output, or false when it failed.
bool Capture(const std::string& command, std::string& output)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    output.clear();
    char block[4096];
    for (size_t got; (got = fread(block, 1, sizeof block, pipe)) > 0;)
        output.append(block, got);
    return pclose(pipe) == 0;
}

bool HasProgram(const std::string& name)
{
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(DisasmListing, OperandsReadAsObjdumpsIntelSyntaxOverARealFunction)
{
    for (const char* program : {"gcc", "objdump"})
        if (!HasProgram(program))
            GTEST_SKIP() << program << " is not installed: no 32-bit function to compare";
    TempFolder folder;
    {
        std::ofstream source(folder.File("walk.c"));
        source << kSampleFunction;
    }
    std::string output;
    ASSERT_TRUE(Capture("gcc -m32 -O2 -fno-pic -c -o '" + folder.File("walk.o") + "' '" +
                            folder.File("walk.c") + "' 2>&1",
                        output))
        << output;
    ASSERT_TRUE(Capture("objdump -d -M intel --insn-width=15 '" + folder.File("walk.o") + "'",
                        output));

    // "   4:\t8b 7c 24 18   \tmov    edi,DWORD PTR [esp+0x18]"
    static const std::regex line("^ *([0-9a-f]+):\t([0-9a-f ]+)\t(\\S+) *(.*)$");
    std::vector<uint8_t> bytes;
    std::vector<ListedInstruction> expected;
    std::istringstream lines(output);
    for (std::string text; std::getline(lines, text);) {
        std::smatch match;
        if (!std::regex_match(text, match, line))
            continue;
        ListedInstruction insn{std::stoul(match[1], nullptr, 16), match[3], {}};
        for (const std::string& byte : Split(match[2], " "))
            if (!byte.empty())
                bytes.push_back(uint8_t(std::stoul(byte, nullptr, 16)));
        for (const std::string& operand : Split(match[4], ","))
            insn.operands.push_back(FromObjdump(operand));
        DropSizesRegistersGive(insn.operands);
        // objdump's name for the two-byte nop that pads code.
        if (insn.mnemonic == "xchg" && insn.operands == std::vector<std::string>{"ax", "ax"})
            insn = {insn.offset, "nop", {}};
        expected.push_back(insn);
    }
    ASSERT_GT(expected.size(), 50u) << output;

    const DisasmLibrary library(kDisasmIgnoreNulls);
    std::istringstream listing(List(bytes.data(), bytes.size(), bytes.size()));
    // libdisasm names some condition codes after the other flag.
    const std::map<std::string, std::string> sameOpcode = {{"jz", "je"}, {"jnz", "jne"}};
    size_t compared = 0;
    for (std::string text; std::getline(listing, text); ++compared) {
        ASSERT_LT(compared, expected.size()) << text;
        const ListedInstruction& want = expected[compared];
        SCOPED_TRACE(text);
        EXPECT_EQ(std::stoul(text.substr(0, 8), nullptr, 16), want.offset);
        const std::string instruction = text.substr(20);
        const size_t blank = instruction.find(' ');
        std::string mnemonic = instruction.substr(0, blank);
        if (sameOpcode.count(mnemonic))
            mnemonic = sameOpcode.at(mnemonic);
        EXPECT_EQ(mnemonic, want.mnemonic);
        std::vector<std::string> operands;
        if (blank != std::string::npos)
            for (const std::string& operand : Split(instruction.substr(blank + 1), ", "))
                operands.push_back(Canonical(operand));
        EXPECT_EQ(operands, want.operands);
    }
    EXPECT_EQ(compared, expected.size());
}

} // namespace
