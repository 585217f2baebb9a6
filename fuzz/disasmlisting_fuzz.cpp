// The disassembly listing over document bytes. Layout: one byte of options, two bytes of the
// selected length (little-endian), then the bytes, which end where the input ends so that the
// address sanitizer sees any read past them.
#include <cwchar>
#include <string>

#include "support.h"
#include "formats/disasmlisting.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const DisasmLibrary library(kDisasmIgnoreNulls);
    const int options = int(TakeLE(data, size, 1) & 7);
    const size_t length = size_t(TakeLE(data, size, 2));
    const std::string listing = BuildDisasmListing(
        data, size, length, 0x7FFE0000, options, [](uint64_t offset, wchar_t* buffer, size_t n) {
            return std::swprintf(buffer, n, L"%08llX", static_cast<unsigned long long>(offset));
        });
    FUZZ_CHECK(listing.empty() || listing.back() == '\n');
    size_t lineStart = 0;
    for (size_t i = 0; i < listing.size(); ++i) {
        if (listing[i] == '\n') {
            FUZZ_CHECK(i - lineStart <= 198);
            lineStart = i + 1;
        } else {
            FUZZ_CHECK(listing[i] >= ' ' && listing[i] <= '~');
        }
    }
    return 0;
}
