/*
 * Converts between document bytes and text by Windows code-page number, each number naming an
 * iconv character set through a fixed table. ResolveCodePage sends every number to a table entry
 * that iconv can open, or to 1252, so later lookups in the table never miss. Single-byte code
 * pages go through 256-entry tables, built once by passing each byte alone through iconv and kept
 * for the life of the process behind one mutex. Multibyte code pages stream through a fresh iconv
 * descriptor on each call, with a replacement for each bad byte. UTF-16 is packed and unpacked by
 * hand.
 */
#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// glibc's name for wchar_t in host byte order.
const char kWideCharset[] = "WCHAR_T";

// singleByte chooses the path: a cached byte table for true, a streaming iconv conversion for
// false.
struct KnownCodePage {
    int number;
    const char* name;
    bool singleByte;
};

// Every number FindKnown can return is here; the fallback of ResolveCodePage, 1252, is one of
// them.
const KnownCodePage kKnownCodePages[] = {
    {437, "CP437", true},       {850, "CP850", true},       {866, "CP866", true},
    {874, "CP874", true},       {932, "CP932", false},      {936, "CP936", false},
    {949, "CP949", false},      {950, "CP950", false},      {1250, "CP1250", true},
    {1251, "CP1251", true},     {1252, "CP1252", true},     {1253, "CP1253", true},
    {1254, "CP1254", true},     {1255, "CP1255", true},     {1256, "CP1256", true},
    {1257, "CP1257", true},     {1258, "CP1258", true},     {20127, "ASCII", true},
    {28591, "ISO-8859-1", true}, {28592, "ISO-8859-2", true}, {28593, "ISO-8859-3", true},
    {28594, "ISO-8859-4", true}, {28595, "ISO-8859-5", true}, {28596, "ISO-8859-6", true},
    {28597, "ISO-8859-7", true}, {28598, "ISO-8859-8", true}, {28599, "ISO-8859-9", true},
    {28600, "ISO-8859-10", true}, {28601, "ISO-8859-11", true}, {28602, "ISO-8859-12", true},
    {28603, "ISO-8859-13", true}, {28604, "ISO-8859-14", true}, {28605, "ISO-8859-15", true},
    {65001, "UTF-8", false},
};

// 0 and 1 are first replaced by the ANSI and OEM numbers, then the table is searched in order; an
// unknown number gives nullptr.
const KnownCodePage* FindKnown(int codePage)
{
    if (codePage == 0)
        codePage = kAnsiCodePage;
    else if (codePage == 1)
        codePage = kOemCodePage;
    for (const KnownCodePage& known : kKnownCodePages)
        if (known.number == codePage)
            return &known;
    return nullptr;
}

// An iconv descriptor that closes itself.
class Converter {
public:
    // iconv_open gives (iconv_t)-1 on failure, which is what IsOk tests, so the destructor closes
    // only a descriptor that really opened. Copying is deleted so that the descriptor is closed
    // once.
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (IsOk())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool IsOk() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// toChar is indexed by byte for decoding; fromChar is its inverse for encoding and holds only
// mapped characters.
struct SingleBytePage {
    ByteCharTable toChar;
    std::unordered_map<wchar_t, uint8_t> fromChar;
};

// Converts one byte alone, from a fresh shift state, flushing whatever the converter holds
// back (CP1255 and CP1258 wait for combining marks). Anything but exactly one character
// means the byte is unmapped.
wchar_t DecodeOneByte(iconv_t cd, uint8_t byte)
{
    // Resets the shift state, so that a byte converted earlier cannot affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in = static_cast<char>(byte);
    char* inPtr = &in;
    size_t inLeft = 1;
    wchar_t out[4];
    char* outPtr = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    // A byte that iconv refuses outright is unmapped.
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
        return kReplacementChar;
    // Flushes a character that iconv held back waiting for more input; without this, such bytes
    // would look unmapped.
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    // Zero characters (still held) or two characters both count as unmapped.
    if (sizeof out - outLeft != sizeof(wchar_t))
        return kReplacementChar;
    return out[0];
}

std::unique_ptr<SingleBytePage> BuildSingleBytePage(const char* name)
{
    auto page = std::make_unique<SingleBytePage>();
    // Filled first, so a character set that cannot be opened leaves every byte decoding to
    // kReplacementChar and fromChar empty, which makes EncodeText write kDefaultByteChar for every
    // character.
    page->toChar.fill(kReplacementChar);
    Converter cd(kWideCharset, name);
    if (!cd.IsOk())
        return page;
    for (int byte = 0; byte < 256; ++byte) {
        wchar_t c = DecodeOneByte(cd.Get(), static_cast<uint8_t>(byte));
        page->toChar[byte] = c;
        if (c != kReplacementChar)
            page->fromChar.emplace(c, static_cast<uint8_t>(byte));  // the lowest byte wins
    }
    return page;
}

// One lock guards both caches, the byte tables and the open test.
std::mutex g_cacheMutex;

// nullptr for an unknown or multibyte code page. A page is built under the lock, so each one is
// built once; it then stays in the static map until exit, so the returned pointer stays valid
// without the lock.
const SingleBytePage* SingleBytePageOf(int resolvedCodePage)
{
    const KnownCodePage* known = FindKnown(resolvedCodePage);
    if (!known || !known->singleByte)
        return nullptr;
    static std::map<int, std::unique_ptr<SingleBytePage>> pages;
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    // operator[] adds an empty slot on the first call for a number, which the next line fills.
    std::unique_ptr<SingleBytePage>& page = pages[known->number];
    if (!page)
        page = BuildSingleBytePage(known->name);
    return page.get();
}

// Tries iconv_open once per number and remembers the answer.
bool CanOpen(const KnownCodePage& known)
{
    static std::map<int, bool> validity;
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    auto it = validity.find(known.number);
    if (it == validity.end()) {
        Converter cd(kWideCharset, known.name);
        it = validity.emplace(known.number, cd.IsOk()).first;
    }
    return it->second;
}

// Appends a code point to a text, or kReplacementChar for one that is no character.
void AppendCodePoint(wxString& text, uint32_t c)
{
    // Surrogate code points and values above 0x10FFFF are not characters; each becomes one
    // replacement.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        c = kReplacementChar;
    text += static_cast<wchar_t>(c);
}

}  // namespace

