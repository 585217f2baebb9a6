// The string scan on any document bytes with options taken from the input's first bytes: every
// string found lies in the scanned range, has its length's bytes of accepted characters and
// meets the minimum; the histogram of the same range counts every byte once.
#include "document/hexdoc.h"
#include "support.h"
#include "tools/histogram.h"
#include "tools/stringscan.h"

// Runs the string scanner and the byte histogram over one document built from the input, with the
// scan options decoded from its first seven bytes. The flags byte sets the four character classes
// and filters in bits 0 to 3, and its high nibble sets the start offset. Each string found is
// checked against the raw input, its bytes tested against the option's character sets. The
// histogram over the same range must count each byte exactly once.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint64_t flags = TakeLE(data, size, 1);
    const uint32_t minSize = uint32_t(TakeLE(data, size, 1));
    const uint32_t maxSize = uint32_t(TakeLE(data, size, 2));
    const uint32_t limit = uint32_t(TakeLE(data, size, 1));
    const uint32_t minLetters = uint32_t(TakeLE(data, size, 1));
    // Always even, from 2 to 512; an input byte of 3 gives a block of 8 bytes.
    const uint32_t blockSize = 2 + uint32_t(TakeLE(data, size, 1)) * 2;
    // Only the low two bits of the byte matter, giving 1 to 4 blocks.
    const uint32_t memoryBlocks = 1 + uint32_t(TakeLE(data, size, 1) % 4);
    StringScanOptions options;
    options.ansi = flags & 1;
    options.unicode = flags & 2;
    options.zeroTerminator = flags & 4;
    options.weirdnessFilter = flags & 8;
    // A minimum of 0 is raised to 1, so every reported string has at least one character.
    options.minSize = minSize == 0 ? 1 : minSize;
    options.maxSize = maxSize;
    options.limit = limit;
    options.minLetters = minLetters;

    auto* source = new BytesSource(std::vector<uint8_t>(data, data + size));
    HexDoc* doc = source->AddDoc(0, size, "scanned");
    // The high nibble is at most 15, so the start lies between 0 and size. With a nibble of 3 and
    // a 10-byte document the start is 3 % 11 = 3; with an empty document it is 0, and the scanned
    // range is empty.
    const uint64_t start = size > 0 ? (flags >> 4) % (size + 1) : 0;
    StringInfoList list(memoryBlocks);
    StringScanStats stats;
    ScanStrings(*doc, start, size - start, options, list, stats, blockSize);
    FUZZ_CHECK(list.GetCount() == stats.count);
    FUZZ_CHECK(limit == 0 || stats.count <= limit);
    for (uint32_t i = 0; i < list.GetCount(); i++) {
        const T_StringInfo info = list.Get(i);
        FUZZ_CHECK(info.offset >= start && info.offset + info.GetByteLength() <= size);
        FUZZ_CHECK(info.GetLength() >= options.minSize);
        // Wide strings are expected on an even distance from the scan start, not from offset 0.
        FUZZ_CHECK(!info.IsUnicode() || (info.offset - start) % 2 == 0);
        for (uint32_t k = 0; k < info.GetLength(); k++) {
            const uint8_t* at = data + info.offset + (info.IsUnicode() ? 2 * k : k);
            if (info.IsUnicode())
                FUZZ_CHECK(options.wideSet.Test(at[0] | uint32_t(at[1]) << 8));
            else
                FUZZ_CHECK(options.ansiSet[*at]);
        }
    }
    FUZZ_CHECK(!StringScanReport(stats, 0.0).empty());

    HistogramData histogram;
    histogram.Build(*doc, start, size - start, "scanned", {}, blockSize);
    uint64_t total = 0;
    for (uint64_t c : histogram.counts)
        total += c;
    // Because the counts sum over all 256 bins, a byte missed or counted twice changes the total.
    FUZZ_CHECK(total == size - start && histogram.bytesCounted == total);
    for (int bar = 0; bar < 256; bar++)
        FUZZ_CHECK(histogram.BarHeight(bar, 37, flags & 1) <= 37);
    delete doc;
    source->Release();
    return 0;
}
