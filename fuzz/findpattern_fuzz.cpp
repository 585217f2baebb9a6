// The find dialog's hex box and its text box. The first byte chooses the code page (an unknown
// one included) and the text's form; the rest is the hex box's text, and also the pattern's
// bytes.
#include <vector>

#include "support.h"
#include "models/findpattern.h"

namespace {

const int kCodePages[] = {0, 1, 437, 932, 949, 1252, 1258, 20127, 65001, 777};

bool IsHexDigit(wxUniChar c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const unsigned choice = unsigned(TakeLE(data, size, 1));
    FindTextCodec codec;
    codec.codePage = kCodePages[choice % (sizeof kCodePages / sizeof kCodePages[0])];
    codec.bigEndian = choice & 0x40;
    const bool unicode = choice & 0x80;
    const wxString hexText = FuzzText(data, size);

    const std::vector<uint8_t> typed = HexBoxBytes(hexText);
    std::vector<uint8_t> pattern;
    if (ParseFindHex(hexText, pattern)) {
        FUZZ_CHECK(pattern == typed);
        size_t digits = 0;
        for (wxUniChar c : hexText)
            digits += IsHexDigit(c);
        FUZZ_CHECK(pattern.size() * 2 == digits);
    }

    const std::vector<uint8_t> bytes(data, data + size);
    const wxString shown = FindBytesToText(bytes, unicode, codec);
    FUZZ_CHECK(shown.find(wxUniChar(0)) == wxString::npos);
    FindTextToBytes(shown, unicode, codec);
    FindTextToBytes(hexText, unicode, codec);
    return 0;
}