const char* CodePageCharsetName(int codePage)
{
    const KnownCodePage* known = FindKnown(codePage);
    return known ? known->name : nullptr;
}

bool IsValidCodePage(int codePage)
{
    const KnownCodePage* known = FindKnown(codePage);
    return known && CanOpen(*known);
}

// For example, 0 gives 1252 and 1 gives 437 when those open; a table number whose character set
// iconv lacks, or a number not in the table, gives 1252.
int ResolveCodePage(int codePage)
{
    const KnownCodePage* known = FindKnown(codePage);
    return known && CanOpen(*known) ? known->number : kAnsiCodePage;
}

bool IsSingleByteCodePage(int codePage)
{
    // ResolveCodePage only returns table numbers, so FindKnown finds an entry here.
    return FindKnown(ResolveCodePage(codePage))->singleByte;
}

const ByteCharTable* SingleByteTable(int codePage)
{
    const SingleBytePage* page = SingleBytePageOf(ResolveCodePage(codePage));
    return page ? &page->toChar : nullptr;
}

wxString DecodeBytes(int codePage, const uint8_t* bytes, size_t count)
{
    wxString text;
    // Empty input returns at once, without opening a converter.
    if (count == 0)
        return text;
    const int resolved = ResolveCodePage(codePage);
    // Single-byte path: one table lookup per byte, unmapped bytes included.
    if (const SingleBytePage* page = SingleBytePageOf(resolved)) {
        text.reserve(count);
        for (size_t i = 0; i < count; ++i)
            text += page->toChar[bytes[i]];
        return text;
    }

    Converter cd(kWideCharset, FindKnown(resolved)->name);
    // Multibyte code pages give at most one character per byte.
    std::vector<wchar_t> out(count + 1);
    char* inPtr = reinterpret_cast<char*>(const_cast<uint8_t*>(bytes));
    size_t inLeft = count;
    size_t produced = 0;
    while (inLeft > 0) {
        char* outPtr = reinterpret_cast<char*>(out.data() + produced);
        // Room left is counted from the first unwritten slot, so a retry appends after what the
        // earlier passes produced.
        size_t outLeft = (out.size() - produced) * sizeof(wchar_t);
        size_t result = iconv(cd.Get(), &inPtr, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        // The slots in use, derived from the room left; this holds on every path, failures
        // included.
        produced = out.size() - outLeft / sizeof(wchar_t);
        if (result != static_cast<size_t>(-1))
            break;
        // The output filled up: the buffer grows and iconv carries on from where the input
        // stopped.
        if (error == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // An invalid or incomplete sequence: one replacement for its first byte, then go on
        // from the next byte.
        if (produced == out.size())
            out.resize(out.size() * 2);
        // For UTF-8 bytes 41 C3, iconv writes 'A', then stops at the incomplete C3; produced is 1,
        // this adds U+FFFD, and the skip empties the input, giving "A" followed by U+FFFD.
        out[produced++] = kReplacementChar;
        ++inPtr;
        --inLeft;
        // Clears any partial shift state left by the bad byte before going on.
        iconv(cd.Get(), nullptr, nullptr, nullptr, nullptr);
    }
    char* outPtr = reinterpret_cast<char*>(out.data() + produced);
    size_t outLeft = (out.size() - produced) * sizeof(wchar_t);
    // Flushes whatever a stateful code page still holds at the end of the input.
    iconv(cd.Get(), nullptr, nullptr, &outPtr, &outLeft);
    produced = out.size() - outLeft / sizeof(wchar_t);
    // iconv takes the old five- and six-byte UTF-8 forms for code points past Unicode.
    text.reserve(produced);
    // Each wide character passes through AppendCodePoint, so those out-of-range values become
    // replacements.
    for (size_t i = 0; i < produced; ++i)
        AppendCodePoint(text, uint32_t(out[i]));
    return text;
}

wxString DecodeBytes(int codePage, const std::string& bytes)
{
    return DecodeBytes(codePage, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string EncodeText(int codePage, const wxString& text, bool* allMapped)
{
    bool mapped = true;
    std::string bytes;
    const int resolved = ResolveCodePage(codePage);
    if (const SingleBytePage* page = SingleBytePageOf(resolved)) {
        bytes.reserve(text.length());
        for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
            // Characters without a byte, and characters that are themselves unmapped, both get
            // kDefaultByteChar.
            auto found = page->fromChar.find(static_cast<wchar_t>(*it));
            if (found == page->fromChar.end()) {
                bytes += kDefaultByteChar;
                mapped = false;
            } else {
                bytes += static_cast<char>(found->second);
            }
        }
    } else if (!text.empty()) {
        // The opposite direction to decoding: from wide characters to the code page.
        Converter cd(FindKnown(resolved)->name, kWideCharset);
        const wchar_t* wide = text.wc_str();
        char* inPtr = reinterpret_cast<char*>(const_cast<wchar_t*>(wide));
        // iconv counts the input in bytes, so the length is in wchar_t units times their size.
        size_t inLeft = text.length() * sizeof(wchar_t);
        // The output goes through a 256-byte buffer: on E2BIG what fits is appended and the loop
        // goes on with the rest of the input.
        char buffer[256];
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            size_t result = iconv(cd.Get(), &inPtr, &inLeft, &outPtr, &outLeft);
            const int error = errno;
            bytes.append(buffer, outPtr);
            // Anything but a full buffer means iconv stopped at a character it cannot convert;
            // that one wchar_t is skipped and stands as kDefaultByteChar.
            if (result == static_cast<size_t>(-1) && error != E2BIG) {
                // A character the code page cannot hold (or no character at all).
                bytes += kDefaultByteChar;
                mapped = false;
                inPtr += sizeof(wchar_t);
                inLeft -= sizeof(wchar_t);
            }
        }
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        // Lets a stateful code page end in its initial shift state.
        iconv(cd.Get(), nullptr, nullptr, &outPtr, &outLeft);
        bytes.append(buffer, outPtr);
    }
    // allMapped may be null; it is written only when given.
    if (allMapped)
        *allMapped = mapped;
    return bytes;
}

std::u16string ToUtf16(const wxString& text)
{
    std::u16string units;
    units.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        // Surrogates and values above 0x10FFFF are replaced before encoding, so every output unit
        // or pair is well formed.
        uint32_t c = static_cast<uint32_t>(static_cast<wchar_t>(*it));
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            c = kReplacementChar;
        // U+1F600: minus 0x10000 is 0xF600; 0xD800 + (0xF600 >> 10) is 0xD83D and 0xDC00 + (0xF600
        // & 0x3FF) is 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            units += static_cast<char16_t>(0xD800 + (c >> 10));
            units += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            units += static_cast<char16_t>(c);
        }
    }
    return units;
}

