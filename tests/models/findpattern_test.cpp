/*
 * Checks the byte and text helpers of the find boxes: text becomes bytes in a single-byte code
 * page or in UTF-16 of either byte order and comes back, bytes show as spaced hex, and typed hex
 * is read two ways. HexBoxBytes is lenient with text still being typed, while ParseFindHex takes
 * only whole pairs of hex digits and reports failure.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "models/findpattern.h"
#include "util/bytebuffer.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(FindPattern, TextToHexAsTheBoxesShowIt)
{
    FindTextCodec codec;
    // The second argument selects UTF-16; with it off, each letter of "AB" is one byte, which
    // BytesToHex writes as two digits and a space.
    EXPECT_EQ(BytesToHex(FindTextToBytes("AB", false, codec).data(), 2), "41 42 ");
    Bytes unicode = FindTextToBytes("AB", true, codec);
    EXPECT_EQ(BytesToHex(unicode.data(), unicode.size()), "41 00 42 00 ");
    // Only the byte order changes, so each unit now comes high byte first.
    codec.bigEndian = true;
    EXPECT_EQ(FindTextToBytes("AB", true, codec), (Bytes{0x00, 0x41, 0x00, 0x42}));
}

TEST(FindPattern, SingleByteCodePageRoundTripsEveryMappedByte)
{
    // In code page 1252 five bytes are unmapped; every other byte has its own character.
    FindTextCodec codec{1252, false};
    Bytes mapped;
    // The loop starts at 1 because byte 0 reads back as a blank, as NulShowsAsBlank shows, and
    // would not round-trip.
    for (int b = 1; b < 256; ++b)
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)
            mapped.push_back(static_cast<uint8_t>(b));
    wxString text = FindBytesToText(mapped, false, codec);
    EXPECT_EQ(text.length(), mapped.size());
    EXPECT_EQ(FindTextToBytes(text, false, codec), mapped);

    // Code page 866 puts Cyrillic above 0x80: every byte of it comes back, none is cut.
    FindTextCodec cyrillic{866, false};
    Bytes high{0x80, 0xA0, 0xEF, 0xFF};
    EXPECT_EQ(FindTextToBytes(FindBytesToText(high, false, cyrillic), false, cyrillic), high);
}

TEST(FindPattern, Utf16RoundTripsInEitherByteOrder)
{
    for (bool bigEndian : {false, true}) {
        FindTextCodec codec{0, bigEndian};
        wxString text = wxString::FromUTF8("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
        Bytes bytes = FindTextToBytes(text, true, codec);
        EXPECT_EQ(bytes.size(), 10u);
        EXPECT_EQ(FindBytesToText(bytes, true, codec), text);
    }
    // An odd last byte is no unit.
    EXPECT_EQ(FindBytesToText(Bytes{0x41, 0x00, 0x42}, true, FindTextCodec()), "A");
}

TEST(FindPattern, NulShowsAsBlank)
{
    EXPECT_EQ(FindBytesToText(Bytes{0x41, 0x00, 0x42}, false, FindTextCodec()), "A B");
    EXPECT_EQ(FindBytesToText(Bytes{0x00, 0x00, 0x41, 0x00}, true, FindTextCodec()), " A");
}

TEST(FindPattern, HexBoxWhileTyping)
{
    // A trailing lone digit is left out while typing, and whitespace is skipped even between the
    // two digits of a pair.
    EXPECT_EQ(HexBoxBytes("414"), (Bytes{0x41}));
    EXPECT_EQ(HexBoxBytes(" 41\t4 2\n"), (Bytes{0x41, 0x42}));
}

TEST(FindPattern, ParseFindHexRefusesWhatIsNotHex)
{
    struct Case {
        const char* text;
        bool ok;
        Bytes pattern;
    };
    const Case cases[] = {
        {"41 42 ", true, {0x41, 0x42}},
        {"aBcD", true, {0xAB, 0xCD}},
        {"\t0 0\r\n", true, {0x00}},
        {"", true, {}},
        {"414", false, {}},
        {"zz", false, {}},
        {"0x41", false, {}},
        {"41-42", false, {}},
    };
    for (const Case& c : cases) {
        // The pattern starts non-empty so each accepted case shows it is replaced, even by an
        // empty result.
        Bytes pattern{0xEE};
        EXPECT_EQ(ParseFindHex(c.text, pattern), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(pattern, c.pattern) << c.text;
        }
    }
    Bytes pattern;
    EXPECT_FALSE(ParseFindHex(wxString::FromUTF8("\xEF\xBC\x91\xEF\xBC\x92"), pattern));
}

} // namespace
