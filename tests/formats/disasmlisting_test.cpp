#include "formats/disasmlisting.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
        {"no selection on invalid bytes", {0xFF, 0xFF, 0x90}, 0, 0, 1, ""},
        {"no selection at the end", {}, 0, 0, 1, ""},
        {"a selection that ends inside an instruction", {0xE8, 0x12, 0x34, 0x56, 0x78, 0x90},
         2, 0x1000, 1, "00000000  E8 12 34..call 0x78564417\n"},
        {"byte fields",
         {0x90, 0xEB, 0xFE, 0x8B, 0x45, 0x08, 0x8B, 0x44, 0x24, 0x04}, 10, 0, 1,
         "00000000  90        nop\n"
         "00000001  EB FE     jmp 0x00000001\n"
         "00000003  8B 45 08  mov eax, [ebp+0x8]\n"
         "00000006  8B 44 24..mov eax, [esp+0x4]\n"},
        {"data stops at the first invalid instruction", {0x90, 0x90, 0xFF, 0xFF, 0x90}, 5, 0, 1,
         "00000000  90        nop\n"
         "00000001  90        nop\n"},
        {"four zero bytes ignored", {0, 0, 0, 0}, 4, 0, 1, ""},
        {"four zero bytes decoded", {0, 0, 0, 0}, 4, 0, 0,
         "00000000  00 00     add [eax], al\n"
         "00000002  00 00     add [eax], al\n"},
        {"two zero bytes are an instruction", {0, 0, 1}, 3, 0, 1,
         "00000000  00 00     add [eax], al\n"},
        {"a call in a region based at 0x7FFE0000", {0x90, 0xE8, 0, 0, 0, 0}, 6, 0x7FFE0000, 1,
         "00000000  90        nop\n"
         "00000001  E8 00 00..call 0x7FFE0006\n"},
        {"an address near 2^32 wraps", {0x90, 0x90, 0xEB, 0xFE}, 4, 0xFFFFFFFE, 1,
         "00000000  90        nop\n"
         "00000001  90        nop\n"
         "00000002  EB FE     jmp 0x00000000\n"},
        {"16-bit code", {0x8B, 0x44, 0x24, 0x04}, 4, 0, kDisasm16Bit,
         "00000000  8B 44 24  mov ax, [si+0x24]\n"},
        {"an instruction cut off by the end", {0x90, 0xE8, 0x12, 0x34}, 4, 0, 1,
         "00000000  90        nop\n"},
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
    ASSERT_EQ(std::count(whole.begin(), whole.end(), '\n'), 5);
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

} // namespace