namespace {

// Decodes `count` units that `unitAt` gives one by one.
template <typename UnitAt>
wxString DecodeUnits(size_t count, UnitAt unitAt)
{
    wxString text;
    text.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t unit = unitAt(i);
        // A high surrogate is joined only when a unit follows it and that unit is a low surrogate;
        // otherwise it is passed on alone and becomes a replacement.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
            const uint32_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is 0x1F600.
                AppendCodePoint(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendCodePoint(text, unit);
    }
    return text;
}

}  // namespace

wxString FromUtf16(const char16_t* units, size_t count)
{
    return DecodeUnits(count, [units](size_t i) { return static_cast<uint32_t>(units[i]); });
}

wxString FromUtf16(const std::u16string& units)
{
    return FromUtf16(units.data(), units.size());
}

wxString DecodeUtf16(const uint8_t* bytes, size_t byteCount, bool bigEndian)
{
    // The byte that holds the high half of each unit: the first for big-endian, the second for
    // little-endian.
    const int high = bigEndian ? 0 : 1;
    // byteCount / 2 whole units, so an odd last byte is never read.
    return DecodeUnits(byteCount / 2, [bytes, high](size_t i) {
        return static_cast<uint32_t>(bytes[2 * i + high] << 8 | bytes[2 * i + (1 - high)]);
    });
}

std::string EncodeUtf16(const wxString& text, bool bigEndian)
{
    const std::u16string units = ToUtf16(text);
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        // Big-endian writes the high byte first; little-endian writes the low byte first.
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}
