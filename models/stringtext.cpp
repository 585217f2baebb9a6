/*
 * Turns document bytes into the text the string view shows, and maps selections in that text back
 * to bytes. One set of decoders (ASCII, UTF-8, UTF-16, UTF-32 and code page 0) reports each
 * character, with the end offset of its bytes, to a sink. TextBuilder builds a ShownText for
 * display, and CharacterList classifies characters for run finding. FindTextRun and
 * SelectionTextSpan choose a TextSpan, and ReadShownText reads and decodes it. MapTextSelection
 * turns a selection in the shown text back into bytes through the offsets the builder recorded, so
 * it needs the ShownText decoded from that same span.
 */
#include "models/stringtext.h"

#include <algorithm>
#include <string>

#include "document/hexdoc.h"
#include "platform/codepage.h"
#include "util/textbytes.h"
#include "util/utf8lead.h"
#include "util/visibletext.h"

namespace {

// What a decoder puts for a sequence that is no character.
constexpr uint32_t kBadSequence = 0xFFFFFFFF;

// The decoders put each character, with the end offset of its bytes, into a sink: a
// TextBuilder, or the run finder's list of characters.

// Writes the characters, made visible, and the end offset of each into a ShownText,
// whose buffers keep their room from one text to the next.
class TextBuilder {
public:
    // Offsets start with the single 0 that marks the first character's start. Each Put appends one
    // end, so offsets stay one longer than the character count.
    TextBuilder(uint32_t count, ShownText& out) : m_out(out)
    {
        m_out.text.clear();
        m_out.text.reserve(count);
        m_out.offsets.assign(1, 0);
        m_out.offsets.reserve(size_t(count) + 1);
    }

