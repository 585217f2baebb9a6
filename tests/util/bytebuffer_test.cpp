/*
 * Checks ByteBuffer and its hex and code-page helpers. Wide text is stored as UTF-16 little endian
 * with counts in bytes, hex text is read two digits at a time with blanks skipped, and narrow and
 * wide conversions go through code page zero rather than the process locale.
 */
#include "util/bytebuffer.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ByteBuffer, WideStorageIsUtf16LittleEndian)
{
    const wxString text(L"A\u0141\U0001F600");
    // Count 0 takes the whole string; U+0141 becomes 41 01, and the character above U+FFFF becomes
    // a four-byte surrogate pair, low byte first.
    EXPECT_EQ(ByteBuffer(text, 0).GetBytes(), (Bytes{0x41, 0, 0x41, 0x01, 0x3D, 0xD8, 0x00, 0xDE}));
    // The count is in bytes, not characters, so 3 keeps "A" and only the low byte of U+0141.
    EXPECT_EQ(ByteBuffer(text, 3).GetBytes(), (Bytes{0x41, 0, 0x41}));
    // A count past the storage is cut to it.
    EXPECT_EQ(ByteBuffer(wxString("ab"), 100).GetCount(), 4u);
    ByteBuffer buffer("xyz", 3);
    // Assign drops the earlier narrow contents entirely and leaves the two bytes of one UTF-16
    // unit.
    buffer.Assign(wxString("q"), 0);
    EXPECT_EQ(buffer.GetBytes(), (Bytes{'q', 0}));
}

TEST(ByteBuffer, HexText)
{
    const uint8_t bytes[] = {0x00, 0xAB};
    // Each byte becomes two uppercase digits followed by a blank, the last one included.
    EXPECT_EQ(BytesToHex(bytes, 2), "00 AB ");
    EXPECT_EQ(BytesToHex(bytes, 0), "");

    // Digits pair up whatever blanks stand between them, and an odd digit left at the end is
    // dropped.
    EXPECT_EQ(BytesFromHexText("4 1 4").GetBytes(), (Bytes{0x41}));
    EXPECT_EQ(BytesFromHexText("\tfF\r\n0a").GetBytes(), (Bytes{0xFF, 0x0A}));
    // Characters that are not hex digits count as digit 0 instead of ending the text.
    EXPECT_EQ(BytesFromHexText(wxString(L"zz\u01410")).GetBytes(), (Bytes{0x00, 0x00}));
    EXPECT_TRUE(BytesFromHexText("4").IsEmpty());
    EXPECT_EQ(HexStringToBytes("41 4"), "A");
    // Only ASCII blanks, tabs, CR and LF go; the non-breaking space U+00A0 stays.
    EXPECT_EQ(RemoveWhitespace(wxString(L" a\tb\r\nc\u00A0 ")), wxString(L"abc\u00A0"));
}

TEST(ByteBuffer, HexToBytesStaysInsideItsBuffer)
{
    uint8_t buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(HexToBytes("01 02 03 04", buffer, 2), 2u);
    EXPECT_EQ(buffer[1], 0x02);
    EXPECT_EQ(buffer[2], 0xEE);
    EXPECT_EQ(HexToBytes("1", buffer, 4), 0u);
}

TEST(ByteBuffer, ConversionsUseCodePageZeroNotTheLocale)
{
    const char narrow[] = "\x80\xE9x";
    EXPECT_EQ(LocaleBytesFromNarrow(narrow).GetBytes(), (Bytes{0x80, 0xE9, 'x'}));
    EXPECT_EQ(LocaleBytesFromNarrow(narrow, 1).GetBytes(), (Bytes{0x80}));
    // Unlike LocaleBytesFromNarrow, which copies bytes unchanged, this maps 0x80 to U+20AC and
    // 0xE9 to U+00E9.
    EXPECT_EQ(Utf16BytesFromNarrow(narrow).GetBytes(),
              (Bytes{0xAC, 0x20, 0xE9, 0x00, 'x', 0x00}));

    bool allMapped = false;
    EXPECT_EQ(LocaleBytesFromWide(wxString(L"\u20AC\u00E9"), &allMapped).GetBytes(),
              (Bytes{0x80, 0xE9}));
    EXPECT_TRUE(allMapped);
    // A character with no single-byte form becomes '?' and clears allMapped.
    EXPECT_EQ(LocaleBytesFromWide(wxString(L"\u0141"), &allMapped).GetBytes(), (Bytes{'?'}));
    EXPECT_FALSE(allMapped);
    EXPECT_TRUE(LocaleBytesFromWide(wxString()).IsEmpty());
    EXPECT_EQ(Utf16BytesFromWide(wxString(L"\u00E9")).GetBytes(), (Bytes{0xE9, 0x00}));
}

}  // namespace
