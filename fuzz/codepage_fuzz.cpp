// Code-page conversions of document bytes and of typed text. The first byte chooses the code
// page and the byte order; the rest is the bytes, and also the text.
#include "platform/codepage.h"
#include "support.h"

namespace {

const int kCodePages[] = {0,     1,     437,   850,   866,   874,   932,   936,   949,
                          950,   1250,  1251,  1252,  1253,  1254,  1255,  1256,  1257,
                          1258,  20127, 28591, 28592, 28595, 28597, 28598, 28601, 28603,
                          28605, 65001, -1,    2};

wxString Utf16RoundTrip(const wxString& text, bool bigEndian)
{
    const std::string bytes = EncodeUtf16(text, bigEndian);
    return DecodeUtf16(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), bigEndian);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const unsigned choice = unsigned(TakeLE(data, size, 1));
    const int codePage = kCodePages[choice % (sizeof kCodePages / sizeof kCodePages[0])];
    const bool bigEndian = choice & 0x80;
    const wxString text = FuzzText(data, size);

    const int resolved = ResolveCodePage(codePage);
    FUZZ_CHECK(IsValidCodePage(resolved) && CodePageCharsetName(resolved) != nullptr);
    const bool singleByte = IsSingleByteCodePage(codePage);
    FUZZ_CHECK((SingleByteTable(codePage) != nullptr) == singleByte);

    const wxString decoded = DecodeBytes(codePage, data, size);
    if (singleByte)
        FUZZ_CHECK(decoded.length() == size);
    bool allMapped = false;
    const std::string encoded = EncodeText(codePage, decoded, &allMapped);
    // What decodes without a replacement encodes and decodes back unchanged in a single-byte
    // code page and in UTF-8.
    if (allMapped && (singleByte || resolved == kUtf8CodePage))
        FUZZ_CHECK(DecodeBytes(codePage, encoded) == decoded);
    EncodeText(codePage, text);

    const std::u16string units = ToUtf16(text);
    FUZZ_CHECK(FromUtf16(units) == text);
    const wxString fromUnits = DecodeUtf16(data, size, bigEndian);
    FUZZ_CHECK(Utf16RoundTrip(fromUnits, bigEndian) == fromUnits);
    FUZZ_CHECK(EncodeUtf16(text, bigEndian).size() == 2 * units.size());
    FUZZ_CHECK(Utf16RoundTrip(text, bigEndian) == text);
    return 0;
}