    void Put(uint32_t codePoint, uint32_t end)
    {
        const uint32_t shown = codePoint == kBadSequence ? uint32_t(kReplacementChar)
                               : codePoint == 0          ? uint32_t(L' ')
                                                         : VisibleChar(codePoint, LineBreaks::Keep);
        m_out.text += wxUniChar(shown);
        m_out.offsets.push_back(end);
    }

private:
    ShownText& m_out;
};

bool IsSurrogate(uint32_t value) { return value >= 0xD800 && value <= 0xDFFF; }

// A bad sequence gives one U+FFFD for its longest start that could still have been valid.
template <class Sink>
void DecodeUtf8(const uint8_t* bytes, uint32_t count, Sink& out)
{
    uint32_t i = 0;
    while (i < count) {
        const uint8_t lead = bytes[i];
        if (lead < 0x80) {
            out.Put(lead, ++i);
            continue;
        }
        uint8_t low = 0, high = 0;
        // Utf8SequenceLength gives the sequence length for the lead and the allowed range of the
        // first continuation byte. A lead that starts no sequence counts as one bad byte.
        const int following = Utf8SequenceLength(lead, low, high) - 1;
        if (following < 1) {
            out.Put(kBadSequence, ++i);
            continue;
        }
        // Keeps the lead's payload bits, masking with 0x1F, 0x0F or 0x07 for 1, 2 or 3
        // continuation bytes. Example: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        uint32_t value = lead & (0x7F >> (following + 1));
        uint32_t next = i + 1;
        bool complete = true;
        for (int k = 0; k < following; ++k, ++next) {
            if (next >= count || bytes[next] < low || bytes[next] > high) {
                complete = false;
                break;
            }
            value = value << 6 | (bytes[next] & 0x3F);
            // Only the first continuation byte has a lead-dependent range; later ones may be
            // anything from 80 to BF.
            low = 0x80;
            high = 0xBF;
        }
        // On a failure, the lead and the valid continuation bytes so far become one U+FFFD. The
        // offending byte is then decoded again as a possible lead.
        i = next;
        out.Put(complete ? value : kBadSequence, i);
    }
}

template <class Sink>
void DecodeUtf16Units(const uint8_t* bytes, uint32_t count, bool bigEndian, Sink& out)
{
    const auto unitAt = [&](uint32_t i) {
        return bigEndian ? uint32_t(bytes[i]) << 8 | bytes[i + 1]
                         : uint32_t(bytes[i + 1]) << 8 | bytes[i];
    };
    uint32_t i = 0;
    // Written as a difference so it never underflows; a trailing odd byte is left to the check
    // after the loop.
    while (count - i >= 2) {
        const uint32_t unit = unitAt(i);
        // A high surrogate followed by a low one forms one character. Example: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate is a bad sequence.
        if (unit >= 0xD800 && unit <= 0xDBFF && count - i >= 4) {
            const uint32_t second = unitAt(i + 2);
            if (second >= 0xDC00 && second <= 0xDFFF) {
                i += 4;
                out.Put(0x10000 + ((unit - 0xD800) << 10) + (second - 0xDC00), i);
                continue;
            }
        }
        i += 2;
        out.Put(IsSurrogate(unit) ? kBadSequence : unit, i);
    }
    if (i < count)
        out.Put(kBadSequence, count);
}

template <class Sink>
void DecodeUtf32(const uint8_t* bytes, uint32_t count, bool bigEndian, Sink& out)
{
    uint32_t i = 0;
    for (; count - i >= 4; i += 4) {
        uint32_t value = 0;
        for (int k = 0; k < 4; ++k)
            value = value << 8 | bytes[i + uint32_t(bigEndian ? k : 3 - k)];
        // Values past U+10FFFF and surrogates are bad; 1 to 3 trailing bytes become one U+FFFD.
        out.Put(value > 0x10FFFF || IsSurrogate(value) ? kBadSequence : value, i + 4);
    }
    if (i < count)
        out.Put(kBadSequence, count);
}

template <class Sink>
void Decode(const uint8_t* bytes, uint32_t count, TextEncoding encoding, bool wide, bool bigEndian,
            Sink& out)
{
    switch (encoding) {
    case TextEncoding::Auto:
        if (wide) {
            DecodeUtf16Units(bytes, count, bigEndian, out);
        } else {
            // Without wide, Auto maps each byte through code page 0's table, one byte per
            // character.
            const ByteCharTable& table = *SingleByteTable(0);
            for (uint32_t i = 0; i < count; ++i)
                out.Put(uint32_t(table[bytes[i]]), i + 1);
        }
        break;
    case TextEncoding::Ascii:
        for (uint32_t i = 0; i < count; ++i)
            out.Put(bytes[i] < 0x80 ? bytes[i] : kBadSequence, i + 1);
        break;
    case TextEncoding::Utf8: DecodeUtf8(bytes, count, out); break;
    case TextEncoding::Utf16: DecodeUtf16Units(bytes, count, bigEndian, out); break;
    case TextEncoding::Utf32: DecodeUtf32(bytes, count, bigEndian, out); break;
    }
}

// A character of a run: a text byte's character, or from U+00A0 on one that the view shows
// as itself.
bool IsTextCharacter(uint32_t codePoint)
{
    if (codePoint < 0x80)
        return IsTextByte(uint8_t(codePoint));
    // 0x80 to 0x9F are never text, and kBadSequence, though above 0xA0, is excluded explicitly.
    return codePoint >= 0xA0 && codePoint != kBadSequence &&
           uint32_t(VisibleChar(codePoint, LineBreaks::Keep)) == codePoint;
}

// The characters decoded: where each ends and whether a run takes it.
class CharacterList {
public:
    struct Character {
        uint32_t end;
        bool text;
    };
    void Put(uint32_t codePoint, uint32_t end)
    {
        chars.push_back({end, IsTextCharacter(codePoint)});
    }
    // Characters are contiguous, so each starts where the previous one ends.
    uint32_t StartOf(size_t i) const { return i == 0 ? 0 : chars[i - 1].end; }

    std::vector<Character> chars;
};

uint64_t UnitSize(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf16 ? 2 : encoding == TextEncoding::Utf32 ? 4 : 1;
}

// The run of text characters through the one that holds the cursor, decoded in a fixed
// encoding; its units lie at multiples of their size.
TextSpan FindRunOfCharacters(HexDoc& doc, uint64_t cursor, TextEncoding encoding)
{
    const TextSpan none{cursor, 0, false};
    const uint64_t size = doc.GetSize();
    if (cursor >= size)
        return none;
    // Room for the longest run on either side, and for a character that begins before it to
    // be decoded from its first byte: a multiple of every unit size.
    const uint64_t margin = kMaxStringBytes + 5;
    // kMaxStringBytes + 5 = 0x10004 is a multiple of 4. So `from`, which is `aligned` minus the
    // margin or 0, stays a multiple of the unit size, and decoding starts at a unit boundary.
    static_assert((kMaxStringBytes + 5) % 4 == 0, "the bytes read begin at a unit");
    const uint64_t unit = UnitSize(encoding);
    const uint64_t aligned = cursor - cursor % unit;
    const uint64_t from = aligned - std::min(aligned, margin);
    const uint64_t to = std::min(size, cursor + margin);
    std::vector<uint8_t> bytes(size_t(to - from));
    if (!doc.Read(from, uint32_t(bytes.size()), bytes.data()))
        return none;
    CharacterList list;
    list.chars.reserve(bytes.size() / unit + 1);
    // wide is false because Auto never reaches here and the fixed encodings do not read it.
    Decode(bytes.data(), uint32_t(bytes.size()), encoding, false, doc.GetByteOrder() == 1, list);
    const std::vector<CharacterList::Character>& chars = list.chars;

    const uint32_t at = uint32_t(cursor - from);
    // The first character ending after the cursor is the one holding the cursor's byte.
    const auto holder = std::upper_bound(
        chars.begin(), chars.end(), at,
        [](uint32_t offset, const CharacterList::Character& c) { return offset < c.end; });
    if (holder == chars.end() || !holder->text)
        return none;
    // Forward first, then backward, each character whole, as the 8-bit run grows.
    size_t first = size_t(holder - chars.begin());
    size_t last = first;
    // A step is taken only while the run is shorter than kMaxStringBytes and the longer run stays
    // within one byte more, so a final whole character can overshoot. Example: a UTF-16 run of
    // 0xFFFE bytes may grow to 0x10000 and then stops.
    const auto grows = [&](size_t newFirst, size_t newLast) {
        return chars[last].end - list.StartOf(first) < kMaxStringBytes &&
               chars[newLast].end - list.StartOf(newFirst) <= kMaxStringBytes + 1;
    };
    // Extending forward before backward gives the bytes after the cursor first claim on the limit.
    while (last + 1 < chars.size() && chars[last + 1].text && grows(first, last + 1))
        ++last;
    while (first > 0 && chars[first - 1].text && grows(first - 1, last))
        --first;
    return TextSpan{from + list.StartOf(first), chars[last].end - list.StartOf(first), false};
}

} // namespace

TextSpan FindTextRun(HexDoc& doc, uint64_t cursor, TextEncoding encoding)
{
    if (encoding != TextEncoding::Auto)
        return FindRunOfCharacters(doc, cursor, encoding);
    const uint64_t size = doc.GetSize();
    TextSpan narrow{cursor, 0, false};
    // The cursor's own byte must be text before the run grows backward. A narrow run of 0 or 1
    // byte falls through to the 16-bit try.
    while (narrow.length < kMaxStringBytes && cursor + narrow.length < size &&
           IsTextByte(doc.GetAt(cursor + narrow.length)))
        ++narrow.length;
    if (narrow.length > 0)
        while (narrow.start > 0 && narrow.length < kMaxStringBytes &&
               IsTextByte(doc.GetAt(narrow.start - 1))) {
            --narrow.start;
            ++narrow.length;
        }
    if (narrow.length > 1)
        return narrow;

    const auto isTextUnit = [&doc](uint64_t offset) {
        uint64_t unit = 0;
        return doc.ReadInt(offset, 2, unit) && unit <= 127 && IsTextByte(uint8_t(unit));
    };
    // Units start at the even offset at or below the cursor, and a failed ReadInt ends the run.
    // Because kMaxStringBytes is odd, 2-byte steps can reach 0x10000, one byte more.
    TextSpan wide{cursor - cursor % 2, 0, true};
    while (wide.length < kMaxStringBytes && wide.start + wide.length < size &&
           isTextUnit(wide.start + wide.length))
        wide.length += 2;
    if (wide.length > 0)
        while (wide.start > 0 && wide.length < kMaxStringBytes && isTextUnit(wide.start - 2)) {
            wide.start -= 2;
            wide.length += 2;
        }
    // The 16-bit run wins only when strictly longer; with neither run, the empty narrow span at
    // the cursor is returned. Example: a one-byte narrow run against a 4-byte wide run picks the
    // wide one.
    return wide.length > narrow.length ? wide : narrow;
}

TextSpan SelectionTextSpan(HexDoc& doc, uint64_t start, uint64_t length)
{
    const TextSpan narrow{start, std::min(length, kMaxStringBytes), false};
    if (narrow.length <= 1)
        return narrow;
    std::vector<uint8_t> bytes(narrow.length);
    if (!doc.Read(start, uint32_t(narrow.length), bytes.data()))
        return narrow;
    // Byte order 1 puts the high bytes at even offsets, otherwise they are at odd ones. Any
    // nonzero high byte keeps the selection 8-bit. Example: at offset 0x100, little-endian 41 00
    // 42 00 becomes a wide span of 4 bytes.
    const uint64_t highParity = doc.GetByteOrder() == 1 ? 0 : 1;
    for (uint64_t i = 0; i < narrow.length; ++i)
        if ((start + i) % 2 == highParity && bytes[i] != 0)
            return narrow;
    // Whole units from the selection's start.
    return TextSpan{start, narrow.length - narrow.length % 2, true};
}

void DecodeShownText(const uint8_t* bytes, uint32_t count, TextEncoding encoding, bool wide,
                     bool bigEndian, ShownText& out)
{
    TextBuilder builder(count, out);
    Decode(bytes, count, encoding, wide, bigEndian, builder);
}

ShownText DecodeShownText(const uint8_t* bytes, uint32_t count, TextEncoding encoding, bool wide,
                          bool bigEndian)
{
    ShownText shown;
    DecodeShownText(bytes, count, encoding, wide, bigEndian, shown);
    return shown;
}

void ReadShownText(HexDoc& doc, const TextSpan& span, TextEncoding encoding, ShownText& out)
{
    // A span is at most one unit over kMaxStringBytes.
    const uint32_t count = uint32_t(std::min<uint64_t>(span.length, kMaxStringBytes + 1));
    std::vector<uint8_t> bytes(count);
    const bool read = doc.Read(span.start, count, bytes.data());
    // A failed read decodes 0 bytes, giving an empty text with offsets {0}.
    DecodeShownText(bytes.data(), read ? count : 0, encoding, span.wide, doc.GetByteOrder() == 1,
                    out);
}

ShownText ReadShownText(HexDoc& doc, const TextSpan& span, TextEncoding encoding)
{
    ShownText shown;
    ReadShownText(doc, span, encoding, shown);
    return shown;
}

void MapTextSelection(const ShownText& shown, long first, long end, uint32_t& offset,
                      uint32_t& length)
{
    // offsets always holds at least the leading 0, so characters is at least 0 and both clamps get
    // a valid range. Example: offsets {0,2,4,6} with first 1 and end 5: end clamps to 3, giving
    // offset 2 and length 4.
    const long characters = long(shown.offsets.size()) - 1;
    first = std::clamp(first, 0L, characters);
    end = std::clamp(end, first, characters);
    offset = shown.offsets[size_t(first)];
    length = shown.offsets[size_t(end)] - offset;
}
